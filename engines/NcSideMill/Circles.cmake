# The side borders and the side engine's services (the circular pockets and bosses of
# both area engines are in NcAreaPaths).
target_sources(NcSideMill PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/CircleServices.cpp
  ${CMAKE_CURRENT_LIST_DIR}/SideBorders.cpp
  ${CMAKE_CURRENT_LIST_DIR}/SideBorderPath.cpp
  ${CMAKE_CURRENT_LIST_DIR}/BorderRebuild.cpp
  ${CMAKE_CURRENT_LIST_DIR}/RemovedBody.cpp)
target_link_libraries(NcSideMill PRIVATE KcamSolids RemovedMaterial)

kcam_test(NcSideMillCircleTests OPTIMIZED LABELS engines
  SOURCES tests/CircleBuilderTests.cpp tests/CircleEngineTests.cpp tests/SideBorderTests.cpp
          tests/BorderRebuildTests.cpp tests/RemovedBodyTests.cpp tests/OutBorderEndToEndTests.cpp
          tests/EngineFixture.cpp tests/PickedShapes.cpp
          ${PROJECT_SOURCE_DIR}/geometry/tests/ContourFixtures.cpp
  DEPS KcamEngineJob NcSideMill NcGeometry NcJobStore KcamHostTesting KcamHostText KcamUi KcamSettings KcamLingo KcamFiles
       KcamSolids)
if(TARGET NcSideMillCircleTests)
  target_include_directories(NcSideMillCircleTests PRIVATE ${PROJECT_SOURCE_DIR}/geometry/tests)
endif()
