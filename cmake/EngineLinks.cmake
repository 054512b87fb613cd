# The rule that no engine links another engine. An engine is a library target of a folder
# under engines/; the engine kit, the area-path library the two area engines share, the
# hole pieces the hole engines share, the lathe kit and the test support are libraries for
# engines, not engines.
#
# Configure writes each engine's direct link libraries to engine-links.txt in the build
# folder, one line "Engine: Lib1 Lib2 ...", and fails when an engine names another. The
# CTest EngineLinkRule runs this file as a script over that list:
#   cmake -DLINKS=<engine-links.txt> -P cmake/EngineLinks.cmake

include(${CMAKE_CURRENT_LIST_DIR}/LinkRule.cmake)

set(KCAM_NOT_ENGINES NcEngineKit NcAreaPaths NcHolePaths LatheKit)
set(KCAM_ENGINE_SUPPORT_FOLDERS testsupport)
set(KCAM_ENGINE_LINK_MESSAGE "An engine links another engine")

# Writes the list for the engine folders added from the current directory and fails the
# configure when an engine links another.
function(kcam_check_engine_links)
  kcam_check_links(engine-links.txt "${KCAM_ENGINE_SUPPORT_FOLDERS}" "${KCAM_NOT_ENGINES}"
                   "${KCAM_ENGINE_LINK_MESSAGE}"
                   "Engines share code through engines/kit or a library that is no engine.")
endfunction()

if(CMAKE_SCRIPT_MODE_FILE AND CMAKE_SCRIPT_MODE_FILE STREQUAL CMAKE_CURRENT_LIST_FILE)
  kcam_link_rule_script("${KCAM_ENGINE_LINK_MESSAGE}" "No engine links another engine")
endif()
