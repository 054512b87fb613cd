// The turning engine on the worked fixtures.
#include <cmath>

#include "ContourGeometry.h"
#include "PointIntoContour.h"
#include "TurningFixture.h"

namespace turning::testing {
namespace {

using com::Variant;

struct Move {
  char kind;  // 'R' rapid, 'F' feed
  double x, y;
};

void ExpectMoves(const geometry::Contour& path, double x0, double y0,
                 const std::vector<Move>& want) {
  ASSERT_EQ(path.NumSegm, static_cast<int32_t>(want.size()));
  double px = x0, py = y0;
  for (size_t i = 0; i < want.size(); ++i) {
    const auto& s = path.Segm[i];
    SCOPED_TRACE("move " + std::to_string(i + 1));
    EXPECT_NEAR(s.xyBeg[0], px, 1e-6);
    EXPECT_NEAR(s.xyBeg[1], py, 1e-6);
    EXPECT_NEAR(s.xyEnd[0], want[i].x, 1e-6);
    EXPECT_NEAR(s.xyEnd[1], want[i].y, 1e-6);
    EXPECT_EQ(s.UpDown, want[i].kind == 'F' ? 1 : 0);
    px = want[i].x;
    py = want[i].y;
  }
}

TEST_F(TurningTest, ShaftStepGivesTheWorkedMoveList) {
  auto e = NewEngine();
  bool ok = false;
  auto bs = Operation(*e, {{40, 30}, {40, 15}, {110, 15}}, &ok);
  ASSERT_TRUE(ok) << (Texts().empty() ? "" : Texts().front());
  const std::vector<Move> want = {
      {'R', 102.8999933, 22.1000067},
      {'F', 41.3, 22.1000067},
      {'F', 43.8114679, 23.5500033},
      {'R', 102.8999933, 23.5500033},
      {'R', 102.8999933, 19.2000133},
      {'F', 41.3, 19.2000133},
      {'F', 43.8114679, 20.65001},
      {'R', 102.8999933, 20.65001},
      {'R', 102.8999933, 16.30002},
      {'F', 41.3, 16.30002},
      {'F', 43.8114679, 17.7500167},
      {'R', 102.8999933, 17.7500167},
      {'R', 102.8999933, 16.3},
      {'F', 100, 16.3},
      {'F', 41.3, 16.3},
      {'F', 41.3, 25},
      {'F', 41.3, 27.8999933},
      {'R', 102.8999933, 27.8999933},
      {'R', 102.8999933, 16},
      {'F', 100, 16},
      {'F', 41, 16},
      {'F', 41, 25},
      {'F', 41, 27.8999933},
      {'R', 102.8999933, 27.8999933},
      {'R', 102.8999933, 15.8},
      {'F', 100, 15.8},
      {'F', 40.8, 15.8},
      {'F', 40.8, 25},
      {'F', 40.8, 27.8999933},
      {'R', 102.8999933, 27.8999933},
      {'R', 101, 25.5},
  };
  ExpectMoves(WrittenMoves(*bs), 101, 25.5, want);
}

}  // namespace
}  // namespace turning::testing
