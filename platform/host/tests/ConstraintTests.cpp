// The drawing's constraint store and its drawing-unique vertex IDs: queries, deletion and
// undo, the drawing file, and the IDs' life through save, open, undo and redo.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <algorithm>
#include <filesystem>
#include <map>
#include <random>
#include <set>
#include <nlohmann/json.hpp>

#include "ComError.h"
#include "DrawingJson.h"
#include "Files.h"
#include "HostBuilders.h"

using namespace host;
using host::testing::AddLine;
using host::testing::Coincide;
using host::testing::Constrain;
using host::testing::Snapshot;

namespace {

// Three lines: a and b meet at (10, 0), where they are bound coincident; c lies apart.
struct BoundLines {
  // Members are initialised in the order they are written, so the drawing has to stay ahead of the
  // lines added to it.
  std::shared_ptr<Drawing> d = Drawing::Create();
  GraphicPtr a = AddLine(d->Graphics(), {0, 0}, {10, 0});
  GraphicPtr b = AddLine(d->Graphics(), {10, 0}, {10, 10});
  // Made last, so it is the third graphic. Tests that edit the file's text reach the lines by this
  // order.
  GraphicPtr c = AddLine(d->Graphics(), {20, 0}, {30, 0});
  // Every end of a and b is handed out before anything is written.
  BoundLines() {
    // A vertex gets its ID when it is first asked for, so this loop settles the numbers of a and
    // b. Those of c stay open until a test asks.
    for (const auto& g : {a, b}) V(g, 0), V(g, 1);
    Coincide(*d, a, 1, b, 0);
  }
  // Asking may hand out a new ID, so a call that looks like a plain read can change what is later
  // written to a file.
  int32_t V(const GraphicPtr& g, int32_t i) const { return g->Vertices().ID(i); }
};

// The round trip goes through text in memory. The name is passed to the reader, whose error
// messages begin with it.
std::shared_ptr<Drawing> Reopened(const Drawing& d) { return ReadDrawing(WriteDrawing(d), "back.kcd"); }

// The same answers for the bound lines, in whichever drawing they now live.
void ExpectBoundAnswers(const Drawing& d, int32_t a, int32_t b, int32_t c, const BoundLines& ids) {
  const auto& s = d.Constraints();
  // The vertex IDs come from the fixture's own drawing, so a reopened drawing has to have kept
  // them to pass here.
  EXPECT_TRUE(s.Coincident(ids.V(ids.a, 1), ids.V(ids.b, 0)));
  EXPECT_FALSE(s.Coincident(ids.V(ids.a, 0), ids.V(ids.b, 1)));
  // More than 0 and not exactly 1, because the check is about being bound at all and not about how
  // many entries there are.
  EXPECT_GT(s.CountFor(a, kCoincidenceKind), 0);
  EXPECT_GT(s.CountFor(b, kCoincidenceKind), 0);
  EXPECT_EQ(s.CountFor(c, kCoincidenceKind), 0);
}

TEST(ConstraintStore, CoincidenceBindsTheTwoVerticesOnly) {
  BoundLines f;
  ExpectBoundAnswers(*f.d, f.a->ID(), f.b->ID(), f.c->ID(), f);
  EXPECT_FALSE(f.d->Constraints().Coincident(f.V(f.a, 1), f.V(f.c, 0)));
  EXPECT_EQ(f.d->Constraints().CountFor(f.a->ID(), 7), 0) << "no constraint of another kind";
}

TEST(ConstraintStore, ThreeLinesBoundPairwiseAtOnePointAreAllCoincident) {
  auto d = Drawing::Create();
  std::vector<GraphicPtr> lines;
  // The three lines leave the origin at 0, 2 and 4 radians, so their starts meet and their far
  // ends lie apart.
  for (double angle : {0.0, 2.0, 4.0})
    lines.push_back(AddLine(d->Graphics(), {0, 0}, {std::cos(angle), std::sin(angle)}));
  // a-b and b-c only: a and c are coincident through b.
  Coincide(*d, lines[0], 0, lines[1], 0);
  Coincide(*d, lines[1], 0, lines[2], 0);
  for (size_t i = 0; i < 3; ++i)
    for (size_t k = 0; k < 3; ++k) {
      // The loops ask the other six ordered pairs, so each pair is asked in both directions.
      if (i == k) continue;
      EXPECT_TRUE(d->Constraints().Coincident(lines[i]->Vertices().ID(0), lines[k]->Vertices().ID(0))) << i << k;
    }
  EXPECT_FALSE(d->Constraints().Coincident(lines[0]->Vertices().ID(1), lines[2]->Vertices().ID(1)));
}

TEST(ConstraintStore, RemovingTheMiddleLinkSplitsTheGroup) {
  auto d = Drawing::Create();
  auto a = AddLine(d->Graphics(), {0, 0}, {1, 0}), b = AddLine(d->Graphics(), {1, 0}, {2, 0}),
       c = AddLine(d->Graphics(), {2, 0}, {3, 0});
  // Coincide returns the ID of the new entry, which is what Remove takes below.
  int32_t ab = Coincide(*d, a, 1, b, 0);
  // b's start lies at (1, 0) and c's at (2, 0): a binding goes by vertex ID and does not need the
  // points to touch.
  Coincide(*d, b, 0, c, 0);
  const int32_t va = a->Vertices().ID(1), vc = c->Vertices().ID(0);
  ASSERT_TRUE(d->Constraints().Coincident(va, vc));
  EXPECT_TRUE(d->Constraints().Remove(ab));
  // a reached c through b alone, so dropping a-b has to undo this answer as well, while b-c below
  // stays.
  EXPECT_FALSE(d->Constraints().Coincident(va, vc));
  EXPECT_TRUE(d->Constraints().Coincident(b->Vertices().ID(0), vc));
  EXPECT_EQ(d->Constraints().CountFor(a->ID(), kCoincidenceKind), 0);
  // Removing an entry that is already gone answers false and does not raise.
  EXPECT_FALSE(d->Constraints().Remove(ab));
}

// A polyline whose 300 vertices are each bound to a short line's start: its count goes far
// past what a small slot holds, and stays exact on the way back down.
TEST(ConstraintStore, AGraphicBoundHundredsOfTimesCountsEveryBinding) {
  auto d = Drawing::Create();
  constexpr int kBound = 300;
  host::testing::PolylineBuilder b(d->Graphics());
  b.MoveTo(0, 0);
  // MoveTo makes vertex 0 and this loop makes 1 to 299, which gives the 300 vertices. Their y runs
  // 0, 1, 0, 1 so that the outline is not flat.
  for (int i = 1; i < kBound; ++i) b.LineTo(i, i % 2);
  GraphicPtr poly = b.Graphic();
  std::vector<GraphicPtr> lines;
  std::vector<int32_t> entries;
  for (int i = 0; i < kBound; ++i) {
    lines.push_back(AddLine(d->Graphics(), {double(i), double(i % 2)}, {double(i), 5}));
    // Vertex i is bound to line i, so entries[i] is the one binding that line has.
    entries.push_back(Coincide(*d, poly, i, lines.back(), 0));
  }
  const auto& s = d->Constraints();
  EXPECT_EQ(s.CountFor(poly->ID(), kCoincidenceKind), kBound);
  // The count is asked again of a reopened drawing, where the entries are read from the file and
  // not added one at a time.
  EXPECT_EQ(Reopened(*d)->Constraints().CountFor(poly->ID(), kCoincidenceKind), kBound);
  EXPECT_TRUE(s.Coincident(poly->Vertices().ID(7), lines[7]->Vertices().ID(0)));
  EXPECT_FALSE(s.Coincident(poly->Vertices().ID(7), lines[8]->Vertices().ID(0)));
  // Goes from the last entry to the first, so after entry i is removed exactly the entries 0 to i
  // - 1 are left and the count must be i.
  for (int i = kBound - 1; i >= 0; --i) {
    ASSERT_TRUE(d->Constraints().Remove(entries[static_cast<size_t>(i)]));
    ASSERT_EQ(s.CountFor(poly->ID(), kCoincidenceKind), i) << "after removing entry " << i;
    ASSERT_EQ(s.CountFor(lines[static_cast<size_t>(i)]->ID(), kCoincidenceKind), 0);
  }
  EXPECT_FALSE(s.Coincident(poly->Vertices().ID(7), lines[7]->Vertices().ID(0)));
}

// Lines whose vertices are handed out their IDs in the given order of (line, index) slots;
// `ids` lists them from the lowest.
struct LinesWithIds {
  std::shared_ptr<Drawing> d = Drawing::Create();
  std::vector<int32_t> ids;
  // With a null shuffle the IDs go out line by line. With a generator the same numbers land on the
  // vertices in mixed order, so that close IDs belong to unrelated lines.
  LinesWithIds(int lines, std::mt19937* shuffle) {
    std::vector<GraphicPtr> made;
    for (int i = 0; i < lines; ++i) made.push_back(AddLine(d->Graphics(), {double(i), 0}, {double(i), 1}));
    std::vector<std::pair<size_t, int32_t>> slots;
    // Each line gives two slots, one for its start and one for its end.
    for (size_t i = 0; i < made.size(); ++i) slots.insert(slots.end(), {{i, 0}, {i, 1}});
    if (shuffle) std::shuffle(slots.begin(), slots.end(), *shuffle);
    // This question is what hands out the ID, so the order of the slots decides which vertex gets
    // which number.
    for (auto [line, index] : slots) ids.push_back(made[line]->Vertices().ID(index));
    // Sorted so that ids[k] is the k-th lowest and a binary search can tell whether a number is in
    // use.
    std::sort(ids.begin(), ids.end());
  }
};

// Two vertices whose IDs lie a given step apart, bound; then a third, the same step on,
// bound to the second, so that the first reaches the group's root in two steps and is
// shortened to one of twice the step; then the first binding removed. Steps around what
// a vertex may keep beside itself, small or large, and beyond.
TEST(ConstraintStore, VerticesAnyStepApartInIdAnswerAlikeThroughJoinShorteningAndRemoval) {
  for (int32_t step : {1, -1, 2, 3, 4, -3, -4, 6, 7, 8, -6, -7, -8, 63, 64, -64, -65, 126, 127, 128, -127, -128,
                       -129, 300, -300}) {
    // A new drawing for each step, so that bindings of an earlier step cannot answer for this one.
    // The 1000 lines give 2000 IDs.
    LinesWithIds f(1000, nullptr);
    // With no gaps in the IDs, adding a step to one of them gives the ID of a real vertex as long
    // as it stays inside the run.
    ASSERT_EQ(f.ids.back() - f.ids.front() + 1, static_cast<int32_t>(f.ids.size())) << "IDs in one run";
    // Starts in the middle to leave room both ways. With step 300, b, c and c + step lie 300, 600
    // and 900 above a, which has 999 IDs above it.
    const int32_t a = f.ids[1000], b = a + step, c = b + step;
    auto& s = f.d->Constraints();
    const int32_t ab = s.AddCoincidence(a, b);
    EXPECT_TRUE(s.Coincident(a, b)) << step;
    EXPECT_TRUE(s.Coincident(b, a)) << step;
    EXPECT_FALSE(s.Coincident(a, c)) << step;
    // The vertex one step before a is in no binding, so a yes here would mean that a link is read
    // from the wrong place.
    EXPECT_FALSE(s.Coincident(a - step, b)) << step;
    s.AddCoincidence(b, c);
    for (int round = 0; round < 2; ++round) {  // the second reads the shortened link
      EXPECT_TRUE(s.Coincident(a, c)) << step;
      EXPECT_TRUE(s.Coincident(c, a)) << step;
      // One step past the end of the chain a, b, c, again a vertex that nothing binds.
      EXPECT_FALSE(s.Coincident(a, c + step)) << step;
    }
    // Takes away the link under the shortened path: a must come loose although the answer about a
    // and c was already worked out twice.
    ASSERT_TRUE(s.Remove(ab));
    EXPECT_FALSE(s.Coincident(a, c)) << step;
    EXPECT_FALSE(s.Coincident(a, b)) << step;
    EXPECT_TRUE(s.Coincident(b, c)) << step;
  }
}

// Whether live coincidences bind two vertices, found by a plain search over them.
bool BoundBySearch(const std::map<int32_t, std::pair<int32_t, int32_t>>& live, int32_t from, int32_t to) {
  // A vertex does not count as coincident with itself.
  if (from == to) return false;
  // Each binding goes in both ways round, so the search can follow it from either vertex.
  std::multimap<int32_t, int32_t> next;
  for (const auto& [entry, pair] : live) next.emplace(pair.first, pair.second), next.emplace(pair.second, pair.first);
  // Vertices already reached are not opened again, without which a ring of bindings would keep the
  // search going for good.
  std::set<int32_t> seen{from};
  std::vector<int32_t> open{from};
  while (!open.empty()) {
    const int32_t v = open.back();
    open.pop_back();
    for (auto [it, end] = next.equal_range(v); it != end; ++it) {
      if (it->second == to) return true;
      if (seen.insert(it->second).second) open.push_back(it->second);
    }
  }
  return false;
}

// Seeded rounds of bindings (far in ID, near and very near), removals and questions over
// vertices handed out their IDs in a shuffled order: every answer is the plain search's,
// also after save and open.
TEST(ConstraintStore, CoincidenceAnswersAgreeWithAPlainSearchThroughBindingsAndRemovals) {
  // A fixed seed lets a failure come back on the next run with the same standard library.
  std::mt19937 random(69);
  LinesWithIds f(300, &random);
  auto& s = f.d->Constraints();
  std::map<int32_t, std::pair<int32_t, int32_t>> live;  // entry -> its two vertices
  std::uniform_int_distribution<size_t> anyVertex(0, f.ids.size() - 1);
  std::uniform_int_distribution<int32_t> nearStep(-140, 140), smallStep(-9, 9);
  auto pick = [&] { return f.ids[anyVertex(random)]; };
  // Needs at least one live entry: with none, the distribution would get the range 0 to -1, which
  // it does not allow.
  auto anyLive = [&] {
    return std::next(live.begin(), std::uniform_int_distribution<long>(0, long(live.size()) - 1)(random));
  };
  std::vector<std::pair<int32_t, int32_t>> asked;
  for (int round = 0; round < 12; ++round) {
    for (int i = 0; i < 40; ++i) {
      const int32_t a = pick();
      // Rounds 0, 3, 6 and 9 bind vertices from anywhere, rounds 1, 4, 7 and 10 within 140 IDs of
      // each other, and rounds 2, 5, 8 and 11 within 9.
      const int32_t b = round % 3 == 0 ? pick() : a + (round % 3 == 1 ? nearStep : smallStep)(random);
      // A step of 0 would bind a vertex to itself, which the store refuses, and a step near either
      // end of the run can give an ID that no vertex has.
      if (b == a || !std::binary_search(f.ids.begin(), f.ids.end(), b)) continue;
      live[s.AddCoincidence(a, b)] = {a, b};
    }
    // Up to 40 bindings are tried in a round and up to 12 removed, so groups grow over the rounds
    // and are also split.
    for (int i = 0; i < 12 && !live.empty(); ++i) {
      auto it = anyLive();
      ASSERT_TRUE(s.Remove(it->first));
      live.erase(it);
    }
    // Questions from a bound vertex to any vertex, to a bound one and to its partner.
    ASSERT_FALSE(live.empty());
    for (int i = 0; i < 150; ++i) {
      const auto [a, partner] = anyLive()->second;
      // A partner is bound to a by a live entry, so at least 50 of the 150 questions in a round
      // have the answer yes.
      const int32_t b = i % 3 == 0 ? pick() : i % 3 == 1 ? anyLive()->second.second : partner;
      asked.emplace_back(a, b);
      ASSERT_EQ(s.Coincident(a, b), BoundBySearch(live, a, b)) << a << " " << b << " in round " << round;
    }
  }
  auto back = Reopened(*f.d);
  int bound = 0;
  for (auto [a, b] : asked) {
    // Compared with the bindings left at the end, not with the answers given in earlier rounds,
    // because the file holds the final state.
    ASSERT_EQ(back->Constraints().Coincident(a, b), BoundBySearch(live, a, b)) << a << " " << b << " reopened";
    bound += BoundBySearch(live, a, b);
  }
  // Without this the test could pass on pairs that are not bound and show nothing about groups.
  EXPECT_GT(bound, 100) << "the questions reach bound pairs";
}

TEST(ConstraintStore, BadArgumentsAddNothing) {
  BoundLines f;
  const int32_t before = f.d->Constraints().Count();
  EXPECT_THROW(f.d->Constraints().Add(3, {}), com::ComError);
  // One good ID beside a missing one is still refused as a whole; the count below shows that no
  // part of it was added.
  EXPECT_THROW(f.d->Constraints().Add(3, {f.a->ID(), 9999}), com::ComError);
  EXPECT_THROW(f.d->Constraints().AddCoincidence(f.V(f.a, 0), f.V(f.a, 0)), com::ComError);
  EXPECT_THROW(f.d->Constraints().AddCoincidence(f.V(f.a, 0), 9999), com::ComError);
  EXPECT_EQ(f.d->Constraints().Count(), before);
  // Questions about IDs that nothing holds answer false or 0, while adding with them raises.
  EXPECT_FALSE(f.d->Constraints().Coincident(0, 0));
  EXPECT_FALSE(f.d->Constraints().Coincident(9999, f.V(f.a, 1)));
  EXPECT_EQ(f.d->Constraints().CountFor(0, kCoincidenceKind), 0);
}

TEST(ConstraintStore, DeletionDropsEntriesAndUndoRedoBringsThemBack) {
  BoundLines f;
  const int32_t a = f.a->ID(), b = f.b->ID(), c = f.c->ID();
  // Names b and c but not a, so deleting a must leave it alone.
  const int32_t kept = Constrain(*f.d, 5, {f.b, f.c});
  auto r = f.d->StartUndoRecord("Delete");
  // The line joins the record before it is deleted, so that undo has a state to bring back.
  r->AddGraphic(f.a, UndoAction::Deleted);
  f.a->Delete();
  r->Close();
  EXPECT_EQ(f.d->Constraints().CountFor(a, kCoincidenceKind), 0);
  // The coincidence names vertices of both lines, so b loses it too although b itself is
  // untouched.
  EXPECT_EQ(f.d->Constraints().CountFor(b, kCoincidenceKind), 0);
  EXPECT_EQ(f.d->Constraints().CountFor(b, 5), 1) << "an entry that does not name the line stays";
  ASSERT_TRUE(f.d->Undo());
  ExpectBoundAnswers(*f.d, a, b, c, f);
  ASSERT_TRUE(f.d->Redo());
  EXPECT_EQ(f.d->Constraints().CountFor(b, kCoincidenceKind), 0);
  // A second undo after the redo, since the redo has to drop the entries in a way that can be
  // taken back again.
  ASSERT_TRUE(f.d->Undo());
  ExpectBoundAnswers(*f.d, a, b, c, f);
  EXPECT_EQ(f.d->Constraints().Count(), 2);
  // The entry still answers to the ID it was given before the delete, the undos and the redo.
  EXPECT_TRUE(f.d->Constraints().Remove(kept));
}

TEST(ConstraintStore, DuplicateOfABoundLineHasNone) {
  BoundLines f;
  // A binding names vertex IDs and the copy gets IDs of its own, so it starts unbound even though
  // the line it was made from is bound.
  auto copy = f.a->Duplicate();
  EXPECT_EQ(f.d->Constraints().CountFor(copy->ID(), kCoincidenceKind), 0);
  EXPECT_FALSE(f.d->Constraints().Coincident(copy->Vertices().ID(1), f.V(f.b, 0)));
  EXPECT_NE(copy->Vertices().ID(1), f.V(f.a, 1));
}

// ---------------------------------------------------------------- file

TEST(ConstraintFile, SaveAndOpenGiveTheSameAnswers) {
  BoundLines f;
  // A constraint between whole graphics beside the fixture's coincidence, so that both kinds of
  // entry go through the file.
  Constrain(*f.d, 9, {f.a, f.c});
  auto back = Reopened(*f.d);
  ExpectBoundAnswers(*back, f.a->ID(), f.b->ID(), f.c->ID(), f);
  EXPECT_EQ(back->Constraints().CountFor(f.c->ID(), 9), 1);
  EXPECT_EQ(back->Constraints().All(), f.d->Constraints().All());
  EXPECT_TRUE(back->OpenWarnings().empty());
  // Writing the reopened drawing gives the same text, so opening neither drops nor renumbers
  // anything the file shows.
  EXPECT_EQ(WriteDrawing(*back), WriteDrawing(*f.d));
}

TEST(ConstraintFile, SaveAndOpenThroughADiskFile) {
  BoundLines f;
  const auto path = std::filesystem::path(::testing::TempDir()) / "constraints-disk.kcd";
  f.d->Save(path);
  auto back = OpenDrawing(path);
  ExpectBoundAnswers(*back, f.a->ID(), f.b->ID(), f.c->ID(), f);
  std::filesystem::remove(path);
}

TEST(ConstraintFile, DrawingsWithoutConstraintsAreByteIdenticalAfterOpenAndSave) {
  // A drawing made here and every shipped example, none with constraints.
  auto d = Drawing::Create();
  AddLine(d->Graphics(), {0, 0}, {1, 1});
  host::testing::AddRectangle(d->Graphics(), 0, 0, 5, 5);
  const std::string made = WriteDrawing(*d);
  EXPECT_EQ(WriteDrawing(*ReadDrawing(made, "made.kcd")), made);
  // Both members are left out when there is nothing to say: no constraint was added and no vertex
  // was asked for its ID.
  EXPECT_EQ(made.find("constraints"), std::string::npos);
  EXPECT_EQ(made.find("nextVertexId"), std::string::npos);
  // The test needs this variable to find the examples and fails without it; it does not skip.
  const char* root = std::getenv("KCAM_SOURCE_DIR");
  ASSERT_NE(root, nullptr);
  int examples = 0;
  for (const auto& entry : std::filesystem::directory_iterator(std::filesystem::path(root) / "examples"))
    if (entry.path().extension() == ".kcd") {
      ++examples;
      const std::string text = files::ReadFile(entry.path());
      // Compared inside EXPECT_TRUE so that a mismatch prints the path and not two whole drawings.
      EXPECT_TRUE(WriteDrawing(*ReadDrawing(text, entry.path().string())) == text) << entry.path();
    }
  // An empty examples folder would otherwise pass without comparing anything.
  EXPECT_GT(examples, 0);
}

TEST(ConstraintFile, UndoRecordsLeaveSavedBytesAsBefore) {
  // Undo states reserve vertex IDs; a file shows only the IDs that were handed out.
  auto d = Drawing::Create();
  auto line = AddLine(d->Graphics(), {0, 0}, {1, 1});
  const std::string before = WriteDrawing(*d);
  auto r = d->StartUndoRecord("Touch");
  r->AddGraphic(line, UndoAction::Modified);
  r->Close();
  EXPECT_EQ(WriteDrawing(*d), before);
}

// A drawing text with one entry in its "constraints" member.
std::string WithMember(const std::string& member) {
  // The text holds three graphics, and IDs for the four vertices of a and b, which the rows given
  // by the tests can name.
  BoundLines f;
  auto doc = nlohmann::json::parse(WriteDrawing(*f.d));
  // Replaces the whole member, so the fixture's own coincidence is gone and the rows passed in are
  // the only constraints.
  doc["constraints"] = nlohmann::json::parse(member);
  return doc.dump(1);
}

TEST(ConstraintFile, MalformedMemberRaisesTheReadersErrorNamingThePlace) {
  // A coincidence row is an entry ID and two vertex IDs; a graphics row is an entry ID, a kind and
  // one or more graphic IDs. The last index in a place points at the bad value: [1, 2, 2] binds
  // vertex 2 to itself and is blamed at [0][2]. Entry IDs are shared by both lists, so a 4 in each
  // is blamed on the graphics row.
  struct Case {
    const char* member;
    const char* place;
  } cases[] = {
      {R"([1])", "constraints: expected an object"},
      {R"({"coincidences": 5})", "constraints.coincidences: expected a list"},
      {R"({"coincidences": [[1, 2]]})", "constraints.coincidences[0]: expected 3"},
      {R"({"coincidences": [[1, 2, -3]]})", "constraints.coincidences[0][2]"},
      {R"({"coincidences": [[1, 2, 2]]})", "constraints.coincidences[0][2]"},
      {R"({"coincidences": [[1, 2, 1.5]]})", "constraints.coincidences[0][2]"},
      {R"({"graphics": [[1, 2]]})", "constraints.graphics[0]: expected at least 3"},
      {R"({"graphics": [[1, "x", 1]]})", "constraints.graphics[0][1]"},
      {R"({"graphics": [[1, 2, 1, 1]]})", "constraints.graphics[0][3]"},
      {R"({"graphics": [[0, 2, 1]]})", "constraints.graphics[0][0]"},
      {R"({"coincidences": [[4, 1, 2]], "graphics": [[4, 2, 1]]})", "constraints.graphics[0][0]"},
  };
  for (const auto& c : cases) {
    try {
      ReadDrawing(WithMember(c.member), "bad.kcd");
      // Records the failure without leaving the loop, so the remaining cases still run.
      ADD_FAILURE() << c.member << " was read";
    } catch (const com::ComError& e) {
      EXPECT_NE(e.Description().find(std::string("bad.kcd: ") + c.place), std::string::npos)
          << c.member << ": " << e.Description();
    }
  }
}

TEST(ConstraintFile, EntryNamingMissingGraphicOrVertexIsDroppedWithOneWarning) {
  auto d = ReadDrawing(WithMember(R"({"coincidences": [[3, 1, 888]],
                                      "graphics": [[1, 2, 1, 77], [2, 3, 1, 2]]})"),
                       "gone.kcd");
  // Two rows are dropped, for vertex 888 and graphic 77, and one warning names both.
  ASSERT_EQ(d->OpenWarnings().size(), 1u);
  EXPECT_NE(d->OpenWarnings()[0].find("constraints.graphics[0]"), std::string::npos) << d->OpenWarnings()[0];
  EXPECT_NE(d->OpenWarnings()[0].find("constraints.coincidences[0]"), std::string::npos) << d->OpenWarnings()[0];
  EXPECT_EQ(d->Constraints().Count(), 1);
  // The row [2, 3, 1, 2] is kept: entry 2 of kind 3 on graphics 1 and 2, asked here for graphic 2.
  EXPECT_EQ(d->Constraints().CountFor(2, 3), 1);
}

// A vertex ID near the top of the range, as another program may write, beside the small
// IDs of the others: the coincidence through it answers, also in a group that a later
// binding grows and a removal splits.
TEST(ConstraintFile, AVertexIdFarBeyondTheOthersAnswersAfterOpen) {
  BoundLines f;
  // 2,000,000,000 still fits a signed 32-bit integer, whose largest value is 2,147,483,647.
  const int32_t moved = f.V(f.a, 1), far = 2'000'000'000;
  auto doc = nlohmann::json::parse(WriteDrawing(*f.d));
  int rewritten = 0;
  // The ID is the fifth value of a vertex row. Rows of vertices that were not handed one are
  // shorter, hence the size test.
  for (auto& g : doc["graphics"])
    for (auto& v : g["verts"])
      if (v.size() > 4 && v[4] == moved) v[4] = far, ++rewritten;
  // Starts at index 1 because index 0 is the entry's own ID, which may happen to be the same
  // number.
  for (auto& c : doc["constraints"]["coincidences"])
    for (size_t i = 1; i < c.size(); ++i)
      if (c[i] == moved) c[i] = far, ++rewritten;
  // Once in a's vertex row and once in the coincidence. If one were missed, the entry would name a
  // vertex that is not there.
  ASSERT_EQ(rewritten, 2);
  auto d = ReadDrawing(doc.dump(1), "far.kcd");
  auto& s = d->Constraints();
  const int32_t b0 = f.V(f.b, 0);
  EXPECT_TRUE(s.Coincident(far, b0));
  EXPECT_TRUE(s.Coincident(b0, far));
  EXPECT_FALSE(s.Coincident(far, f.V(f.a, 0)));
  const int32_t first = s.All().front().id;
  // The file has no ID for this vertex, so the question hands out a new one in the reopened
  // drawing.
  const int32_t c0 = d->GraphicByID(f.c->ID())->Vertices().ID(0);
  s.AddCoincidence(c0, far);
  EXPECT_TRUE(s.Coincident(c0, b0));
  // Takes out the binding that came from the file. The one added above still holds c0 and far
  // together, and b0 comes loose from both.
  ASSERT_TRUE(s.Remove(first));
  EXPECT_TRUE(s.Coincident(c0, far));
  EXPECT_FALSE(s.Coincident(c0, b0));
  EXPECT_FALSE(s.Coincident(far, b0));
}

// ---------------------------------------------------------------- vertex IDs

TEST(VertexIds, FirstVerticesOfTwoNewLinesDiffer) {
  auto d = Drawing::Create();
  auto a = AddLine(d->Graphics(), {0, 0}, {1, 0}), b = AddLine(d->Graphics(), {0, 1}, {1, 1});
  std::set<int32_t> ids{a->Vertices().ID(0), a->Vertices().ID(1), b->Vertices().ID(0), b->Vertices().ID(1)};
  EXPECT_EQ(ids.size(), 4u);
  EXPECT_EQ(a->Vertices().ID(0), a->Vertices().Item(0)->ID());
  EXPECT_EQ(a->Vertices().Item(1)->Get("ID").ToI4(), a->Vertices().ID(1)) << "Vertex.ID by name";
}

TEST(VertexIds, SurviveSaveAndOpen) {
  BoundLines f;
  // Asked before the drawing is written, since the file carries just the IDs that were handed out.
  const int32_t c1 = f.V(f.c, 1);
  auto back = Reopened(*f.d);
  auto c = back->GraphicByID(f.c->ID());
  EXPECT_EQ(c->Vertices().ID(1), c1);
  // A vertex made after opening gets an ID no vertex of the file had.
  auto fresh = AddLine(back->Graphics(), {5, 5}, {6, 6});
  // Greater than the IDs the file held, not merely different, so numbering goes on from where the
  // saved drawing stopped.
  EXPECT_GT(fresh->Vertices().ID(0), std::max({f.V(f.a, 0), f.V(f.a, 1), f.V(f.b, 0), f.V(f.b, 1), c1}));
}

TEST(VertexIds, SurviveUndoAndRedoOfARemovalAndAreNeverGivenAgain) {
  auto d = Drawing::Create();
  auto poly = host::testing::PolylineBuilder(d->Graphics()).MoveTo(0, 0).LineTo(1, 0).LineTo(2, 0).Graphic();
  const int32_t first = poly->Vertices().ID(0), middle = poly->Vertices().ID(1), last = poly->Vertices().ID(2);
  auto r = d->StartUndoRecord("Remove");
  r->AddGraphic(poly, UndoAction::Modified);
  poly->Vertices().Remove(1);
  r->Close();
  // Removing index 1 moves the last vertex down to that index, and its ID moves with it.
  EXPECT_EQ(poly->Vertices().ID(1), last);
  ASSERT_TRUE(d->Undo());
  // Looked up by ID and not read through poly, so the test does not depend on undo keeping the
  // same object.
  auto back = d->GraphicByID(poly->ID());
  EXPECT_EQ(back->Vertices().ID(0), first);
  EXPECT_EQ(back->Vertices().ID(1), middle);
  EXPECT_EQ(back->Vertices().ID(2), last);
  ASSERT_TRUE(d->Redo());
  back = d->GraphicByID(poly->ID());
  ASSERT_EQ(back->Vertices().Count(), 2);
  EXPECT_EQ(back->Vertices().ID(1), last);
  // The new vertex takes index 2, while the removed one's ID stays reserved because undo can still
  // bring that vertex back.
  back->Vertices().Add(3, 0, 0);
  EXPECT_NE(back->Vertices().ID(2), middle) << "a removed vertex's ID is not given again";
}

TEST(VertexIds, AskedAfterTheRecordClosedStillSurviveUndoAndRedo) {
  auto d = Drawing::Create();
  auto line = AddLine(d->Graphics(), {0, 0}, {1, 0});
  auto r = d->StartUndoRecord("Move");
  r->AddGraphic(line, UndoAction::Modified);
  line->Move(0, 1, 0);
  r->Close();
  // The first question comes after the record has closed, so the states it stored must already
  // agree on the number this vertex is going to get.
  const int32_t id = line->Vertices().ID(1);
  ASSERT_TRUE(d->Undo());
  EXPECT_EQ(d->GraphicByID(line->ID())->Vertices().ID(1), id);
  ASSERT_TRUE(d->Redo());
  EXPECT_EQ(d->GraphicByID(line->ID())->Vertices().ID(1), id);
}

TEST(VertexIds, OldFileGivesFreshUniqueIds) {
  // A file written before vertex IDs: rows of four, no counter.
  auto d = Drawing::Create();
  auto a = AddLine(d->Graphics(), {0, 0}, {1, 0});
  auto b = AddLine(d->Graphics(), {0, 1}, {1, 1});
  // No vertex has been asked for its ID yet, so the text has neither IDs nor a counter and can
  // stand for an old file.
  const std::string old = WriteDrawing(*d);
  ASSERT_EQ(old.find("nextVertexId"), std::string::npos);
  auto back = ReadDrawing(old, "old.kcd");
  std::set<int32_t> ids;
  for (const auto& g : back->Graphics().Live())
    for (int32_t i = 0; i < g->Vertices().Count(); ++i) ids.insert(g->Vertices().ID(i));
  EXPECT_EQ(ids.size(), 4u);
  // 0 is not handed out as a vertex ID.
  EXPECT_EQ(ids.count(0), 0u);
}

TEST(VertexIds, DuplicatedIdInAFileIsTheReadersError) {
  BoundLines f;
  f.V(f.c, 0);
  auto doc = nlohmann::json::parse(WriteDrawing(*f.d));
  auto& graphics = doc["graphics"];
  // Writing to index 4 works whether or not c's end has an ID yet, since the JSON library
  // lengthens an array when a higher index is assigned.
  graphics[2]["verts"][1][4] = graphics[0]["verts"][1][4];  // c's end takes a's end's ID
  try {
    ReadDrawing(doc.dump(), "twice.kcd");
    FAIL() << "read";
  } catch (const com::ComError& e) {
    // The error names the second holder of the ID, in graphics[2], and not the first one read.
    EXPECT_NE(e.Description().find("twice.kcd: graphics[2].verts[1][4]"), std::string::npos) << e.Description();
  }
  graphics[2]["verts"][1][4] = -3;
  EXPECT_THROW(ReadDrawing(doc.dump(), "negative.kcd"), com::ComError);
}

TEST(VertexIds, GraphicMadeOutsideADrawingGetsDrawingIdsWhenItJoins) {
  BoundLines f;
  // Has no drawing to number its vertices, so it counts by itself.
  auto outside = std::make_shared<Graphic>(nullptr, 0, "GRAPHIC", 0);
  outside->Vertices().Add(0, 0, 0);
  outside->Vertices().Add(1, 0, 0);
  // A vertex of the drawing may hold the same number, so such IDs cannot be kept once the graphic
  // joins.
  EXPECT_EQ(outside->Vertices().ID(0), 1) << "its own IDs, from 1";
  auto r = f.d->StartUndoRecord("Replace");
  f.d->ReplaceGraphic(r, f.c, outside);
  r->Close();
  // Asked after the replacement: six different numbers mean that the two newcomers clash with none
  // of the four bound lines' ends.
  std::set<int32_t> ids{outside->Vertices().ID(0), outside->Vertices().ID(1), f.V(f.a, 0), f.V(f.a, 1),
                        f.V(f.b, 0), f.V(f.b, 1)};
  EXPECT_EQ(ids.size(), 6u);
}

TEST(VertexIds, SetIdGivesBackOnlyAnIdTheGraphicHeldWhenTheRecordBegan) {
  BoundLines f;
  // Read before the vertices are cleared, because afterwards a no longer has them to ask.
  const int32_t a0 = f.V(f.a, 0), a1 = f.V(f.a, 1), b0 = f.V(f.b, 0);
  EXPECT_THROW(f.a->Vertices().SetID(0, a0), com::ComError) << "no open record";
  auto r = f.d->StartUndoRecord("Rebuild");
  // Must come before Clear: the record notes the graphic as it stands now, and SetID accepts only
  // the IDs held at that point.
  r->AddGraphic(f.a, UndoAction::Modified);
  f.a->Vertices().Clear();
  f.a->Vertices().Add(0, 0, 0, false);
  f.a->Vertices().Add(5, 0, 0);
  f.a->Vertices().Add(10, 0, 0);
  // The line is rebuilt with one vertex more: its old start's ID goes to index 0 and its old end's
  // ID to index 2, leaving the new middle vertex at (5, 0) with a new one.
  f.a->Vertices().SetID(0, a0);
  f.a->Vertices().SetID(2, a1);
  EXPECT_THROW(f.a->Vertices().SetID(1, b0), com::ComError) << "another graphic's ID";
  EXPECT_THROW(f.a->Vertices().SetID(1, a0), com::ComError) << "held by vertex 0 now";
  // A number that this graphic did not hold when the record began is refused like the other two.
  EXPECT_THROW(f.a->Vertices().SetID(1, 424242), com::ComError);
  r->Close();
  EXPECT_EQ(f.a->Vertices().ID(0), a0);
  EXPECT_EQ(f.a->Vertices().ID(2), a1);
  EXPECT_TRUE(f.d->Constraints().Coincident(a1, b0)) << "the coincidence follows the kept ID";
  // The drawing finds the graphic by the ID given back, although the vertex that carries it was
  // made anew.
  EXPECT_EQ(f.d->VertexOwner(a1), f.a);
  auto back = Reopened(*f.d);
  EXPECT_EQ(back->GraphicByID(f.a->ID())->Vertices().ID(2), a1);
}

}  // namespace
