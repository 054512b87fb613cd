// Tie records kept in the drawing file and in undo records; what tie servers change
// joins the open undo record; work at the close of a record.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "ComError.h"
#include "Drawing.h"
#include "HostBuilders.h"
#include "RecordingTieServer.h"

using namespace host;
using com::Variant;
using host::testing::RecordingTieServer;
using host::testing::Snapshot;

namespace {

constexpr const char* kServer = "Test.RecordTie";

// Covers the boolean, double, double array and 16-bit and 32-bit integer types. A new record is
// built on each call, so a test can compare a reopened record with one that has not been through a
// file. The order of declaration matters, as a test expects ContourExist to come back first.
std::shared_ptr<TieRecord> BlockSetRecord() {
  auto r = std::make_shared<TieRecord>("NcBlockSetTieData");
  r->Declare("ContourExist", TieRecord::FieldType::Bool, Variant(true));
  r->Declare("xc", TieRecord::FieldType::R8, Variant(1.5));
  r->Declare("yc", TieRecord::FieldType::R8, Variant(-2.0));
  r->Declare("zc", TieRecord::FieldType::R8, Variant(0.0));
  r->Declare("xyLen", TieRecord::FieldType::R8, Variant(14.9273));
  // 0.1 has no exact binary form and 1e-300 is tiny, so a writer that rounded to a few decimals
  // would return different numbers.
  r->Declare("xy", TieRecord::FieldType::R8Array,
             Variant(std::vector<Variant>{Variant(0.1), Variant(-3.25), Variant(1e-300), Variant(7.0)}));
  r->Declare("Kind", TieRecord::FieldType::I2, Variant(int16_t{-7}));
  r->Declare("Count", TieRecord::FieldType::I4, Variant(int32_t{123456}));
  return r;
}

// Nine double fields whose values grow by a third from 0.125. The step is added before use, so
// xBeg holds about 0.4583 and LEnd about 3.125. Thirds are not exact in binary, which makes the
// round trip depend on full precision.
std::shared_ptr<TieRecord> SideRecord() {
  auto r = std::make_shared<TieRecord>("NcBlockSetTieData");
  const char* names[] = {"xBeg", "yBeg", "xMid", "yMid", "xEnd", "yEnd", "LBeg", "LMid", "LEnd"};
  double v = 0.125;
  for (const char* n : names) r->Declare(n, TieRecord::FieldType::R8, Variant(v += 1.0 / 3));
  return r;
}

// The cast shares the record and does not copy it, so the variant refers to the caller's own
// object until the tie takes its copy.
Variant AsData(const std::shared_ptr<TieRecord>& r) { return Variant(std::static_pointer_cast<com::Object>(r)); }

// Provides three graphics that start without ties. The tests tie them as needed, and c_ serves as
// a graphic outside the a_ and b_ pair that a server can change as well.
class TieRecords : public ::testing::Test {
 protected:
  void SetUp() override {
    d_ = Drawing::Create();
    a_ = host::testing::AddRectangle(d_->Graphics(), 0, 0, 4, 2);
    b_ = host::testing::AddCircle(d_->Graphics(), 9, 9, 1);
    c_ = host::testing::AddLine(d_->Graphics(), {0, 5}, {5, 5});
  }
  // Writes the drawing to text, reads that into a second drawing and takes the record of the first
  // tie between s and o. The look-up relies on graphic IDs surviving the file. A missing set is
  // reported and gives null, so callers assert on the result before they use it.
  std::shared_ptr<TieRecord> ReopenedRecord(const Drawing& d, int32_t s, int32_t o) {
    auto back = ReadDrawing(WriteDrawing(d), "saved.kcd");
    auto set = back->TieSets().Item(s, o);
    EXPECT_TRUE(set);
    return set ? RecordOfTieData(set->Item(0)->Data()) : nullptr;
  }
  RecordingTieServer server_{kServer};
  std::shared_ptr<Drawing> d_;
  GraphicPtr a_, b_, c_;
};

TEST_F(TieRecords, ABlockSetRecordIsSavedAndReopenedWithEveryFieldOrderAndType) {
  auto set = d_->TieSets().Ensure(a_->ID(), b_->ID(), "CAMContoursTie.clsCAMBSetTie");
  set->Add("NcBlockSet", 1.0, AsData(BlockSetRecord()));
  // As the server writes it back: an array whose element 0 is the record.
  auto reverse = d_->TieSets().Ensure(b_->ID(), a_->ID(), "CAMContoursTie.clsCAMBSetTie");
  reverse->Add("NcBlockSet", 1.0, Variant(std::vector<Variant>{AsData(BlockSetRecord())}));
  auto back = ReopenedRecord(*d_, a_->ID(), b_->ID());
  ASSERT_TRUE(back);
  // Compares the contents through the pointers, since the reopened record is a different object.
  EXPECT_TRUE(*back == *BlockSetRecord());
  EXPECT_EQ(back->Value("xy").ArrayRef().size(), 4u);
  // The type is checked by itself, because -7 would also fit a 32-bit integer or a double.
  EXPECT_EQ(back->Value("Kind").Type(), com::VarType::I2);
  EXPECT_EQ(back->Fields().front().name, "ContourExist");
  // The reverse tie was stored as an array, yet the same helper gets the record out of it, so both
  // stored forms must give equal contents.
  auto backReverse = ReopenedRecord(*d_, b_->ID(), a_->ID());
  ASSERT_TRUE(backReverse);
  EXPECT_TRUE(*backReverse == *BlockSetRecord());
  // Read by name as servers read it.
  EXPECT_DOUBLE_EQ(back->Get("xyLen").ToDouble(), 14.9273);
  EXPECT_TRUE(back->Get("ContourExist").ToBool());
  // The file text reads back to the same text.
  const std::string text = WriteDrawing(*d_);
  EXPECT_EQ(WriteDrawing(*ReadDrawing(text, "saved.kcd")), text);
}

TEST_F(TieRecords, ASideRecordAndNonFiniteFieldsComeBackExactly) {
  auto side = SideRecord();
  // Neither this value nor the infinity below is an ordinary decimal number, so the file format
  // needs its own way to carry them.
  side->Set("LMid", Variant(std::numeric_limits<double>::quiet_NaN()));
  side->Set("LEnd", Variant(-std::numeric_limits<double>::infinity()));
  d_->TieSets().Ensure(a_->ID(), b_->ID(), "CAMContoursTie.clsSideTie")->Add("SideTie", 1.0, AsData(side));
  auto back = ReopenedRecord(*d_, a_->ID(), b_->ID());
  ASSERT_TRUE(back);
  // NaN does not equal itself under plain double comparison, so this holds just because the
  // record's comparison matches one NaN with another.
  EXPECT_TRUE(*back == *side);
  EXPECT_TRUE(std::isnan(back->Value("LMid").ToDouble()));
}

TEST_F(TieRecords, OnlyRecordsAreAcceptedAsObjectsAndTheTieKeepsItsOwnCopy) {
  auto set = d_->TieSets().Ensure(a_->ID(), b_->ID(), kServer);
  // A plain object is no tie record. The refusal must come before the tie enters the set, which
  // the count of 0 confirms.
  EXPECT_THROW(set->Add("x", 1.0, Variant(std::make_shared<com::Object>())), com::ComError);
  EXPECT_EQ(set->Count(), 0);
  auto record = BlockSetRecord();
  auto tie = set->Add("x", 1.0, AsData(record));
  EXPECT_THROW(tie->SetData(Variant(std::make_shared<com::Object>())), com::ComError);
  ASSERT_TRUE(RecordOfTieData(tie->Data()));
  // The caller's record stays its own: a later write to it does not reach the tie.
  record->Put("xc", Variant(99.0));
  EXPECT_DOUBLE_EQ(RecordOfTieData(tie->Data())->Value("xc").ToDouble(), 1.5);
  // Setting the data again takes the record as it is now, so the tie goes from 1.5 to 99.
  tie->SetData(AsData(record));
  EXPECT_DOUBLE_EQ(RecordOfTieData(tie->Data())->Value("xc").ToDouble(), 99.0);
  // A field keeps its type; a value that fits none is refused.
  record->Put("Kind", Variant(3.0));
  // The double 3.0 was converted to the declared 16-bit type; the write did not turn the field
  // into a double.
  EXPECT_EQ(record->Value("Kind").Type(), com::VarType::I2);
  // A new field would take its type from the value, and text has no field type to map to. The name
  // must not remain behind as an empty field.
  EXPECT_THROW(record->Put("New", Variant("text")), com::ComError);
  EXPECT_FALSE(record->Has("New"));
  // A text that is no number is refused for a number field with the conversion's cause, and
  // the field keeps its value.
  try {
    record->Put("Kind", Variant("many"));
    ADD_FAILURE() << "a text that is no number was taken";
  } catch (const com::ComError& e) {
    EXPECT_NE(e.Description().find("does not fit a tie record field of type"), std::string::npos);
    EXPECT_NE(e.Description().find("\"many\""), std::string::npos) << e.Description();
  }
  // Still the 3 from the earlier write, so the failed conversion did not touch the field.
  EXPECT_EQ(record->Value("Kind"), Variant(int16_t{3}));
  // Plain tie data is written as before.
  tie->SetData(Variant(int32_t{0}));
  EXPECT_EQ(tie->Data(), Variant(int32_t{0}));
}

// A record value in a file that is malformed is refused with the place named.
struct BadRecord {
  const char* name;
  // The text to look for in the written drawing; its first occurrence is replaced with the next
  // field's text.
  const char* from;
  const char* to;
  // A part of the expected error text, which ties the refusal to this particular fault and not to
  // some other one.
  const char* message;
};

void PrintTo(const BadRecord& c, std::ostream* os) { *os << c.name; }

class BadRecordFile : public TieRecords, public ::testing::WithParamInterface<BadRecord> {};

TEST_P(BadRecordFile, IsRefusedNamingThePlace) {
  d_->TieSets().Ensure(a_->ID(), b_->ID(), kServer)->Add("x", 1.0, AsData(BlockSetRecord()));
  std::string text = WriteDrawing(*d_);
  const auto& c = GetParam();
  // The search text must match the writer's spacing and quoting exactly. The assertion below stops
  // the test if the format changes, as otherwise an unaltered file would be read.
  size_t at = text.find(c.from);
  ASSERT_NE(at, std::string::npos) << text;
  text.replace(at, std::string(c.from).size(), c.to);
  try {
    ReadDrawing(text, "bad.kcd");
    FAIL() << "accepted";
  } catch (const com::ComError& e) {
    // The error must carry the file name passed to the reader as well as the cause.
    EXPECT_NE(std::string(e.what()).find("bad.kcd"), std::string::npos) << e.what();
    EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
  }
}

// Each case damages one spot. I2OutOfRange turns -7 into 40000, above the 16-bit limit of 32767.
// TwiceTheSameField renames yc to xc, so that the record holds two fields called xc.
INSTANTIATE_TEST_SUITE_P(
    Cases, BadRecordFile,
    ::testing::Values(BadRecord{"UnknownType", "\"t\": \"r8array\"", "\"t\": \"r4\"", "unknown record field type"},
                      BadRecord{"Nested", "\"t\": \"r8array\"", "\"t\": \"record\"", "unknown record field type"},
                      BadRecord{"NameNoText", "\"name\": \"NcBlockSetTieData\"", "\"name\": 12", "name"},
                      BadRecord{"FieldNameNoText", "\"n\": \"xc\"", "\"n\": [1]", "fields"},
                      BadRecord{"I2OutOfRange", "\"v\": -7", "\"v\": 40000", "16-bit"},
                      BadRecord{"TwiceTheSameField", "\"n\": \"yc\"", "\"n\": \"xc\"", "twice"}),
    [](const auto& info) { return std::string(info.param.name); });

// The groundwork's server rewrites one graphic, adds a child to a second and writes a
// record into a tie, inside the tie queue of a contour moved in record "Move".
TEST_F(TieRecords, WhatTheTieQueueChangesJoinsTheOpenRecord) {
  d_->TieSets().Add(kServer, a_, b_);
  // Makes sure the set holds a tie, because the server action writes to Item(0).
  d_->TieSets().Ensure(a_->ID(), b_->ID(), kServer)->Add("x", 1.0, Variant(int32_t{0}));
  server_.SetAction([&](const RecordingTieServer::Call& call, const std::shared_ptr<Drawing>& d) {
    if (call.method != "UpdateTie") return;
    // The test enters just a_ in the record. The changes from here to the end of the action touch
    // b_, a child of c_, existing tie data and a new tie set, and undo has to cover them all.
    b_->Vertices().SetPoint(0, {20, 20, 0});
    b_->SetProperty("Moved", true);
    auto child = host::testing::AddLine(c_->Graphics(), {1, 1}, {2, 2});
    child->SetName("Added");
    auto record = BlockSetRecord();
    // Reads a_ while the update runs. Its first x went from 0 to 5, so the record written here
    // holds 5, the value expected after reopening.
    record->Put("xc", Variant(a_->Vertices().Point(0).x));
    d->TieSets().Item(a_->ID(), b_->ID())->Item(0)->SetData(AsData(record));
    d->TieSets().Ensure(b_->ID(), c_->ID(), kServer)->Add("y", 1.0, Variant(int32_t{1}));
  });
  const std::string before = Snapshot(*d_);
  auto r = d_->StartUndoRecord("Move");
  // Entered before the move, so that the record can keep the state from before the edit.
  r->AddGraphic(a_, UndoAction::Modified);
  a_->Move(5, 0, 0);
  r->Close();
  EXPECT_EQ(server_.Count("UpdateTie"), 1);
  EXPECT_TRUE(d_->LastTieError().empty()) << d_->LastTieError();
  const std::string after = Snapshot(*d_);
  // Without a real difference, the undo and redo comparisons below would pass without proving
  // anything.
  ASSERT_NE(before, after);
  EXPECT_EQ(d_->UndoName(), "Move");
  server_.ClearCalls();
  ASSERT_TRUE(d_->Undo());
  EXPECT_EQ(Snapshot(*d_), before);
  // The set was created by the server during the update, so undo must remove it and not merely
  // empty it.
  EXPECT_EQ(d_->TieSets().Item(b_->ID(), c_->ID()), nullptr);
  ASSERT_TRUE(d_->Redo());
  EXPECT_EQ(Snapshot(*d_), after);
  // Redo puts back the server's changes from the record; a second run of the action would show up
  // as a call.
  EXPECT_TRUE(server_.Calls().empty());
  // The reopened record is the one the server wrote.
  auto back = ReopenedRecord(*d_, a_->ID(), b_->ID());
  ASSERT_TRUE(back);
  EXPECT_DOUBLE_EQ(back->Value("xc").ToDouble(), 5.0);
}

TEST_F(TieRecords, WhatDeleteTieChangesJoinsTheOpenRecord) {
  d_->TieSets().Add(kServer, a_, b_);
  // Added before the snapshot, so the layer belongs to the state that undo must return to.
  d_->Layers().Add("Hidden");
  server_.SetAction([&](const RecordingTieServer::Call& call, const std::shared_ptr<Drawing>&) {
    if (call.method != "DeleteTie") return;
    c_->SetLayer("Hidden");
    // The action runs for both DeleteTie calls, so the removal happens twice and undo must bring
    // back both vertices.
    c_->Vertices().Remove(0);
  });
  const std::string before = Snapshot(*d_);
  auto r = d_->StartUndoRecord("Delete");
  r->AddGraphic(a_, UndoAction::Deleted);
  a_->Delete();
  r->Close();
  // One call for the pair a_, b_ and one for the reverse pair.
  EXPECT_EQ(server_.Count("DeleteTie"), 2);
  EXPECT_EQ(c_->Layer(), "Hidden");
  ASSERT_TRUE(d_->Undo());
  EXPECT_EQ(Snapshot(*d_), before);
}

TEST_F(TieRecords, WithoutAnOpenRecordTheCascadeRecordsNothing) {
  d_->TieSets().Add(kServer, a_, b_);
  server_.SetAction([&](const RecordingTieServer::Call& call, const std::shared_ptr<Drawing>&) {
    if (call.method == "UpdateTie") b_->SetProperty("Moved", true);
  });
  // No record is open here. The server's change to b_ still takes effect, but it must not open a
  // record of its own.
  a_->Move(1, 0, 0);
  EXPECT_TRUE(b_->Properties().Get("Moved").ToBool());
  EXPECT_FALSE(d_->CanUndo());
}

TEST_F(TieRecords, AtRecordCloseRunsOncePerKeyAtTheOutermostCloseAndIsUndoneWithIt) {
  const std::string before = Snapshot(*d_);
  int runs = 0;
  auto action = [&] {
    ++runs;
    // Its change joins the record: the host enters the graphic, not the caller.
    b_->SetProperty("AtClose", int32_t{runs});
  };
  auto r = d_->StartUndoRecord("Edit");
  r->AddGraphic(a_, UndoAction::Modified);
  a_->Move(1, 0, 0);
  d_->AtRecordClose("op", action);
  auto inner = d_->StartUndoRecord("Inner");
  // The same key is registered in the outer and in the nested record, and the two registrations
  // must lead to a single run.
  d_->AtRecordClose("op", action);
  inner->Close();
  // Closing the nested record leaves the work waiting, since the outer record is still open.
  EXPECT_EQ(runs, 0);
  r->Close();
  EXPECT_EQ(runs, 1);
  // The value is the run count at the time of the write, so 1 also shows that the property was set
  // by the first run.
  EXPECT_EQ(b_->Properties().Get("AtClose"), Variant(int32_t{1}));
  const std::string after = Snapshot(*d_);
  ASSERT_TRUE(d_->Undo());
  EXPECT_EQ(Snapshot(*d_), before);
  ASSERT_TRUE(d_->Redo());
  EXPECT_EQ(Snapshot(*d_), after);
}

TEST_F(TieRecords, AtRecordCloseIsDroppedByRevertAndDiscardAndRunsAtOnceWithoutARecord) {
  int runs = 0;
  auto action = [&] { ++runs; };
  // Covers both ways of abandoning a record, with a new record and a new registration in each
  // pass.
  for (bool revert : {true, false}) {
    auto r = d_->StartUndoRecord("Edit");
    d_->AtRecordClose("op", action);
    if (revert)
      r->Revert();
    else
      r->Discard();
  }
  EXPECT_EQ(runs, 0);
  // A nested record that is reverted drops only its own actions.
  auto outer = d_->StartUndoRecord("Outer");
  d_->AtRecordClose("outer", action);
  auto inner = d_->StartUndoRecord("Inner");
  d_->AtRecordClose("inner", action);
  inner->Revert();
  outer->Close();
  // Both keys share one counter, so 1 means the outer action ran and the reverted inner one did
  // not; 2 would mean that both had run.
  EXPECT_EQ(runs, 1);
  d_->AtRecordClose("op", action);
  // With no record left to wait for, the action runs inside the call itself and the count goes
  // from 1 to 2.
  EXPECT_EQ(runs, 2);
}

}  // namespace
