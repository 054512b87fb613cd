# The rule that no command links another command. A command is a library target of a
# folder under Draggers/; the command kit (Draggers/kit, with the test command) and the
# family kits named in KCAM_COMMAND_KITS are libraries for commands, not commands: what
# commands of different families share goes into the kit.
#
# Configure writes each command's direct link libraries to command-links.txt in the build
# folder, one line "Command: Lib1 Lib2 ...", and fails when a command names another. The
# CTest CommandLinkRule runs this file as a script over that list:
#   cmake -DLINKS=<command-links.txt> -P cmake/CommandLinks.cmake

include(${CMAKE_CURRENT_LIST_DIR}/LinkRule.cmake)

set(KCAM_COMMAND_KIT_FOLDERS kit)
# The lathe family kit: what the grooving, turning and lathe-cycle commands share.
set(KCAM_COMMAND_KITS NcLatheCommandKit NcLatheCommandKitTesting)
# The simulator's window layer: it links its own deliverable's display-free core, as a
# window links the layer beneath it; no other command links either.
list(APPEND KCAM_COMMAND_KITS NcCutSimUi)
set(KCAM_COMMAND_LINK_MESSAGE "A command links another command")

# Writes the list for the command folders added from the current directory and fails the
# configure when a command links another.
function(kcam_check_command_links)
  kcam_check_links(command-links.txt "${KCAM_COMMAND_KIT_FOLDERS}" "${KCAM_COMMAND_KITS}"
                   "${KCAM_COMMAND_LINK_MESSAGE}" "Commands share code through Draggers/kit or a family kit.")
endfunction()

if(CMAKE_SCRIPT_MODE_FILE AND CMAKE_SCRIPT_MODE_FILE STREQUAL CMAKE_CURRENT_LIST_FILE)
  kcam_link_rule_script("${KCAM_COMMAND_LINK_MESSAGE}" "No command links another command")
endif()
