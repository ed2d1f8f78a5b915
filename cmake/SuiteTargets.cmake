# Helpers shared by the programs and tests of the suite.

# suite_add_program(NAME SOURCES... [RESOURCES rc...])
# A windowed Unicode program (wWinMain) carrying the suite's application manifest.
function(suite_add_program name)
    cmake_parse_arguments(ARG "" "" "SOURCES;RESOURCES" ${ARGN})
    add_executable(${name} WIN32 ${ARG_SOURCES} ${ARG_RESOURCES} "${PROJECT_SOURCE_DIR}/cmake/manifest.rc")
    target_include_directories(${name} PRIVATE "${PROJECT_SOURCE_DIR}/cmake")
    target_link_options(${name} PRIVATE -municode)
    set_source_files_properties("${PROJECT_SOURCE_DIR}/cmake/manifest.rc" PROPERTIES
        OBJECT_DEPENDS "${PROJECT_SOURCE_DIR}/cmake/app.manifest")
endfunction()
