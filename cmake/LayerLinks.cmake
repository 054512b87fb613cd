# The rule that no layer links a layer above it. The layers, from the bottom up, are the
# entries of KCAM_LAYERS, each a comma-separated list of top folders: the platform layers,
# the system's subsystems, and the programs. A library of a folder links only libraries of
# its own layer or of the layers below it; test programs may link anything.
#
# Configure writes each library's layer and its direct link libraries of the tree to
# layer-links.txt in the build folder, one line "N Target: Lib1 Lib2 ..." (N the layer,
# from 1), and fails when a library links one of a higher layer. The CTest LayerLinkRule
# runs this file as a script over that list:
#   cmake -DLINKS=<layer-links.txt> -P cmake/LayerLinks.cmake

include(${CMAKE_CURRENT_LIST_DIR}/LinkRule.cmake)

set(KCAM_LAYERS
  "platform"
  "Include,store,geometry,NcPostApi,engines,common,Servers,Tools,NcPanel,Draggers,Ties,Regens,dnc"
  "apps,examples")
set(KCAM_LAYER_LINK_MESSAGE "A layer links a layer above it")

# The "Target (layer N) -> Linked (layer M)" links of the list in `file` where M > N.
function(kcam_layer_violations file out)
  file(STRINGS "${file}" lines)
  foreach(line IN LISTS lines)
    if(line MATCHES "^([0-9]+) ([^:]+):")
      set(_layer_${CMAKE_MATCH_2} ${CMAKE_MATCH_1})
    endif()
  endforeach()
  set(found "")
  foreach(line IN LISTS lines)
    if(NOT line MATCHES "^([0-9]+) ([^:]+):(.*)$")
      continue()
    endif()
    set(layer ${CMAKE_MATCH_1})
    set(target "${CMAKE_MATCH_2}")
    string(STRIP "${CMAKE_MATCH_3}" libs)
    separate_arguments(libs UNIX_COMMAND "${libs}")
    foreach(lib IN LISTS libs)
      if(DEFINED _layer_${lib} AND _layer_${lib} GREATER layer)
        list(APPEND found "${target} (layer ${layer}) -> ${lib} (layer ${_layer_${lib}})")
      endif()
    endforeach()
  endforeach()
  set(${out} "${found}" PARENT_SCOPE)
endfunction()

# Writes layer-links.txt for every library of the layers' folders and fails the configure
# with "A layer links a layer above it: A (layer 1) -> B (layer 2) ..." when one does.
# Called at the end of the top folder, when every target is known.
function(kcam_check_layer_links)
  set(file "${CMAKE_BINARY_DIR}/layer-links.txt")
  set(text "")
  set(number 0)
  foreach(layer IN LISTS KCAM_LAYERS)
    math(EXPR number "${number} + 1")
    string(REPLACE "," ";" folders "${layer}")
    foreach(folder IN LISTS folders)
      # A folder without a CMakeLists.txt of its own holds deliverable folders (Servers/...).
      set(full "${PROJECT_SOURCE_DIR}/${folder}")
      set(targets "")
      if(EXISTS "${full}/CMakeLists.txt")
        kcam_targets_below("${full}" targets)
      elseif(IS_DIRECTORY "${full}")
        kcam_child_folders("${full}" children)
        foreach(child IN LISTS children)
          kcam_targets_below("${full}/${child}" below)
          list(APPEND targets ${below})
        endforeach()
      endif()
      foreach(t IN LISTS targets)
        get_target_property(type ${t} TYPE)
        if(NOT type MATCHES "_LIBRARY$")
          continue()
        endif()
        if(type STREQUAL "INTERFACE_LIBRARY")
          get_target_property(linked ${t} INTERFACE_LINK_LIBRARIES)
        else()
          get_target_property(linked ${t} LINK_LIBRARIES)
        endif()
        if(NOT linked)
          set(linked "")
        endif()
        list(JOIN linked " " linked)
        string(APPEND text "${number} ${t}: ${linked}\n")
      endforeach()
    endforeach()
  endforeach()
  file(WRITE "${file}.tmp" "${text}")
  file(RENAME "${file}.tmp" "${file}")
  kcam_layer_violations("${file}" found)
  if(found)
    list(JOIN found ", " found)
    message(FATAL_ERROR "${KCAM_LAYER_LINK_MESSAGE}: ${found}. A lower layer offers a seam "
                        "(an interface or a hook) that the layer above fills in.")
  endif()
endfunction()

if(CMAKE_SCRIPT_MODE_FILE AND CMAKE_SCRIPT_MODE_FILE STREQUAL CMAKE_CURRENT_LIST_FILE)
  kcam_link_rule_script("${KCAM_LAYER_LINK_MESSAGE}" "No layer links a layer above it" kcam_layer_violations)
endif()
