# The rule that no command links another command. A command is a library target of a
# folder under Draggers/; the command kit (Draggers/kit, with the test command) and the
# family kits named in KCAM_COMMAND_KITS are libraries for commands, not commands: what
# commands of different families share goes into the kit.
#
# Configure writes each command's direct link libraries to command-links.txt in the build
# folder, one line "Command: Lib1 Lib2 ...", and fails when a command names another. The
# CTest CommandLinkRule runs this file as a script over that list:
#   cmake -DLINKS=<command-links.txt> -P cmake/CommandLinks.cmake

if(CMAKE_SCRIPT_MODE_FILE)
  cmake_minimum_required(VERSION 3.25)
endif()

# The reader of such a list ("A: B C" lines, A naming another A) is the engine rule's.
include(${CMAKE_CURRENT_LIST_DIR}/EngineLinks.cmake)

set(KCAM_COMMAND_KIT_FOLDERS kit)
set(KCAM_COMMAND_KITS "")

# Writes the list for the command folders added from the current directory and fails the
# configure when a command links another.
function(kcam_check_command_links)
  set(file "${CMAKE_BINARY_DIR}/command-links.txt")
  get_property(subdirs DIRECTORY PROPERTY SUBDIRECTORIES)
  set(text "")
  foreach(sub IN LISTS subdirs)
    get_filename_component(folder "${sub}" NAME)
    if(folder IN_LIST KCAM_COMMAND_KIT_FOLDERS)
      continue()
    endif()
    _kcam_library_targets("${sub}" libs)
    list(REMOVE_ITEM libs ${KCAM_COMMAND_KITS})
    foreach(t IN LISTS libs)
      get_target_property(linked ${t} LINK_LIBRARIES)
      if(NOT linked)
        set(linked "")
      endif()
      list(JOIN linked " " linked)
      string(APPEND text "${t}: ${linked}\n")
    endforeach()
  endforeach()
  file(WRITE "${file}.tmp" "${text}")
  file(RENAME "${file}.tmp" "${file}")
  kcam_engine_link_violations("${file}" found)
  if(found)
    list(JOIN found ", " found)
    message(FATAL_ERROR "A command links another command: ${found}. Commands share code through "
                        "Draggers/kit or a family kit.")
  endif()
endfunction()

if(CMAKE_SCRIPT_MODE_FILE AND CMAKE_SCRIPT_MODE_FILE STREQUAL CMAKE_CURRENT_LIST_FILE)
  if(NOT LINKS OR NOT EXISTS "${LINKS}")
    message(FATAL_ERROR "No command link list: '${LINKS}'")
  endif()
  kcam_engine_link_violations("${LINKS}" found)
  if(found)
    foreach(pair IN LISTS found)
      message(SEND_ERROR "A command links another command: ${pair}")
    endforeach()
  else()
    message(STATUS "No command links another command")
  endif()
endif()
