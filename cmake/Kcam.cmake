# Helpers shared by every folder of the tree.

# The folders of `full` that have a CMakeLists.txt, in name order, into `out`.
function(kcam_child_folders full out)
  file(GLOB children RELATIVE "${full}" "${full}/*")
  list(SORT children)
  set(found "")
  foreach(child IN LISTS children)
    if(EXISTS "${full}/${child}/CMakeLists.txt")
      list(APPEND found "${child}")
    endif()
  endforeach()
  set(${out} "${found}" PARENT_SCOPE)
endfunction()

# Every target defined in `dir` and the folders below it, into `out`.
function(kcam_targets_below dir out)
  get_property(found DIRECTORY "${dir}" PROPERTY BUILDSYSTEM_TARGETS)
  get_property(subdirs DIRECTORY "${dir}" PROPERTY SUBDIRECTORIES)
  foreach(sub IN LISTS subdirs)
    kcam_targets_below("${sub}" below)
    list(APPEND found ${below})
  endforeach()
  set(${out} "${found}" PARENT_SCOPE)
endfunction()

# Adds each named folder that has a CMakeLists.txt. A folder without one holds
# deliverable folders of its own (Servers/NcToolDb ...), which are added in name order.
function(kcam_add_subdirectories)
  foreach(dir IN LISTS ARGN)
    set(full "${CMAKE_CURRENT_SOURCE_DIR}/${dir}")
    if(EXISTS "${full}/CMakeLists.txt")
      add_subdirectory("${dir}")
    elseif(IS_DIRECTORY "${full}")
      kcam_child_folders("${full}" children)
      foreach(child IN LISTS children)
        add_subdirectory("${dir}/${child}")
      endforeach()
    endif()
  endforeach()
endfunction()

set(KCAM_WARNINGS -Wall -Wextra -Wno-unused-parameter)
# Test programs are not optimised in optimised builds: their sources are assertions and
# fixtures that drive the code under test, which keeps the build type's optimisation, and
# optimising them costs more build time than it saves at run time. A test program whose own
# sources compute heavily (property checks sweeping large toolpaths or geometry in the
# test's code) says OPTIMIZED and compiles at -O1: unoptimised, such checks run minutes
# longer than the compile time they would save.
set(KCAM_TEST_OPTIMIZATION $<$<CONFIG:RelWithDebInfo,Release>:-O1>)
set(KCAM_TEST_OPTIMIZATION_LIGHT $<$<CONFIG:RelWithDebInfo,Release>:-O0>)

# A test program compiles its sources many at a time as one unit: they include the same
# headers of ours and of GoogleTest, which are then read and instantiated once per batch
# rather than once per source; most test programs become a single unit. A source that
# cannot share a unit (its file-local names clash with a neighbour's) sets
# SKIP_UNITY_BUILD_INCLUSION in its folder.
option(KCAM_UNITY_TESTS "Compile the test programs' sources in batches (unity build)" ON)
set(KCAM_UNITY_TEST_BATCH_SIZE 32 CACHE STRING "Sources a test program compiles as one unit")
# The libraries are batched the same way, in smaller batches: a library source spends more
# of its compile reading the headers it shares with its neighbours than compiling its own
# code. A larger batch shares more, but its unit is the one that the build waits for last.
option(KCAM_UNITY_LIBRARIES "Compile the libraries' sources in batches (unity build)" ON)
set(KCAM_UNITY_BATCH_SIZE 16 CACHE STRING "Sources a library compiles as one unit")
# In a batch, g++ takes each included source for a header and warns of a class whose
# field has a type of the source's own anonymous namespace, as it would for a header
# shared between sources; a batch shares it with no other unit.
if((KCAM_UNITY_LIBRARIES OR KCAM_UNITY_TESTS) AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  list(APPEND KCAM_WARNINGS -Wno-subobject-linkage)
endif()

include(${CMAKE_CURRENT_LIST_DIR}/Precompiled.cmake)

# A library of dialogs and forms compiles at -O1 in optimised builds: its code waits on the
# user, and -O2 would cost the largest libraries of the tree a fifth more compile for
# nothing anyone can see. The libraries that compute, draw or paint keep the build type's
# optimisation. The fuzz build compiles every library at its one level: the readers in
# these libraries are fuzzed at the speed of the rest, and clang refuses a precompiled
# header made at another optimisation level.
if(KCAM_LIBFUZZER)
  set(KCAM_WINDOWS_OPTIMIZATION "")
else()
  set(KCAM_WINDOWS_OPTIMIZATION $<$<CONFIG:RelWithDebInfo,Release>:-O1>)
endif()

# kcam_library(NAME [INTERFACE] [WINDOWS] SOURCES ... [DEPS ...])
function(kcam_library name)
  cmake_parse_arguments(A "INTERFACE;WINDOWS" "" "SOURCES;DEPS;PRIVATE_DEPS" ${ARGN})
  if(A_INTERFACE)
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${CMAKE_CURRENT_SOURCE_DIR})
    target_link_libraries(${name} INTERFACE ${A_DEPS})
    return()
  endif()
  add_library(${name} STATIC ${A_SOURCES})
  set_target_properties(${name} PROPERTIES UNITY_BUILD ${KCAM_UNITY_LIBRARIES}
    UNITY_BUILD_BATCH_SIZE ${KCAM_UNITY_BATCH_SIZE})
  target_include_directories(${name} PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
  target_compile_options(${name} PRIVATE ${KCAM_WARNINGS})
  if(A_WINDOWS)
    target_compile_options(${name} PRIVATE ${KCAM_WINDOWS_OPTIMIZATION})
  endif()
  target_link_libraries(${name} PUBLIC ${A_DEPS} PRIVATE ${A_PRIVATE_DEPS})
endfunction()

# kcam_add_resources(TARGET FILE.qrc ...): compiles Qt resource files into the target. The
# target's AUTORCC would do the same, but its build step names the resource compiler's
# settings file unquoted for the shell, which stops the build in a folder whose path holds
# a parenthesis; this custom command quotes each of its arguments.
function(kcam_add_resources target)
  find_package(Qt6 REQUIRED COMPONENTS Core)
  qt_add_resources(compiled ${ARGN})
  # A compiled resource defines file-local data of fixed names, one unit of its own.
  set_source_files_properties(${compiled} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
  target_sources(${target} PRIVATE ${compiled})
endfunction()

# kcam_test(NAME [OPTIMIZED] [PROCESS_PER_CASE] LABELS label... SOURCES ... DEPS ...)
# One GoogleTest binary, registered with CTest test by test (or whole, see
# kcam_test_per_program), carrying its layer labels.
function(kcam_test name)
  if(NOT KCAM_BUILD_TESTS)
    return()
  endif()
  cmake_parse_arguments(A "OPTIMIZED;PROCESS_PER_CASE" "" "LABELS;SOURCES;DEPS;ENV" ${ARGN})
  add_executable(${name} ${A_SOURCES})
  set_target_properties(${name} PROPERTIES UNITY_BUILD ${KCAM_UNITY_TESTS}
    UNITY_BUILD_BATCH_SIZE ${KCAM_UNITY_TEST_BATCH_SIZE})
  set(optimization ${KCAM_TEST_OPTIMIZATION_LIGHT})
  if(A_OPTIMIZED)
    set(optimization ${KCAM_TEST_OPTIMIZATION})
  endif()
  target_compile_options(${name} PRIVATE ${KCAM_WARNINGS} ${optimization})
  # The precompiled header a test reuses must have been compiled at its optimisation.
  if(optimization STREQUAL KCAM_TEST_OPTIMIZATION_LIGHT)
    set_property(TARGET ${name} PROPERTY KCAM_LIGHT_TEST ON)
  endif()
  # Every test may run a program with an argument list (platform/testing/RunProgram.h).
  target_link_libraries(${name} PRIVATE ${A_DEPS} KcamTestRun GTest::gtest GTest::gtest_main GTest::gmock)
  include(GoogleTest)
  set(props LABELS "${A_LABELS}")
  # GoogleTest's scratch folder (testing::TempDir) is the program's own: a file a test names
  # there never meets one of another program, user or clone of the tree in /tmp.
  set(scratch "${CMAKE_CURRENT_BINARY_DIR}/${name}-tmp")
  file(MAKE_DIRECTORY "${scratch}")
  list(APPEND A_ENV "KCAM_HOME=${PROJECT_SOURCE_DIR}/data/CAM" "KCAM_SOURCE_DIR=${PROJECT_SOURCE_DIR}"
    "KCAM_CONFIG_DIR=${PROJECT_BINARY_DIR}/test-config" "KCAM_DATA_DIR=${PROJECT_BINARY_DIR}/test-data"
    "TEST_TMPDIR=${scratch}")
  # The tests type and read the numbers of fields with a decimal point: they run in a
  # numeric locale that has one, while everything else (messages, dates, time zone) is the
  # environment's. A test of the decimal comma sets it itself, or names another numeric
  # locale in its ENV, which comes after this one and wins. An LC_ALL of the environment
  # would override every category: it is emptied (an empty one counts as unset), and LANG
  # and the other LC_ variables still name the rest.
  list(PREPEND A_ENV "LC_ALL=" "LC_NUMERIC=C")
  # The separators pass through several expansions on their way into the generated
  # test file (discovery script, its arguments, set_tests_properties).
  string(REPLACE ";" "\\\\\\\\\\\\\\\\;" env_escaped "${A_ENV}")
  gtest_discover_tests(${name}
    PROPERTIES LABELS "${A_LABELS}" ENVIRONMENT "${env_escaped}"
    DISCOVERY_TIMEOUT 60)
  set(program_options "")
  if(A_OPTIMIZED)
    list(APPEND program_options LONG)
  endif()
  if(A_PROCESS_PER_CASE)
    list(APPEND program_options PROCESS_PER_CASE)
  endif()
  kcam_test_per_program(${name} ${program_options} LABELS ${A_LABELS} ENV ${A_ENV})
endfunction()

# kcam_test_units(NAME source... [UNIT source...]...)
# A test program whose sources cannot all share one unit (fixtures or file-local helpers of
# the same names) compiles each list as a unit of its own, still one program with one link.
# Every source of the program is named in one of the lists.
function(kcam_test_units name)
  if(NOT TARGET ${name})
    return()
  endif()
  get_target_property(unity ${name} UNITY_BUILD)
  if(NOT unity)
    return()
  endif()
  set_target_properties(${name} PROPERTIES UNITY_BUILD_MODE GROUP)
  set(unit 0)
  foreach(source IN LISTS ARGN)
    if(source STREQUAL "UNIT")
      math(EXPR unit "${unit} + 1")
      continue()
    endif()
    set_source_files_properties(${source} PROPERTIES UNITY_GROUP "${name}_${unit}")
  endforeach()
endfunction()

# With KCAM_TESTS_PER_PROGRAM=1 in its environment, CTest runs each test program once, as
# one test named after the program, instead of once per test case: most cases take a few
# milliseconds, and starting a program for each (loading its libraries, Qt and
# OpenCASCADE among them) would take most of the run. The program's own output names each
# case as it starts and lists the failed ones at its end, so a failure, a crash or a hang
# still shows which case it was. Without the variable each case stays a test of its own
# (`ctest -R Suite.Case`). The choice is made when CTest reads its test list, so one build
# serves both. A program whose cases cannot share one process (they share a process-wide
# object that each case sets up anew) says PROCESS_PER_CASE and keeps one test per case.
#
# Without the times of an earlier run, CTest starts the costliest tests first by their
# COST: a program's number of cases, and more for one that runs whole jobs (apps), holds
# serial lines open until their timeouts (dnc) or sweeps heavy property checks (OPTIMIZED),
# which take far longer than their count of cases says; started last, one of them would
# run alone at the end.
function(kcam_test_per_program name)
  cmake_parse_arguments(A "PROCESS_PER_CASE;LONG" "" "LABELS;ENV" ${ARGN})
  if(A_PROCESS_PER_CASE)
    return()
  endif()
  # gtest_discover_tests has just appended the file that adds the program's cases.
  get_property(includes DIRECTORY PROPERTY TEST_INCLUDE_FILES)
  list(POP_BACK includes per_case)
  string(REGEX REPLACE "_include[.]cmake$" "_tests.cmake" case_list "${per_case}")
  set(extra 0)
  if(A_LONG OR "apps" IN_LIST A_LABELS OR "dnc" IN_LIST A_LABELS)
    set(extra 1000)
  endif()
  set(chooser "${CMAKE_CURRENT_BINARY_DIR}/${name}_choose.cmake")
  file(GENERATE OUTPUT "${chooser}" CONTENT
"if(\"\$ENV{KCAM_TESTS_PER_PROGRAM}\" STREQUAL \"1\")
  set(cases \"\")
  if(EXISTS [==[${case_list}]==])
    file(STRINGS [==[${case_list}]==] cases REGEX \"^add_test\\\\(\")
  endif()
  list(LENGTH cases cost)
  math(EXPR cost \"\${cost} + ${extra}\")
  add_test([==[${name}]==] [==[$<TARGET_FILE:${name}>]==])
  set_tests_properties([==[${name}]==] PROPERTIES
    LABELS [==[${A_LABELS}]==]
    ENVIRONMENT [==[${A_ENV}]==]
    WORKING_DIRECTORY [==[${CMAKE_CURRENT_BINARY_DIR}]==]
    COST \${cost})
else()
  include([==[${per_case}]==])
endif()
")
  set_property(DIRECTORY PROPERTY TEST_INCLUDE_FILES ${includes} "${chooser}")
endfunction()

# kcam_fuzz(NAME LABELS ... SOURCES ... DEPS ... [ARGS seeds...] [TIMEOUT seconds])
# A fuzz target: a function `int KcamFuzzOne(const uint8_t*, size_t)` driven by our own
# bounded random driver, so the default test run exercises it without libFuzzer. With
# KCAM_LIBFUZZER the same source links with libFuzzer instead and is run by scripts/fuzz.sh,
# not by CTest; ARGS are then the seed files and folders of its corpus.
function(kcam_fuzz name)
  if(NOT KCAM_BUILD_TESTS AND NOT KCAM_LIBFUZZER)
    return()
  endif()
  cmake_parse_arguments(A "" "TIMEOUT" "LABELS;SOURCES;DEPS;ARGS" ${ARGN})
  # The entry (libFuzzer's or our driver) is compiled once for every target: an object
  # library's object goes into each program whole, main or LLVMFuzzerTestOneInput included.
  if(NOT TARGET KcamFuzzEntry)
    if(KCAM_LIBFUZZER)
      add_library(KcamFuzzEntry OBJECT ${PROJECT_SOURCE_DIR}/platform/testing/LibFuzzerEntry.cpp)
    else()
      add_library(KcamFuzzEntry OBJECT ${PROJECT_SOURCE_DIR}/platform/testing/FuzzDriver.cpp)
    endif()
    target_compile_options(KcamFuzzEntry PRIVATE ${KCAM_WARNINGS})
  endif()
  add_executable(${name} ${A_SOURCES})
  if(KCAM_LIBFUZZER)
    target_link_options(${name} PRIVATE -fsanitize=fuzzer)
  endif()
  target_compile_options(${name} PRIVATE ${KCAM_WARNINGS})
  target_link_libraries(${name} PRIVATE KcamFuzzEntry ${A_DEPS})
  if(KCAM_LIBFUZZER)
    # scripts/fuzz.sh runs every target listed here, each on a copy of its seeds.
    # TIMEOUT is the seconds one input may take under the sanitizers before it counts as a
    # hang (10 unless the target says otherwise).
    if(NOT A_TIMEOUT)
      set(A_TIMEOUT 10)
    endif()
    string(REPLACE ";" "|" seeds "${A_ARGS}")
    set_property(GLOBAL APPEND PROPERTY KCAM_FUZZ_TARGETS
      "${name}\t$<TARGET_FILE:${name}>\t${A_TIMEOUT}\t${seeds}")
    set_property(GLOBAL APPEND PROPERTY KCAM_FUZZ_TARGET_NAMES ${name})
    return()
  endif()
  add_test(NAME ${name} COMMAND ${name} --seconds ${KCAM_FUZZ_SECONDS} ${A_ARGS})
  set_tests_properties(${name} PROPERTIES LABELS "${A_LABELS};fuzz"
    ENVIRONMENT "KCAM_HOME=${PROJECT_SOURCE_DIR}/data/CAM;KCAM_SOURCE_DIR=${PROJECT_SOURCE_DIR};KCAM_CONFIG_DIR=${PROJECT_BINARY_DIR}/test-config;KCAM_DATA_DIR=${PROJECT_BINARY_DIR}/test-data"
    TIMEOUT 600)
endfunction()

# Writes the list of libFuzzer targets (name, program, seeds) that scripts/fuzz.sh runs.
function(kcam_write_fuzz_targets)
  if(NOT KCAM_LIBFUZZER)
    return()
  endif()
  get_property(targets GLOBAL PROPERTY KCAM_FUZZ_TARGETS)
  get_property(names GLOBAL PROPERTY KCAM_FUZZ_TARGET_NAMES)
  list(JOIN targets "\n" content)
  file(GENERATE OUTPUT "${PROJECT_BINARY_DIR}/fuzz-targets.txt" CONTENT "${content}\n")
  add_custom_target(KcamFuzzTargets DEPENDS ${names})
endfunction()
