# The rule that no production code swallows an error: a failure travels as a value (the
# Failure of platform/com) or as a specific exception with its reason, and is shown or
# printed once at an edge. The CTest CatchRule runs this file as a script over the source
# tree:
#   cmake -DROOT=<source folder> -P cmake/CatchRule.cmake
# and fails on every `catch (...)` outside the edge files below, on every catch whose body is
# empty (no statement and no comment saying why the error may be left) in any file, and on
# each broad catch whose body holds only a comment past the number KCAM_SILENT_CATCHES lists
# for its file. The configure runs the same check (kcam_check_catches).
# A catch that leaves an error on purpose says so in a comment, and only where nothing the
# user sees depends on it.
#
# Production code is every .cpp and .h below ROOT except tests and their support (folders
# tests, testing, testsupport, fuzz), benchmarks (bench) and build folders.

cmake_minimum_required(VERSION 3.25)
include(${CMAKE_CURRENT_LIST_DIR}/RuleReport.cmake)

# The edge files, where any error at all must be caught so that it is shown once and never
# ends the program or crosses into a caller that cannot take it. Paths from ROOT.
set(KCAM_CATCH_EDGES
  # A form's check runs inside the dialog's event loop, which no exception may leave: the
  # form reports the failed check and answers Cancel.
  platform/ui/MessageSink.cpp
  # The post library's calls into the host answer an HRESULT and never raise: whatever a
  # host call throws becomes a failing result its caller tests.
  NcPostApi/HostAccess.cpp
  # The dialogs' COM edge: whatever a dual interface's method threw becomes its HRESULT and
  # the caller's error record.
  common/Help.cpp
)

# The places where a broad catch (of anything, of std::exception, or of ComError standing
# for any failure) still drops its failure with nothing but a comment, as "path=count". A
# broad catch answers its failure: it rethrows it, returns it with its cause, or shows or
# records it where the user sees it. Dropping one is right only where nothing the user sees
# or gets depends on it (a destructor, an optional refresh); the comment in the catch says
# why. Each file may hold at most its listed number; a file not listed holds none, so a new
# silent catch fails the configure and the CatchRule test. Each entry left is a destructor,
# a clean-up of scratch objects the user never sees, or a display refresh that the next one
# repeats; the comment in each catch says which. The numbers only go down.
set(KCAM_SILENT_CATCHES
  Draggers/NcCutSim/SimPlayer.cpp=1
  Include/CAMProps.cpp=2
  Include/OperationEngine.h=1
  NcPanel/core/OperationTypes.cpp=1
  Regens/NcOpRegen/Operation.cpp=1
  Regens/NcOpRegen/OperationTime.cpp=1
  Servers/NcPostGen/ReadBack.cpp=1
  Servers/NcToolDbUi/ToolsList.cpp=2
  engines/NcToolMove/ToolMove.cpp=1
  engines/kit/RemovedMaterialDisplay.cpp=1
  geometry/camcontours/CAMContours.cpp=1
  geometry/init/InitializeText.cpp=1
  platform/host/Curves.cpp=1
  platform/host/HostObjects.cpp=1
  platform/host/Undo.cpp=1
  store/StoreCommon.cpp=3
)

# The line of `offset` in `text`.
function(_kcam_line_of text offset out)
  string(SUBSTRING "${text}" 0 ${offset} before)
  string(REGEX MATCHALL "\n" breaks "${before}")
  list(LENGTH breaks n)
  math(EXPR n "${n} + 1")
  set(${out} ${n} PARENT_SCOPE)
endfunction()

# Appends "path:line: what" to `out` for each match of `pattern` in `text`.
function(_kcam_find_catches text path pattern what out)
  set(found "${${out}}")
  set(rest "${text}")
  set(consumed 0)
  while(rest MATCHES "${pattern}")
    string(FIND "${rest}" "${CMAKE_MATCH_0}" at)
    math(EXPR offset "${consumed} + ${at}")
    _kcam_line_of("${text}" ${offset} line)
    list(APPEND found "${path}:${line}: ${what}")
    string(LENGTH "${CMAKE_MATCH_0}" length)
    math(EXPR skip "${at} + ${length}")
    string(SUBSTRING "${rest}" ${skip} -1 rest)
    math(EXPR consumed "${consumed} + ${skip}")
  endwhile()
  set(${out} "${found}" PARENT_SCOPE)
endfunction()

# A broad catch: of anything, of std::exception or of ComError (which stands for any failure
# a component raises).
set(_kcam_s "[ \t\r\n]*")
set(_kcam_broad "catch${_kcam_s}\\(${_kcam_s}(\\.\\.\\.|(const${_kcam_s})?(std::)?exception${_kcam_s}&?${_kcam_s}[A-Za-z_0-9]*|(const${_kcam_s})?(com::)?ComError${_kcam_s}&?${_kcam_s}[A-Za-z_0-9]*)${_kcam_s}\\)${_kcam_s}")
# Its body holding nothing but line comments: the failure is dropped with a word of why.
set(KCAM_SILENT_CATCH "${_kcam_broad}{(${_kcam_s}//[^\n]*)+${_kcam_s}}")

# How many silent broad catches `path` may hold: its entry of KCAM_SILENT_CATCHES, or 0.
function(_kcam_allowed_silent path out)
  set(allowed 0)
  foreach(entry IN LISTS KCAM_SILENT_CATCHES)
    if(entry MATCHES "^(.*)=([0-9]+)$" AND CMAKE_MATCH_1 STREQUAL path)
      set(allowed ${CMAKE_MATCH_2})
    endif()
  endforeach()
  set(${out} ${allowed} PARENT_SCOPE)
endfunction()

# Appends a violation for each silent broad catch of `path` past the number its entry of
# KCAM_SILENT_CATCHES allows.
function(_kcam_count_silent text path out)
  set(found "${${out}}")
  set(held "")
  _kcam_find_catches("${text}" "${path}" "${KCAM_SILENT_CATCH}" "held" held)
  list(LENGTH held count)
  _kcam_allowed_silent("${path}" allowed)
  if(count GREATER allowed)
    foreach(one IN LISTS held)
      string(REGEX REPLACE ": held$" "" where "${one}")
      list(APPEND found "${where}: a broad catch that drops the failure with only a comment (${count} in the file, ${allowed} listed)")
    endforeach()
  endif()
  set(${out} "${found}" PARENT_SCOPE)
endfunction()

# Every violation below `root`, as "path:line: what".
function(kcam_catch_violations root out)
  file(GLOB_RECURSE files RELATIVE "${root}" "${root}/*.cpp" "${root}/*.h")
  set(found "")
  set(space "[ \t\r\n]*")
  foreach(path IN LISTS files)
    if(path MATCHES "(^|/)(tests|testing|testsupport|fuzz|bench|build)/")
      continue()
    endif()
    file(READ "${root}/${path}" text)
    if(NOT text MATCHES "catch")
      continue()
    endif()
    # Brackets would make CMake's list splitting keep the text whole; they do not matter.
    string(REPLACE "[" "(" text "${text}")
    string(REPLACE "]" ")" text "${text}")
    string(REPLACE ";" "," text "${text}")
    if(NOT path IN_LIST KCAM_CATCH_EDGES)
      _kcam_find_catches("${text}" "${path}" "catch${space}\\(${space}\\.\\.\\.${space}\\)"
                         "catch (...) outside the edge files" found)
    endif()
    _kcam_find_catches("${text}" "${path}" "catch${space}\\([^)]*\\)${space}{${space}}"
                       "a catch with an empty body" found)
    _kcam_count_silent("${text}" "${path}" found)
  endforeach()
  set(${out} "${found}" PARENT_SCOPE)
endfunction()

# Fails the configure on every violation below `root`.
function(kcam_check_catches root)
  kcam_catch_violations("${root}" found)
  if(found)
    string(REPLACE ";" "\n  " lines "${found}")
    message(FATAL_ERROR "An error is swallowed (cmake/CatchRule.cmake):\n  ${lines}")
  endif()
endfunction()

if(CMAKE_SCRIPT_MODE_FILE AND CMAKE_SCRIPT_MODE_FILE STREQUAL CMAKE_CURRENT_LIST_FILE)
  if(NOT ROOT OR NOT IS_DIRECTORY "${ROOT}")
    message(FATAL_ERROR "No source folder: '${ROOT}'")
  endif()
  kcam_catch_violations("${ROOT}" found)
  kcam_rule_report("${found}" "An error is swallowed" "No catch swallows an error")
endif()
