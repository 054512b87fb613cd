# The rule that no production code swallows an error: a failure travels as a value (the
# Failure of platform/com) or as a specific exception with its reason, and is shown or
# printed once at an edge. The CTest CatchRule runs this file as a script over the source
# tree:
#   cmake -DROOT=<source folder> -P cmake/CatchRule.cmake
# and fails on every `catch (...)` outside the edge files below, on every catch whose body is
# empty (no statement and no comment saying why the error may be left) in any file, and on
# each broad catch whose body holds only a comment past the number KCAM_SILENT_CATCHES lists
# for its file, and on each broad catch whose body only answers a fallback value (a constant
# returned or assigned, a continue or break, and no word of the cause) past the number
# KCAM_FALLBACK_CATCHES lists. The configure runs the same check (kcam_check_catches).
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
  # The simulation player's destructor.
  Draggers/NcCutSim/SimPlayer.cpp=1
  # Puts "UseUndo" back on an engine object that lives only for the call.
  NcPanel/core/OperationTypes.cpp=1
  # The scratch contour set of a tool move's borrowed milling operation, cleared as it goes.
  engines/NcToolMove/ToolMove.cpp=1
  # The contour collection's destructor.
  geometry/camcontours/CAMContours.cpp=1
  # The destructor that puts a text's mode back.
  geometry/init/InitializeText.cpp=1
  # Making a host object answers null on any failure, which each of its callers tests.
  platform/host/HostObjects.cpp=1
  # The undo scope's destructor, and the delete of a free graphic nobody can reach.
  store/StoreCommon.cpp=2
)

# The places where a broad catch still answers its failure with a fallback value and no cause
# (`return false;`, `return {};`, `continue;`, `x = 0;`), as "path=count". Such a catch turns
# a failure into a partial result that looks like a whole one: a catch must rather take only
# the exception its call throws for the case the fallback answers (a number parse's
# std::invalid_argument), return the failure with its cause, show or record it, or rethrow.
# Each file may hold at most its listed number; a file not listed holds none, so a new one
# fails the configure and the CatchRule test. The numbers only go down.
set(KCAM_FALLBACK_CATCHES
  # The post library's HRESULT edge: anything else thrown is answered as the failing E_FAIL.
  NcPostApi/HostAccess.cpp=1
  # The developer's trace file, opened from destructors: without a folder the trace stays off.
  NcPostApi/Structures/Jabber.cpp=1
  # The file type a save dialog offers first: the program itself is read and written whole
  # apart, and fails with its own cause.
  Servers/NcPostGen/ProgramFileTypes.cpp=1
  # The error-record edge: a failure without text is recorded as E_UNEXPECTED, and
  # E_OUTOFMEMORY answered when the record itself cannot be made.
  common/Help.cpp=2
  # A box that cannot be measured counts as drawing anywhere: only the cull's shortcut is lost.
  platform/host/DrawnLines.cpp=1
  # Making a host object answers null on any failure, which each of its callers tests.
  platform/host/HostObjects.cpp=1
  # A shell begun early on a thread of its own as a head start: without it the solid is
  # built from all its faces, which fails with its own cause.
  platform/solids/StackedSolid.cpp=1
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
# A broad catch with a body of one level (a `{}` inside it at most), the body its last group.
set(KCAM_SIMPLE_CATCH "${_kcam_broad}{(([^{}]|{${_kcam_s}})*)}")
# The statements of a fallback answer: a return of a constant (a literal, {}, a name, a value
# built without arguments) or of nothing, a continue or break, an assignment of a constant.
# (A ';' reads ',' here, see kcam_catch_violations.)
set(_kcam_constant "(-?[0-9][0-9A-Za-z_.+-]*|\"[^\"\n]*\"|{${_kcam_s}}|[A-Za-z_][A-Za-z_0-9:]*${_kcam_s}({${_kcam_s}}|\\(${_kcam_s}\\))?)")
set(KCAM_FALLBACK_STATEMENTS
  "return${_kcam_s},"
  "return[ \t\r\n]+${_kcam_constant}${_kcam_s},"
  "return${_kcam_s}{${_kcam_s}}${_kcam_s},"
  "(continue|break)${_kcam_s},"
  "[A-Za-z_][A-Za-z_0-9:]*((\\.|->)[A-Za-z_][A-Za-z_0-9]*)*${_kcam_s}=${_kcam_s}${_kcam_constant}${_kcam_s},")

# Whether `body` (a catch's, comments gone) holds one fallback statement or more and nothing
# else.
function(_kcam_only_fallback body out)
  set(${out} FALSE PARENT_SCOPE)
  if(body MATCHES "^${_kcam_s}$")
    return()
  endif()
  set(rest "${body}")
  set(taken TRUE)
  while(taken)
    set(taken FALSE)
    foreach(statement IN LISTS KCAM_FALLBACK_STATEMENTS)
      if(rest MATCHES "^${_kcam_s}${statement}")
        string(LENGTH "${CMAKE_MATCH_0}" length)
        string(SUBSTRING "${rest}" ${length} -1 rest)
        set(taken TRUE)
        break()
      endif()
    endforeach()
  endwhile()
  if(rest MATCHES "^${_kcam_s}$")
    set(${out} TRUE PARENT_SCOPE)
  endif()
endfunction()

# Appends "path:line: held" to `out` for each broad catch of `text` that only answers a
# fallback value.
function(_kcam_find_fallbacks text path out)
  set(found "${${out}}")
  set(rest "${text}")
  set(consumed 0)
  while(rest MATCHES "${KCAM_SIMPLE_CATCH}")
    set(whole "${CMAKE_MATCH_0}")
    set(body "${CMAKE_MATCH_6}")
    string(FIND "${rest}" "${whole}" at)
    string(REGEX REPLACE "//[^\n]*" "" body "${body}")
    _kcam_only_fallback("${body}" only)
    if(only)
      math(EXPR offset "${consumed} + ${at}")
      _kcam_line_of("${text}" ${offset} line)
      list(APPEND found "${path}:${line}: held")
    endif()
    string(LENGTH "${whole}" length)
    math(EXPR skip "${at} + ${length}")
    string(SUBSTRING "${rest}" ${skip} -1 rest)
    math(EXPR consumed "${consumed} + ${skip}")
  endwhile()
  set(${out} "${found}" PARENT_SCOPE)
endfunction()

# How many catches `path` may hold by the "path=count" entries of `list`: its entry, or 0.
function(_kcam_allowed entries path out)
  set(allowed 0)
  foreach(entry IN LISTS ${entries})
    if(entry MATCHES "^(.*)=([0-9]+)$" AND CMAKE_MATCH_1 STREQUAL path)
      set(allowed ${CMAKE_MATCH_2})
    endif()
  endforeach()
  set(${out} ${allowed} PARENT_SCOPE)
endfunction()

# Appends a violation for each catch of `path` matching `pattern` (or, for "fallback", each
# that only answers a fallback value) past the number its entry
# of the list named `entries` allows; `what` says what the catch does and what to do.
function(_kcam_count_listed text path pattern entries what out)
  set(found "${${out}}")
  set(held "")
  if(pattern STREQUAL "fallback")
    _kcam_find_fallbacks("${text}" "${path}" held)
  else()
    _kcam_find_catches("${text}" "${path}" "${pattern}" "held" held)
  endif()
  list(LENGTH held count)
  _kcam_allowed(${entries} "${path}" allowed)
  if(count GREATER allowed)
    foreach(one IN LISTS held)
      string(REGEX REPLACE ": held$" "" where "${one}")
      list(APPEND found "${where}: ${what} (${count} in the file, ${allowed} listed in ${entries})")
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
    _kcam_count_listed("${text}" "${path}" "${KCAM_SILENT_CATCH}" KCAM_SILENT_CATCHES
                       "a broad catch that drops the failure with only a comment" found)
    _kcam_count_listed("${text}" "${path}" fallback KCAM_FALLBACK_CATCHES
                       "a broad catch that answers a fallback value without its cause: catch only the exception the call throws for that case, or return the failure with its cause (com::Failure), show or record it, or rethrow"
                       found)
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
