# Circular pockets and bosses of the area engines, the side borders, and the side engine's
# services.
target_sources(NcSideMill PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/CircleBuilders.cpp
  ${CMAKE_CURRENT_LIST_DIR}/CircleEntry.cpp
  ${CMAKE_CURRENT_LIST_DIR}/CircleServices.cpp
  ${CMAKE_CURRENT_LIST_DIR}/SideBorders.cpp)

kcam_test(NcSideMillCircleTests LABELS engines
  SOURCES tests/CircleBuilderTests.cpp tests/CircleEngineTests.cpp tests/SideBorderTests.cpp
          tests/EngineFixture.cpp
  DEPS NcSideMill NcGeometry NcJobStore KcamHostTesting KcamUi KcamSettings KcamLingo KcamFiles)
