// Lists, iterators and the hash map of the G-code library.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "AllocList.h"
#include "HashMap.h"
#include "TestSupport.h"

namespace {

using IntList = CLIST<int>;

// The walk hands out pointers to the stored values and null at the end, so a stored 0 does not cut
// the result short.
std::vector<int> Values(IntList& list) {
  std::vector<int> out;
  ListIterator<IntList> it(&list);
  for (int* v = it.First(); v; v = it.Next()) out.push_back(*v);
  return out;
}

// Names compare without regard to the case of ASCII letters only, whatever their length
// (the comparison takes whole groups of eight bytes where it can).
TEST(NameTest, EqualsNoCaseIgnoresTheCaseOfLettersOnly) {
  const struct {
    const char* a;
    const char* b;
    bool equal;
  } cases[] = {
      {"", "", true},
      {"@Current_X", "@CURRENT_x", true},
      {"$MOV_Lin", "$mov_lin", true},                 // exactly eight
      {"$MOV_Linear", "$MOV_LineaR", true},           // difference after the first eight
      {"@CurrentMoveSequence", "@currentmovesequence", true},
      {"@Current_X", "@Current_Y", false},
      {"@Current_X", "@Current_X ", false},
      {"ABCDEFGHIJKLMNOPQ", "ABCDEFGHIJKLMNOPR", false},  // last byte of a tail
      {"@A", "`a", false},                             // '@' and '`' differ by the case bit
      {"[index]", "{index}", false},
      {"ABCDEFGH[", "abcdefgh{", false},
  };
  // Each pair is tried in both directions, since the answer may not depend on which text comes
  // first. SameText is held against std::string's own comparison instead of the table: "$MOV_Lin"
  // and "$mov_lin" are equal in the first sense and different in the second.
  for (const auto& c : cases) {
    EXPECT_EQ(EqualsNoCase(c.a, c.b), c.equal) << c.a << " / " << c.b;
    EXPECT_EQ(EqualsNoCase(c.b, c.a), c.equal) << c.b << " / " << c.a;
    // The exact comparison takes the same groups of eight.
    EXPECT_EQ(SameText(c.a, c.b), std::string(c.a) == c.b) << c.a << " / " << c.b;
  }
}

TEST(ListTest, AppendListMovesWholeChainAndEmptiesSource) {
  IntList source, target;
  for (int i : {1, 2, 3}) source.AddNew(i);
  target.AppendList(source);
  EXPECT_EQ(Values(target), (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(target.GetCount(), 3);
  EXPECT_TRUE(source.IsEmpty());
  EXPECT_EQ(source.GetCount(), 0);
  IntList more;
  more.AddNew(4);
  target.AppendList(more);
  EXPECT_EQ(Values(target), (std::vector<int>{1, 2, 3, 4}));
  // Walking back from 4 to 3 crosses the seam between the two chains, so this checks the backward
  // link that a forward walk never reads.
  EXPECT_EQ(target.GetTail()->GetPrev()->Value(), 3);
}

TEST(ListTest, AddTailOfLinkedNodeIsRefusedAndReported) {
  testsupport::TraceFolder trace;
  IntList list;
  auto* first = list.AddNew(1);
  list.AddNew(2);
  // Relinking a node that still has a successor would tear the chain, so the call must leave both
  // order and count alone. A null node is ignored in the same way.
  list.AddTail(first);  // still linked to the second node
  EXPECT_EQ(list.GetCount(), 2);
  EXPECT_EQ(Values(list), (std::vector<int>{1, 2}));
  list.AddTail(nullptr);
  EXPECT_EQ(list.GetCount(), 2);
  EXPECT_NE(trace.Text().find("Asserting failed :\n\tFile: Structures\\ListBase\n\tLine: 302\n"
                              "\tDescription: Attempt to add middle-node to list.\n"),
            std::string::npos);
}

TEST(ListTest, RemoveKeepsHeadTailAndCount) {
  IntList list;
  auto* only = list.AddNew(7);
  // Remove only unlinks: it returns the same node, which then belongs to the caller and still has
  // to be deleted, here through DeleteNode.
  EXPECT_EQ(list.Remove(only), only);
  EXPECT_EQ(list.GetHead(), nullptr);
  EXPECT_EQ(list.GetTail(), nullptr);
  EXPECT_EQ(list.GetCount(), 0);
  EXPECT_TRUE(only->IsFree());
  list.DeleteNode(only);
  EXPECT_EQ(list.Remove(nullptr), nullptr);
}

TEST(ListTest, RemoveCurrentOnLastNodeEndsTheWalkAndOnMiddleSkipsAhead) {
  IntList list;
  for (int i : {1, 2, 3}) list.AddNew(i);
  ListIterator<IntList> it(&list);
  EXPECT_EQ(it.Next(), nullptr);  // before First
  it.First();
  it.Next();
  it.Next();
  it.RemoveCurrent();  // removes 3, current goes back to 2
  EXPECT_EQ(*it.Current(), 2);
  EXPECT_EQ(it.Next(), nullptr);
  EXPECT_EQ(it.Next(), nullptr);
  it.First();
  // After this call the iterator already stands on the next value. A loop that goes on with Next
  // after RemoveCurrent would step past 2 without looking at it, whereas removing the last node
  // steps back.
  it.RemoveCurrent();  // removes 1, current moves on to 2
  EXPECT_EQ(*it.Current(), 2);
  EXPECT_EQ(Values(list), (std::vector<int>{2}));
}

// The bucket numbers are pinned because they decide the order in which a map is walked. One-byte
// keys show the rule: "A" is 65 and stays 65, while "\xC0" is -64 as a signed byte and lands in
// -64 + 97 = 33.
TEST(HashTest, BucketsFollowTheFixedHash) {
  struct Case {
    std::string key;
    int32_t bucket;
  } cases[] = {{"", 0},  {"A", 65}, {"AB", 4}, {"@Current_X", 61}, {"@current_x", 61},
               {"\xC0", 33}, {"@SpeedMax", 8}, {"@FeedZMax", 29}, {"@HomePositionX", 56},
               {"@MachineKind", 66}, {"@HomePositionY", 68}, {"@HomePositionZ", 80},
               {"@CanOmitDacimalPoint", 80}, {"@GCSFileVersion", 87}, {"@FeedXYMax", 95}};
  for (const auto& c : cases) EXPECT_EQ(DefaultStringHash.Hash(c.key, 97), c.bucket) << c.key;
  // Bytes above 127 are signed whatever char's signedness; no locale folds them.
  EXPECT_EQ(DefaultStringHash.Hash("\xE9", 97), 74);
  // In Latin-1 this is the capital of the letter above. As signed bytes the two are -23 and -55,
  // giving 74 and 42, so they stay different keys.
  EXPECT_EQ(DefaultStringHash.Hash("\xC9", 97), 42);
}

TEST(HashTest, KeysDifferingInCaseNameOneEntry) {
  StringHashMap<int> map;
  map.Set("@Current_X", 5);
  auto* entry = map.Find("@CURRENT_x");
  ASSERT_NE(entry, nullptr);
  EXPECT_EQ(entry->Value(), 5);
  EXPECT_EQ(entry->Key(), "@Current_X");
  // Setting under another spelling overwrites the value of the present entry, so the count stays
  // at 1.
  map.Set("@current_X", 6);
  EXPECT_EQ(map.Count(), 1);
  EXPECT_EQ(*map.Get("@CURRENT_X"), 6);
  EXPECT_EQ(map.Count(), 1);
  // FindValue leaves the map as it was when the key is absent; Get, used below, adds an entry with
  // a zero value. Code that only asks whether a key exists has to use the finding calls.
  EXPECT_EQ(map.FindValue("@nope"), nullptr);
  EXPECT_EQ(map.Count(), 1);
  EXPECT_EQ(*map.Get("@new"), 0);  // Get creates
  EXPECT_EQ(map.Count(), 2);
}

TEST(HashTest, WalkVisitsBucketsInOrderAndEntriesInInsertionOrder) {
  StringHashMap<int> map;
  // "@HomePositionZ" and "@CanOmitDacimalPoint" share bucket 80.
  const char* keys[] = {"@FeedXYMax", "@HomePositionZ", "@SpeedMax", "@CanOmitDacimalPoint", "A"};
  int i = 0;
  for (const char* k : keys) map.Set(k, i++);
  std::vector<std::string> walked;
  HashMapIterator<StringHashMap<int>> it(&map);
  for (auto* e = it.First(); e; e = it.Next()) walked.push_back(e->Key());
  // The expected order follows buckets 8, 65, 80, 80 and 95. Within bucket 80 "@HomePositionZ"
  // comes first because it was set before "@CanOmitDacimalPoint".
  EXPECT_EQ(walked, (std::vector<std::string>{"@SpeedMax", "A", "@HomePositionZ",
                                              "@CanOmitDacimalPoint", "@FeedXYMax"}));
  // This takes out the first of the two entries sharing bucket 80; the second must remain
  // reachable. The missing key changes nothing, so 5 entries become 4.
  map.Remove("@homepositionz");
  map.Remove("@missing");
  EXPECT_EQ(map.Count(), 4);
  EXPECT_NE(map.Find("@CanOmitDacimalPoint"), nullptr);
  map.RemoveAll();
  // The iterator from before RemoveAll is used again: First starts over from the map's present
  // state.
  EXPECT_EQ(it.First(), nullptr);
  EXPECT_EQ(map.GetHashSize(), 97);
  map.Set("B", 1);
  EXPECT_EQ(map.Count(), 1);
}

TEST(HashTest, RecreatingTheTableKeepsEntriesAndRefusesTinySizes) {
  testsupport::TraceFolder trace;
  StringHashMap<int> map;
  for (int i = 0; i < 50; ++i) map.Set("K" + std::to_string(i), i);
  // With 50 entries in 13 buckets at least one bucket holds four or more, so the lookup also has
  // to work along shared buckets after the move.
  map.Create(13);
  EXPECT_EQ(map.Count(), 50);
  EXPECT_EQ(*map.FindValue("k42"), 42);
  // A refused size costs the contents, unlike the change to 13 above, but the map can still be
  // filled afterwards.
  map.Create(1);
  EXPECT_NE(trace.Text().find("Wrong Hash_Size value passed."), std::string::npos);
  EXPECT_EQ(map.FindValue("K1"), nullptr);  // the table is made again, empty
  map.Set("K1", 3);
  EXPECT_EQ(*map.FindValue("k1"), 3);
}

}  // namespace
