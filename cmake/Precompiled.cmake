# Precompiled headers for every target of the tree.
#
# Most of a source file's compile time goes into the same third-party headers: the
# standard library, GoogleTest and the Qt Widgets classes the windows use. Each kind of
# target gets one donor that precompiles them once; every other target of that kind
# reuses the donor's header (REUSE_FROM), so no folder's CMakeLists.txt has to say
# anything. A library or program precompiles only third-party headers: a change to one of
# our headers never rebuilds its precompiled header, and its sources never see one of our
# declarations they did not include. The test programs' headers also hold the few headers
# of ours that nearly every test includes (KCAM_PCH_OURS_TEST).
#
# A precompiled header is used only when the compiler finds it valid for the source (same
# code-generation flags, the same meaning of the macros it depends on); otherwise g++
# reads the listed headers as text and warns (-Winvalid-pch), so a target whose flags
# differ still builds correctly, only slower. clang instead refuses such a header with an
# error, so under clang (the libfuzzer preset) every target must compile at one
# optimisation level and position-independence of its kind.

option(KCAM_PCH "Precompile the standard, GoogleTest and Qt Widgets headers once for all targets" ON)

# g++ 12 forgets, for code read from a precompiled header, that it lies in a system
# header, and then reports its known false -Warray-bounds on std::string's inlined
# copies (string + "text") in our sources. The warning stays off while the headers are
# precompiled, so the build stays clean.
if(KCAM_PCH AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  list(APPEND KCAM_WARNINGS -Wno-array-bounds)
endif()

# Standard headers that most sources of the tree include.
set(KCAM_PCH_STD
  <algorithm> <array> <chrono> <cmath> <cstdint> <cstdlib> <filesystem> <fstream>
  <functional> <iomanip> <limits> <map> <memory> <optional> <set> <sstream> <string>
  <string_view> <tuple> <unordered_map> <utility> <variant> <vector>)
# GoogleTest without GoogleMock: hardly a test uses the mocks, and every source would pay
# for reading their larger header.
set(KCAM_PCH_GTEST <gtest/gtest.h>)
# The Qt Widgets classes most windows and window tests include. Qt Test stays out: its
# headers depend on per-target macros (QT_TESTCASE_BUILDDIR).
set(KCAM_PCH_QT
  <QApplication> <QCheckBox> <QComboBox> <QDialog> <QGridLayout> <QHBoxLayout> <QHeaderView>
  <QKeyEvent> <QLabel> <QLineEdit> <QListWidget> <QMenu> <QMouseEvent> <QPainter>
  <QPlainTextEdit> <QPointer> <QPushButton> <QRadioButton> <QScrollBar> <QTimer>
  <QTreeWidget> <QVBoxLayout> <QWidget>)

# Our headers that nearly every test program's source includes, whole or through the
# drawing, the application or the job store: the drawing model, the application and its
# tools, the message sink and the job store. Read as text they take a test unit one to two
# seconds, about as long as the rest of a median unit; precompiled once they cost about
# four processor-minutes less in a build of every test. They include no Qt header and
# define no macro, so a test that does not include them compiles as before; one that
# edits them rebuilds every test, which includes them anyway.
set(KCAM_PCH_OURS_TEST
  "${PROJECT_SOURCE_DIR}/platform/com/ComError.h" "${PROJECT_SOURCE_DIR}/platform/com/Variant.h"
  "${PROJECT_SOURCE_DIR}/platform/com/Object.h" "${PROJECT_SOURCE_DIR}/platform/com/EventSource.h"
  "${PROJECT_SOURCE_DIR}/platform/com/ObjectFactory.h" "${PROJECT_SOURCE_DIR}/platform/com/Failure.h"
  "${PROJECT_SOURCE_DIR}/platform/host/Drawing.h" "${PROJECT_SOURCE_DIR}/platform/host/Application.h"
  "${PROJECT_SOURCE_DIR}/platform/ui/MessageSink.h" "${PROJECT_SOURCE_DIR}/Include/NcJobStore.h")
# The targets whose include folders those headers need.
set(KCAM_PCH_OURS_TEST_FROM KcamHost NcJobStore)

# The kinds of target, each with its donor. A donor is built like the targets it serves
# (a static library compiles position-independent, a program position-independent
# executable; a Qt target with Qt's flags), which keeps its header valid for them.
set(KCAM_PCH_DONOR_LIB KcamPchLibrary)
set(KCAM_PCH_DONOR_LIB_QT KcamPchLibraryQt)
set(KCAM_PCH_DONOR_EXE KcamPchProgram)
set(KCAM_PCH_DONOR_TEST KcamPchTest)
set(KCAM_PCH_DONOR_TEST_QT KcamPchTestQt)
# Appended to a test donor's name for the unoptimised tests (all but OPTIMIZED ones).
set(KCAM_PCH_LIGHT_SUFFIX Light)

# kcam_pch_donor(NAME LIBRARY|PROGRAM HEADERS ... [DEPS ...] [OPTIONS ...])
function(kcam_pch_donor name)
  cmake_parse_arguments(A "LIBRARY;PROGRAM" "" "HEADERS;DEPS;OPTIONS" ${ARGN})
  set(source "${PROJECT_BINARY_DIR}/pch/${name}.cpp")
  if(A_LIBRARY)
    file(CONFIGURE OUTPUT "${source}" CONTENT "int ${name}Anchor() { return 0; }\n")
    add_library(${name} STATIC EXCLUDE_FROM_ALL "${source}")
  else()
    file(CONFIGURE OUTPUT "${source}" CONTENT "int main() { return 0; }\n")
    add_executable(${name} EXCLUDE_FROM_ALL "${source}")
  endif()
  target_link_libraries(${name} PRIVATE ${A_DEPS})
  target_compile_options(${name} PRIVATE ${A_OPTIONS})
  if(CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    # Without its time stamp a header rebuilt from the same headers has the same bytes, so
    # ccache still serves the sources compiled with it.
    target_compile_options(${name} PRIVATE -Xclang -fno-pch-timestamp)
    # clang's header names the build folder it was written in and is refused once that
    # folder is gone: one taken from ccache, written in another clone of the tree, would
    # fail the build. It is always compiled here.
    set_target_properties(${name} PROPERTIES CXX_COMPILER_LAUNCHER "")
  endif()
  target_precompile_headers(${name} PRIVATE ${A_HEADERS})
endfunction()

# The targets whose headers and flags `target` compiles with: what it links directly, and
# what those pass on to their users (link-only items give no compile flags).
function(kcam_compile_closure target out)
  get_target_property(pending ${target} LINK_LIBRARIES)
  set(seen "")
  while(pending)
    list(POP_FRONT pending item)
    if(NOT item OR item MATCHES "^\\$<" OR item IN_LIST seen)
      continue()
    endif()
    list(APPEND seen "${item}")
    # Imported targets found in another folder (Qt6::Widgets ...) are names here.
    if(NOT TARGET "${item}")
      continue()
    endif()
    # Both names count (Qt::Widgets is Qt6::Widgets); the walk goes on from the real one.
    get_target_property(aliased "${item}" ALIASED_TARGET)
    if(aliased)
      list(APPEND seen "${aliased}")
      set(item "${aliased}")
    endif()
    get_target_property(next "${item}" INTERFACE_LINK_LIBRARIES)
    if(next)
      list(APPEND pending ${next})
    endif()
  endwhile()
  set(${out} "${seen}" PARENT_SCOPE)
endfunction()

# The donor whose header `target` reuses, into `out` (empty: none).
function(kcam_pch_donor_for target out)
  set(${out} "" PARENT_SCOPE)
  get_target_property(type ${target} TYPE)
  get_target_property(sources ${target} SOURCES)
  get_target_property(own ${target} PRECOMPILE_HEADERS)
  get_target_property(reused ${target} PRECOMPILE_HEADERS_REUSE_FROM)
  get_target_property(disabled ${target} DISABLE_PRECOMPILE_HEADERS)
  if(own OR reused OR disabled OR NOT sources MATCHES "\\.(cpp|cc|cxx)(;|$)")
    return()
  endif()
  kcam_compile_closure(${target} closure)
  # Qt compiles its users position-independent (-fPIC), programs included.
  set(qt OFF)
  set(widgets OFF)
  if(closure MATCHES "(^|;)Qt6?::")
    set(qt ON)
  endif()
  if(Qt6::Widgets IN_LIST closure OR Qt::Widgets IN_LIST closure)
    set(widgets ON)
  endif()
  set(test OFF)
  if(GTest::gtest IN_LIST closure)
    set(test ON)
  endif()
  if(type MATCHES "^(STATIC|OBJECT|SHARED|MODULE)_LIBRARY$")
    if(widgets)
      set(${out} ${KCAM_PCH_DONOR_LIB_QT} PARENT_SCOPE)
    else()
      set(${out} ${KCAM_PCH_DONOR_LIB} PARENT_SCOPE)
    endif()
  elseif(NOT type STREQUAL "EXECUTABLE")
    return()
  elseif(test AND (widgets OR NOT qt))
    # Unoptimised tests have donors of their own: a header precompiled at another
    # optimisation level is not valid for them.
    get_target_property(light ${target} KCAM_LIGHT_TEST)
    if(widgets)
      set(donor ${KCAM_PCH_DONOR_TEST_QT})
    else()
      set(donor ${KCAM_PCH_DONOR_TEST})
    endif()
    if(light)
      string(APPEND donor ${KCAM_PCH_LIGHT_SUFFIX})
    endif()
    set(${out} ${donor} PARENT_SCOPE)
  elseif(widgets)
    # A Qt program compiles as the Qt libraries do.
    set(${out} ${KCAM_PCH_DONOR_LIB_QT} PARENT_SCOPE)
  elseif(NOT qt)
    set(${out} ${KCAM_PCH_DONOR_EXE} PARENT_SCOPE)
  endif()
  # A program on Qt without its widgets (Qt Core, Serial Port) fits no donor: it keeps
  # reading its headers as text.
endfunction()

# Gives every target of the tree its donor's precompiled header. Called once, after the
# last folder is added, so each target's links are known.
function(kcam_precompile_headers)
  if(NOT KCAM_PCH)
    return()
  endif()
  kcam_targets_below("${PROJECT_SOURCE_DIR}" targets)
  set(donors "")
  foreach(target IN LISTS targets)
    kcam_pch_donor_for(${target} donor)
    if(donor)
      list(APPEND donors ${donor})
      set(users_${donor} ${users_${donor}} ${target})
    endif()
  endforeach()
  list(REMOVE_DUPLICATES donors)
  foreach(donor IN LISTS donors)
    kcam_make_donor(${donor})
    foreach(target IN LISTS users_${donor})
      target_precompile_headers(${target} REUSE_FROM ${donor})
      if(donor MATCHES "^${KCAM_PCH_DONOR_TEST}")
        kcam_moc_unit_without_pch(${target})
      endif()
    endforeach()
  endforeach()
endfunction()

# Makes the donor target of one kind.
function(kcam_make_donor donor)
  set(options ${KCAM_TEST_OPTIMIZATION})
  if(donor MATCHES "^(.*)${KCAM_PCH_LIGHT_SUFFIX}$")
    set(options ${KCAM_TEST_OPTIMIZATION_LIGHT})
    set(name ${donor})
    set(donor ${CMAKE_MATCH_1})
  else()
    set(name ${donor})
  endif()
  if(donor MATCHES "Qt$")
    find_package(Qt6 REQUIRED COMPONENTS Widgets)
  endif()
  if(donor STREQUAL KCAM_PCH_DONOR_LIB)
    kcam_pch_donor(${donor} LIBRARY HEADERS ${KCAM_PCH_STD})
  elseif(donor STREQUAL KCAM_PCH_DONOR_LIB_QT)
    kcam_pch_donor(${donor} LIBRARY HEADERS ${KCAM_PCH_STD} ${KCAM_PCH_QT} DEPS Qt6::Widgets)
  elseif(donor STREQUAL KCAM_PCH_DONOR_EXE)
    kcam_pch_donor(${donor} PROGRAM HEADERS ${KCAM_PCH_STD})
  elseif(donor STREQUAL KCAM_PCH_DONOR_TEST)
    kcam_pch_donor(${name} PROGRAM HEADERS ${KCAM_PCH_STD} ${KCAM_PCH_GTEST} ${KCAM_PCH_OURS_TEST}
      DEPS GTest::gtest GTest::gmock OPTIONS ${options})
    kcam_pch_our_folders(${name})
  elseif(donor STREQUAL KCAM_PCH_DONOR_TEST_QT)
    kcam_pch_donor(${name} PROGRAM HEADERS ${KCAM_PCH_STD} ${KCAM_PCH_GTEST} ${KCAM_PCH_QT}
      ${KCAM_PCH_OURS_TEST} DEPS GTest::gtest GTest::gmock Qt6::Widgets OPTIONS ${options})
    kcam_pch_our_folders(${name})
  endif()
endfunction()

# A test donor finds our headers in the include folders of the targets that declare them;
# it links none of them, which would give it their compile flags (Qt's among them) and make
# its header invalid for the tests of its kind.
function(kcam_pch_our_folders donor)
  foreach(from IN LISTS KCAM_PCH_OURS_TEST_FROM)
    target_include_directories(${donor} PRIVATE $<TARGET_PROPERTY:${from},INTERFACE_INCLUDE_DIRECTORIES>)
  endforeach()
endfunction()

# A test program that runs moc compiles the moc output of its headers as a unit of its own,
# beside its batch. A test's Qt objects are most often declared in its sources, which
# include their moc output: that unit is then empty, and loading the test header for it
# would cost a second or more for nothing. A unit that holds a header's moc output keeps
# the header, which reads Qt's own headers faster than they compile as text.
function(kcam_moc_unit_without_pch target)
  get_target_property(automoc ${target} AUTOMOC)
  if(NOT automoc)
    return()
  endif()
  get_target_property(sources ${target} SOURCES)
  get_target_property(dir ${target} SOURCE_DIR)
  foreach(source IN LISTS sources)
    if(NOT IS_ABSOLUTE "${source}")
      set(source "${dir}/${source}")
    endif()
    # moc reads the headers listed and those beside a source of the same name.
    get_filename_component(ext "${source}" LAST_EXT)
    if(NOT ext MATCHES "^[.](h|hpp|hxx)$")
      string(REGEX REPLACE "[.][^./]*$" ".h" source "${source}")
    endif()
    if(EXISTS "${source}")
      file(STRINGS "${source}" qt_objects REGEX "Q_OBJECT|Q_GADGET")
      if(qt_objects)
        return()
      endif()
    endif()
  endforeach()
  get_target_property(autogen ${target} AUTOGEN_BUILD_DIR)
  if(NOT autogen)
    get_target_property(binary ${target} BINARY_DIR)
    set(autogen "${binary}/${target}_autogen")
  endif()
  set_source_files_properties("${autogen}/mocs_compilation.cpp" TARGET_DIRECTORY ${target}
    PROPERTIES SKIP_PRECOMPILE_HEADERS ON)
endfunction()
