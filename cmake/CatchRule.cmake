# The rule that no production code swallows an error: a failure travels as a value (the
# Failure of platform/com) or as a specific exception with its reason, and is shown or
# printed once at an edge. The CTest CatchRule runs this file as a script over the source
# tree:
#   cmake -DROOT=<source folder> -P cmake/CatchRule.cmake
# and fails on every `catch (...)` outside the edge files below, and on every catch whose
# body is empty (no statement and no comment saying why the error may be left) in any file.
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
  endforeach()
  set(${out} "${found}" PARENT_SCOPE)
endfunction()

if(CMAKE_SCRIPT_MODE_FILE AND CMAKE_SCRIPT_MODE_FILE STREQUAL CMAKE_CURRENT_LIST_FILE)
  if(NOT ROOT OR NOT IS_DIRECTORY "${ROOT}")
    message(FATAL_ERROR "No source folder: '${ROOT}'")
  endif()
  kcam_catch_violations("${ROOT}" found)
  kcam_rule_report("${found}" "An error is swallowed" "No catch swallows an error")
endif()
