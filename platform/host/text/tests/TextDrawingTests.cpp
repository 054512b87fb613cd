/*
 * Runs "TEXT" graphics through a whole drawing and compares the letters' vertices with known
 * positions: shown as children, exploded, saved and reopened, undone, turned, and given unusable
 * values. The geometry registration is shared by the process, so the fixture makes it before each
 * test and takes it away afterwards; the last test runs without it. The usual height 14.93 scales
 * font units by 14.93 / 1493 = 0.01, so an expected 2.01 stands for 201 font units.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "Drawing.h"
#include "HostBuilders.h"
#include "HostText.h"

namespace hosttext {
namespace {

using host::GraphicPtr;

class TextDrawing : public ::testing::Test {
 protected:
  void SetUp() override {
    Register();
    d_ = host::Drawing::Create();
  }
  void TearDown() override { Unregister(); }

  // A text at the origin, with its letters laid out for the given mode before it is returned.
  GraphicPtr AddText(const std::string& text, int32_t mode) {
    auto g = host::testing::AddText(d_->Graphics(), text, 0, 0, 14.93);
    g->SetProperty("TextMode", mode);
    g->Update();
    return g;
  }

  std::shared_ptr<host::Drawing> d_;
};

// The first vertex of each child, and the kinds and pen flags it was built with.
void ExpectLettersStartAt(const host::Graphic& parent, const std::vector<double>& xs) {
  // A failed ASSERT leaves only this helper; the calling test goes on.
  ASSERT_EQ(parent.Graphics().Count(), static_cast<int32_t>(xs.size()));
  for (size_t i = 0; i < xs.size(); ++i) {
    auto child = parent.Graphics().Item(static_cast<int32_t>(i));
    EXPECT_EQ(child->KindCode(), kLetterKind);
    const auto& v = child->Vertices().Data();
    ASSERT_FALSE(v.empty());
    EXPECT_NEAR(v[0].x, xs[i], 1e-9);
    // Holds for the upright capitals used here, whose first point is at the top of the letter.
    EXPECT_NEAR(v[0].y, 14.93, 1e-9);
    EXPECT_FALSE(v[0].flags & host::VertexPenDown);
    EXPECT_TRUE(v[1].flags & host::VertexPenDown);
  }
}

TEST_F(TextDrawing, TextModeThreeShowsTheLettersAsChildren) {
  auto shown = AddText("I", kLettersMode);
  ExpectLettersStartAt(*shown, {2.01});
  const auto& v = shown->Graphics().Item(0)->Vertices().Data();
  // Four corners and the first point again, as each contour is closed. Point 2 is the corner
  // opposite the first.
  ASSERT_EQ(v.size(), 5u);
  EXPECT_NEAR(v[2].x, 4.03, 1e-9);
  EXPECT_NEAR(v[2].y, 0, 1e-9);

  auto hidden = AddText("I", 0);
  EXPECT_EQ(hidden->Graphics().Count(), 0);
  // The bounding box covers the letters whether they are shown or not.
  for (const auto& g : {shown, hidden}) {
    // With the letters as children the text's own geometry adds only its vertices, so the children
    // must supply the rest; in the other mode it lays the letters out for the box.
    host::Box3 b = g->BoundingBox();
    EXPECT_NEAR(b.max.x, 4.03, 1e-9);
    EXPECT_NEAR(b.max.y, 14.93, 1e-9);
    EXPECT_NEAR(b.min.x, 0, 1e-9);  // the insertion point
  }

  // The letters follow the text and the mode as soon as they change.
  shown->SetProperty("Text", "IH");
  // No Update call here: the property change alone must rebuild the children.
  ExpectLettersStartAt(*shown, {2.01, 8.05});
  shown->SetProperty("TextMode", 0);
  EXPECT_EQ(shown->Graphics().Count(), 0);
  // The mode is compared as a number, so another integer type must work too.
  hidden->SetProperty("TextMode", int16_t{3});
  ExpectLettersStartAt(*hidden, {2.01});
  hidden->SetProperty("TextHeight", 29.86);
  // Twice the height doubles the scale: 201 * 0.02 = 4.02.
  EXPECT_NEAR(hidden->Graphics().Item(0)->Vertices().Data()[0].x, 4.02, 1e-9);
  hidden->SetProperty("TextAngle", 3.14159265358979323846 / 2);
  // A quarter turn takes (4.02, 29.86) to (-29.86, 4.02).
  EXPECT_NEAR(hidden->Graphics().Item(0)->Vertices().Data()[0].x, -29.86, 1e-9);
}

TEST_F(TextDrawing, ExplodeOfAFreeDuplicateGivesOneGroupOfLetters) {
  // Mode 0 has no letter children, so Explode must lay the letters out itself.
  auto text = AddText("IH", 0);
  const int32_t before = d_->Graphics().Count();
  auto copy = DuplicateFree(*text);
  EXPECT_TRUE(copy->IsFree());
  EXPECT_EQ(copy->Properties().Entries(), text->Properties().Entries());
  auto set = Explode(*copy);
  // Explode deletes the text it takes apart, here the copy and not the original.
  EXPECT_FALSE(copy->InDrawing());
  EXPECT_EQ(d_->Graphics().Count(), before);
  ASSERT_EQ(set->Count(), 1);
  auto group = set->Item(0);
  EXPECT_EQ(group->KindCode(), kGroupKind);
  EXPECT_TRUE(group->IsFree());
  ExpectLettersStartAt(*group, {2.01, 8.05});
  // The twelve corners of the "H" and its first point again.
  EXPECT_EQ(group->Graphics().Item(1)->Vertices().Count(), 13);
  group->Delete();
  // Also shows that the exploded copy did not stay behind among the free graphics.
  EXPECT_TRUE(d_->FreeGraphics().empty());
}

TEST_F(TextDrawing, LettersAreNeitherSavedNorRecordedButComeBack) {
  auto text = AddText("IH", kLettersMode);
  text->SetProperty("TextAngle", 0.0);
  const std::string saved = host::WriteDrawing(*d_);
  EXPECT_EQ(saved.find("\"children\""), std::string::npos);

  auto reopened = host::ReadDrawing(saved, "text.kcd");
  auto again = reopened->Graphics().Item(0);
  EXPECT_EQ(again->Properties().Entries(), text->Properties().Entries());
  // The file holds no letters, so these were laid out again on opening.
  ExpectLettersStartAt(*again, {2.01, 8.05});

  auto r = d_->StartUndoRecord("Edit text");
  // Added before the edit, so that the record has the old state to go back to.
  r->AddGraphic(text, host::UndoAction::Modified);
  text->SetProperty("Text", "I I");
  text->Update();
  r->Close();
  // The space makes no child but takes its place: the second "I" stands 12.55 further on, the
  // advances of "I" and the space together.
  ExpectLettersStartAt(*text, {2.01, 14.56});
  ASSERT_TRUE(d_->Undo());
  auto undone = d_->Graphics().Item(0);
  EXPECT_EQ(undone->GetProperty("Text").ToString(), "IH");
  ExpectLettersStartAt(*undone, {2.01, 8.05});
  ASSERT_TRUE(d_->Redo());
  ExpectLettersStartAt(*d_->Graphics().Item(0), {2.01, 14.56});
}

// Turning a text with its vertices turns its baseline: the angle follows, so the letters
// laid out again (a later edit, a reopened drawing) stand where the turned letters stood.
TEST_F(TextDrawing, TurningATextTurnsItsAngle) {
  constexpr double kPi = 3.14159265358979323846;
  struct Case {
    double turn, cx, cy;  // about the z axis through (cx, cy)
    double angle;         // "TextAngle" afterwards
    double x0, y0;        // the first letter's first point afterwards
  };
  // The third case turns (2.01, 14.93) by half a turn about (10, 0), to (20 - 2.01, -14.93) =
  // (17.99, -14.93).
  const Case cases[] = {{kPi / 2, 0, 0, kPi / 2, -14.93, 2.01},
                        {-kPi / 2, 0, 0, -kPi / 2, 14.93, -2.01},
                        {kPi, 10, 0, kPi, 17.99, -14.93},
                        {2 * kPi, 0, 0, 0, 2.01, 14.93}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.turn);
    for (int32_t mode : {int32_t{0}, kLettersMode}) {
      auto text = AddText("IH", mode);
      text->Rotate(c.turn, 0, 0, 1, c.cx, c.cy, 0);
      // Compared modulo a full turn, since a half turn may come back as pi or -pi.
      EXPECT_NEAR(std::remainder(text->GetProperty("TextAngle").ToDouble() - c.angle, 2 * kPi), 0,
                  1e-12);
      const std::vector<Letter> letters = LayOut(*text);
      ASSERT_EQ(letters.size(), 2u);
      EXPECT_NEAR(letters[0][0].x, c.x0, 1e-9);
      EXPECT_NEAR(letters[0][0].y, c.y0, 1e-9);
      if (mode != kLettersMode) continue;
      // The children shown are the letters of the turned text, point for point.
      ASSERT_EQ(text->Graphics().Count(), 2);
      for (int32_t k = 0; k < 2; ++k) {
        const auto& v = text->Graphics().Item(k)->Vertices().Data();
        ASSERT_EQ(v.size(), letters[static_cast<size_t>(k)].size());
        for (size_t i = 0; i < v.size(); ++i) {
          EXPECT_NEAR(v[i].x, letters[static_cast<size_t>(k)][i].x, 1e-9);
          EXPECT_NEAR(v[i].y, letters[static_cast<size_t>(k)][i].y, 1e-9);
        }
      }
    }
  }
  // A move keeps the angle; undo of a turn gives the angle back.
  auto text = AddText("I", kLettersMode);
  text->Move(5, 5, 0);
  // Exact, because a move leaves the baseline's direction alone and the property is not written.
  EXPECT_EQ(text->GetProperty("TextAngle").ToDouble(), 0);
  auto r = d_->StartUndoRecord("Turn text");
  r->AddGraphic(text, host::UndoAction::Modified);
  text->Rotate(kPi / 2, 0, 0, 1, 5, 5, 0);
  r->Close();
  EXPECT_NEAR(text->GetProperty("TextAngle").ToDouble(), kPi / 2, 1e-12);
  ASSERT_TRUE(d_->Undo());
  auto undone = d_->GraphicByID(text->ID());
  ASSERT_TRUE(undone);
  EXPECT_EQ(undone->GetProperty("TextAngle").ToDouble(), 0);
  ASSERT_EQ(undone->Graphics().Count(), 1);
  // The undo goes back to the moved text, not to the origin: 2.01 + 5 and 14.93 + 5.
  EXPECT_NEAR(undone->Graphics().Item(0)->Vertices().Data()[0].x, 7.01, 1e-9);
  EXPECT_NEAR(undone->Graphics().Item(0)->Vertices().Data()[0].y, 19.93, 1e-9);
}

TEST_F(TextDrawing, BadValuesGiveNoLetters) {
  // Zero and -1 fail the test for a positive height, and NaN the one for a finite height; "tall"
  // does not convert and the empty value counts as missing, and both are read as NaN.
  const com::Variant values[] = {com::Variant(0.0), com::Variant(-1.0), com::Variant(std::nan("")),
                                 com::Variant("tall"), com::Variant()};
  for (const auto& h : values) {
    auto text = AddText("IH", kLettersMode);
    text->SetProperty("TextHeight", h);
    text->Update();
    EXPECT_EQ(text->Graphics().Count(), 0);
  }
  auto text = AddText("IH", kLettersMode);
  // A missing angle counts as 0, but one that does not convert gives NaN and so no letters.
  text->SetProperty("TextAngle", "up");
  text->Update();
  EXPECT_EQ(text->Graphics().Count(), 0);
}

TEST(TextWithoutGeometry, KeepsTheChildrenItHas) {
  // Sets the state itself, so that the test does not depend on which tests ran before.
  Unregister();
  auto d = host::Drawing::Create();
  auto text = host::testing::AddText(d->Graphics(), "IH", 0, 0, 14.93);
  text->SetProperty("TextMode", kLettersMode);
  // One child made by hand, where a layout of "IH" would leave two: the count below shows that
  // none took place.
  text->Graphics().Add(kLetterKind)->Vertices().Add(1, 1, 0, false);
  text->Update();
  EXPECT_EQ(text->Graphics().Count(), 1);
  // Without the geometry the children do not count as derived, so they are saved.
  EXPECT_NE(host::WriteDrawing(*d).find("\"children\""), std::string::npos);
}

}  // namespace
}  // namespace hosttext
