# The suite's version, from project(... VERSION ...), for the programs' version information and the installer.
# <build>/generated/SuiteVersion.h carries it to the resource scripts; suite_version_resource(target
# DESCRIPTION) gives a program a VERSIONINFO made from cmake/version.rc.in.
set(SUITE_VERSION_BUILD 0)
set(SUITE_VERSION_FULL "${PROJECT_VERSION_MAJOR}.${PROJECT_VERSION_MINOR}.${PROJECT_VERSION_PATCH}.${SUITE_VERSION_BUILD}")
set(SUITE_COMPANY_NAME "Norvane")
set(SUITE_PRODUCT_NAME "SentrelBtnCtrl")
set(SUITE_COPYRIGHT "Copyright (C) Norvane")
configure_file("${CMAKE_CURRENT_LIST_DIR}/SuiteVersion.h.in" "${SUITE_GENERATED_DIR}/SuiteVersion.h" @ONLY)

function(suite_version_resource name description)
    set(SUITE_VERSIONED_PROGRAM "${name}")
    set(SUITE_VERSIONED_DESCRIPTION "${description}")
    set(resource "${SUITE_GENERATED_DIR}/version/${name}.rc")
    configure_file("${PROJECT_SOURCE_DIR}/cmake/version.rc.in" "${resource}" @ONLY)
    target_sources(${name} PRIVATE "${resource}")
    set_source_files_properties("${resource}" PROPERTIES OBJECT_DEPENDS "${SUITE_GENERATED_DIR}/SuiteVersion.h")
endfunction()
