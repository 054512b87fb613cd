# The area toolpaths (spiral and zig-zag raster) of the side-milling engine.
target_sources(NcSideMill PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/TrajectoryDispatch.cpp
  ${CMAKE_CURRENT_LIST_DIR}/TrajectoryLinks.cpp
  ${CMAKE_CURRENT_LIST_DIR}/TrajectorySpiral.cpp
  ${CMAKE_CURRENT_LIST_DIR}/TrajectoryRaster.cpp)

kcam_test(NcSideMillTrajectoryTests LABELS engines
  SOURCES tests/TrajectoryTests.cpp tests/TrajectoryRasterTests.cpp
          ${PROJECT_SOURCE_DIR}/geometry/tests/ContourFixtures.cpp
  DEPS NcSideMill NcGeometry)
if(TARGET NcSideMillTrajectoryTests)
  target_include_directories(NcSideMillTrajectoryTests PRIVATE
    ${PROJECT_SOURCE_DIR}/geometry/tests ${CMAKE_CURRENT_LIST_DIR})
endif()
