/*
 * Runs the simulator against the real system, with any program name skipped.
 */
#include <string>
#include <vector>

#include "ButtonSim.h"

int wmain(int argc, wchar_t** argv) {
    buttonsim::SystemHost host;
    return buttonsim::Run(std::vector<std::wstring>(argv + (argc > 0 ? 1 : 0), argv + argc), host);
}
