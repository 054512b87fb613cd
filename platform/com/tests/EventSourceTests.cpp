#include <gtest/gtest.h>

#include "EventSource.h"

namespace {

struct Sink {
  std::vector<int> seen;
};

TEST(EventSource, MaskSelectsSinksAndCookiesDisconnect) {
  com::EventSource<Sink> src;
  auto a = std::make_shared<Sink>();
  auto b = std::make_shared<Sink>();
  uint32_t ca = src.Connect(a, 0x1);
  uint32_t cb = src.Connect(b, 0x3);
  EXPECT_NE(ca, cb);
  src.Fire(0x2, [](Sink& s) { s.seen.push_back(2); });
  src.Fire(0x1, [](Sink& s) { s.seen.push_back(1); });
  EXPECT_EQ(a->seen, (std::vector<int>{1}));
  EXPECT_EQ(b->seen, (std::vector<int>{2, 1}));
  EXPECT_TRUE(src.Disconnect(ca));
  EXPECT_FALSE(src.Disconnect(ca));
  src.Fire(0x1, [](Sink& s) { s.seen.push_back(3); });
  EXPECT_EQ(a->seen.size(), 1u);
  EXPECT_EQ(src.Count(), 1u);
}

TEST(EventSource, SinkMayDisconnectAnotherDuringFire) {
  com::EventSource<Sink> src;
  auto a = std::make_shared<Sink>();
  auto b = std::make_shared<Sink>();
  src.Connect(a);
  uint32_t cb = src.Connect(b);
  src.Fire(1, [&](Sink& s) {
    s.seen.push_back(1);
    src.Disconnect(cb);
  });
  EXPECT_EQ(a->seen.size(), 1u);
  EXPECT_TRUE(b->seen.empty());
}

}  // namespace
