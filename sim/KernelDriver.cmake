include_guard(GLOBAL)
# sim_add_kernel_driver(NAME SOURCES...)
# Builds NAME.sys, a kernel-mode driver for Wine's kernel emulation, with the same mingw-w64 toolchain,
# into <build>/sim/drivers, from where the Wine harness installs and starts every driver it finds there.
# It is linked by hand: the suite's static runtime and start-up code have no place in a driver.
function(sim_add_kernel_driver name)
    set(SIM_DRIVER_DIR "${CMAKE_BINARY_DIR}/sim/drivers")
    cmake_parse_arguments(ARG "" "" "SOURCES" ${ARGN})
    set(output "${SIM_DRIVER_DIR}/${name}.sys")
    set(sources)
    foreach(source IN LISTS ARG_SOURCES)
        list(APPEND sources "${CMAKE_CURRENT_SOURCE_DIR}/${source}")
    endforeach()
    add_custom_command(
        OUTPUT "${output}"
        COMMAND "${CMAKE_COMMAND}" -E make_directory "${SIM_DRIVER_DIR}"
        COMMAND "${CMAKE_C_COMPILER}" -O2 -Wall -Wextra -Werror -std=gnu11
                "-I${CMAKE_FIND_ROOT_PATH}/include/ddk" "-I${CMAKE_CURRENT_SOURCE_DIR}"
                -shared -nostdlib -Wl,--subsystem,native -Wl,--entry,DriverEntry
                -o "${output}" ${sources} -lntoskrnl -lhal
        DEPENDS ${sources}
        IMPLICIT_DEPENDS C ${sources}
        COMMENT "Building kernel driver ${name}.sys"
        VERBATIM)
    add_custom_target(${name} ALL DEPENDS "${output}")
endfunction()
