# Helpers shared by the programs and tests of the suite.

# suite_add_program(NAME SOURCES... [RESOURCES rc...] [DESCRIPTION text])
# A windowed Unicode program (wWinMain) carrying the suite's application manifest. DESCRIPTION gives it
# version information from cmake/version.rc.in; a program whose own resource script has a VERSIONINFO
# builds it from "SuiteVersion.h" instead.
function(suite_add_program name)
    cmake_parse_arguments(ARG "" "DESCRIPTION" "SOURCES;RESOURCES" ${ARGN})
    add_executable(${name} WIN32 ${ARG_SOURCES} ${ARG_RESOURCES} "${PROJECT_SOURCE_DIR}/cmake/manifest.rc")
    target_include_directories(${name} PRIVATE "${PROJECT_SOURCE_DIR}/cmake" "${SUITE_GENERATED_DIR}")
    if(ARG_DESCRIPTION)
        suite_version_resource(${name} "${ARG_DESCRIPTION}")
    endif()
    target_link_options(${name} PRIVATE -municode)
    set_source_files_properties("${PROJECT_SOURCE_DIR}/cmake/manifest.rc" PROPERTIES
        OBJECT_DEPENDS "${PROJECT_SOURCE_DIR}/cmake/app.manifest")
endfunction()

# suite_delay_import(TARGET DLL DEF)
# TARGET imports the functions listed in DEF (a module definition file, LIBRARY DLL) with delayed
# loading: DLL is loaded at the first call, through the hook in common/win32/DelayLoad.cpp, from the system
# folder only. A library that is not one of the system's known libraries would otherwise be looked for
# in the program's own folder first, where anyone who can write there could place one of that name.
# The import library made here goes on TARGET's link line after its own libraries and before the
# regular import library, so it wins.
find_program(SUITE_DLLTOOL NAMES ${MINGW_TRIPLET}-dlltool REQUIRED)
function(suite_delay_import target dll def)
    get_filename_component(stem "${def}" NAME_WE)
    set(library "${CMAKE_CURRENT_BINARY_DIR}/lib${stem}.a")
    if(NOT TARGET ${stem}_lib)
        add_custom_command(
            OUTPUT "${library}"
            COMMAND "${SUITE_DLLTOOL}" --input-def "${def}" --output-delaylib "${library}" --dllname "${dll}"
            DEPENDS "${def}"
            VERBATIM)
        add_custom_target(${stem}_lib DEPENDS "${library}")
    endif()
    add_dependencies(${target} ${stem}_lib)
    target_link_libraries(${target} PRIVATE "${library}")
    # The hook once per program, however many libraries it imports this way.
    get_property(hooked TARGET ${target} PROPERTY SUITE_DELAY_LOAD_HOOK)
    if(NOT hooked)
        target_sources(${target} PRIVATE $<TARGET_OBJECTS:suite_delay_load>)
        set_property(TARGET ${target} PROPERTY SUITE_DELAY_LOAD_HOOK TRUE)
    endif()
endfunction()

# The suite's icon, drawn at build time (cmake/make-icon.sh). Resource scripts name it
# "SentrelBtnCtrl.ico"; suite_use_icon(target) adds the folder it is in and the dependency.
set(SUITE_GENERATED_DIR "${CMAKE_BINARY_DIR}/generated")
add_custom_command(
    OUTPUT "${SUITE_GENERATED_DIR}/SentrelBtnCtrl.ico"
    COMMAND "${CMAKE_COMMAND}" -E make_directory "${SUITE_GENERATED_DIR}"
    COMMAND "${PROJECT_SOURCE_DIR}/cmake/make-icon.sh" "${SUITE_GENERATED_DIR}/SentrelBtnCtrl.ico"
    DEPENDS "${PROJECT_SOURCE_DIR}/cmake/make-icon.sh"
    COMMENT "Drawing the suite's icon"
    VERBATIM)
add_custom_target(suite_icon DEPENDS "${SUITE_GENERATED_DIR}/SentrelBtnCtrl.ico")

function(suite_use_icon name resource)
    target_include_directories(${name} PRIVATE "${SUITE_GENERATED_DIR}")
    add_dependencies(${name} suite_icon)
    set_source_files_properties("${resource}" PROPERTIES OBJECT_DEPENDS "${SUITE_GENERATED_DIR}/SentrelBtnCtrl.ico")
endfunction()

include("${CMAKE_CURRENT_LIST_DIR}/SuiteVersion.cmake")
