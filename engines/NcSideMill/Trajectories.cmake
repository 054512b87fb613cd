# The area toolpaths (spiral and zig-zag raster, in NcAreaPaths) through the side engine.
kcam_test(NcSideMillTrajectoryTests LABELS engines
  SOURCES tests/TrajectoryTests.cpp tests/TrajectoryRasterTests.cpp
          ${PROJECT_SOURCE_DIR}/geometry/tests/ContourFixtures.cpp
  DEPS NcSideMill NcGeometry)
if(TARGET NcSideMillTrajectoryTests)
  target_include_directories(NcSideMillTrajectoryTests PRIVATE
    ${PROJECT_SOURCE_DIR}/geometry/tests ${CMAKE_CURRENT_LIST_DIR})
endif()

# Whole toolpaths over a table of pockets, with the engine's pass building.
kcam_test(NcSideMillTrajectoryPropertyTests OPTIMIZED LABELS engines
  SOURCES tests/TrajectoryPropertyTests.cpp tests/EngineFixture.cpp
          ${PROJECT_SOURCE_DIR}/geometry/tests/ContourFixtures.cpp
  DEPS KcamEngineJob NcSideMill NcJobStore KcamHostTesting KcamUi KcamSettings KcamLingo KcamFiles)
if(TARGET NcSideMillTrajectoryPropertyTests)
  target_include_directories(NcSideMillTrajectoryPropertyTests PRIVATE
    ${PROJECT_SOURCE_DIR}/geometry/tests ${CMAKE_CURRENT_LIST_DIR})
endif()
