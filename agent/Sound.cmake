# The agent's confirmation sound, made from agent/make-sound.sh with sox into the program folder, where
# the agent looks for it and from where it is installed with the programs.
find_program(SOX_PROGRAM sox REQUIRED)
set(AGENT_SOUND_FILE "${SUITE_BIN_DIR}/2nd_display.wav")
add_custom_command(
    OUTPUT "${AGENT_SOUND_FILE}"
    COMMAND "${CMAKE_CURRENT_LIST_DIR}/make-sound.sh" "${AGENT_SOUND_FILE}"
    DEPENDS "${CMAKE_CURRENT_LIST_DIR}/make-sound.sh"
    COMMENT "Making 2nd_display.wav"
    VERBATIM)
add_custom_target(agent_sound ALL DEPENDS "${AGENT_SOUND_FILE}")
