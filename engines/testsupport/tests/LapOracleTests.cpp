// The check for laps that remove nothing: it catches a lap cut twice and an outer lap that
// the lap round the part already covers, passes laps that each clear a band of their own,
// and keeps a roughing lap that leaves the finish pass its stock.
#include <gtest/gtest.h>

#include "LapOracle.h"

namespace machining::laporacle {
namespace {

constexpr double kR = 3;  // tool radius
constexpr double kZ = -1;

// A level's moves built lap by lap, each reached by a rapid and a plunge.
class Program {
 public:
  // A square lap about (30, 30), `half` from the centre to each side.
  Program& Square(double half) {
    const double a = 30 - half, b = 30 + half;
    Start(a, a);
    To(b, a);
    To(b, b);
    To(a, b);
    To(a, a);
    return *this;
  }
  // A round lap about (30, 30) as two half circles.
  Program& Round(double r) {
    Start(30 + r, 30);
    Arc(30 - r, 30);
    Arc(30 + r, 30);
    return *this;
  }
  const std::vector<Move>& Moves() const { return moves_; }

 private:
  void Start(double x, double y) {
    Push({x_, y_, 5, x, y, 5}, true);
    Push({x, y, 5, x, y, kZ}, false);
  }
  void To(double x, double y) { Push({x_, y_, kZ, x, y, kZ}, false); }
  void Arc(double x, double y) {
    Move m{x_, y_, kZ, x, y, kZ};
    m.arc = true;
    m.cx = 30, m.cy = 30, m.rot = 1;
    Push(m, false);
  }
  void Push(Move m, bool rapid) {
    m.rapid = rapid;
    moves_.push_back(m);
    x_ = m.x1, y_ = m.y1;
  }
  std::vector<Move> moves_;
  double x_ = 0, y_ = 0;
};

// Side milling of the band between a part about (30, 30) and the stock outline round it.
Job BandJob(const Ring& part, const Ring& stock) {
  Job job;
  job.toolRadius = kR;
  job.finalZ = kZ;
  SetArea(job, stock, {part}, true);
  return job;
}

TEST(LapOracle, ALapCutTwiceIsCaught) {
  const Job job = BandJob(RectRing(20, 20, 40, 40), RectRing(16, 16, 44, 44));
  const auto once = RedundantLaps(Program().Square(13).Moves(), job);
  EXPECT_TRUE(once.empty()) << DescribeLaps(once);
  const auto twice = RedundantLaps(Program().Square(13).Square(13).Moves(), job);
  ASSERT_EQ(twice.size(), 2u) << DescribeLaps(twice);
  EXPECT_NEAR(twice[0].z, kZ, 1e-9);
  EXPECT_NEAR(twice[0].length, 4 * 26, 1e-6);
  EXPECT_NEAR(twice[1].start.x, 17, 1e-9);
}

TEST(LapOracle, AnOuterLapTheLapRoundThePartCoversIsCaught) {
  // A band of twice the tool radius: the lap at the radius from the part clears it.
  const Job job = BandJob(CircleRing(30, 30, 10), CircleRing(30, 30, 16));
  const auto laps = RedundantLaps(Program().Round(16).Round(13).Moves(), job);
  ASSERT_EQ(laps.size(), 1u) << DescribeLaps(laps);
  EXPECT_NEAR(laps[0].start.x, 46, 1e-9);
}

TEST(LapOracle, LapsThatEachClearABandOfTheirOwnPass) {
  const Job job = BandJob(CircleRing(30, 30, 10), CircleRing(30, 30, 21));
  const auto laps = RedundantLaps(Program().Round(21).Round(17).Round(13).Moves(), job);
  EXPECT_TRUE(laps.empty()) << DescribeLaps(laps);
}

TEST(LapOracle, TheRoughingLapBeforeAFinishPassIsNeeded) {
  // Laps at the radius and at the radius plus the stock of 0.5 from the part, in a band
  // the first clears alone.
  const Job job = BandJob(CircleRing(30, 30, 10), CircleRing(30, 30, 15));
  const auto moves = Program().Round(13.5).Round(13).Moves();
  const auto withFinish = RedundantLaps(moves, job, {0.5});
  EXPECT_TRUE(withFinish.empty()) << DescribeLaps(withFinish);
  const auto without = RedundantLaps(moves, job);
  EXPECT_FALSE(without.empty());
}

}  // namespace
}  // namespace machining::laporacle
