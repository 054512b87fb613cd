// Fixed vocabulary, number reading, property values, the declaration tokenizer, code
// lists and points and matrices.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "CodeSystem.h"
#include "DeclTokenizer.h"
#include "Geometry3D.h"
#include "NcPostApi.h"
#include "TestSupport.h"
#include "Text.h"

namespace {

using namespace gcode;

TEST(NumberTest, RoundingAndPrefixReaders) {
  // Halves go up towards positive infinity, not away from zero: -2.5 becomes -2, while -2.6 lies
  // nearer to -3.
  EXPECT_EQ(RoundHalfUp(2.5), 3);
  EXPECT_EQ(RoundHalfUp(-2.5), -2);
  EXPECT_EQ(RoundHalfUp(-2.6), -3);

  // On success the reader cuts leading blanks and the number off the text, and rest is what
  // remains; on failure the text stays whole. A lone point reads as 0, and 400 nines fail because
  // they exceed the range of a double.
  struct DoubleCase {
    std::string text;
    bool ok;
    double value;
    bool point;
    std::string rest;
  } doubles[] = {{"  -1.25X", true, -1.25, true, "X"}, {"1.2.3", true, 1.2, true, ".3"},
                 {"+-1", false, 0, false, "+-1"},     {".", true, 0, true, ""},
                 {"12", true, 12, false, ""},         {std::string(400, '9'), false, 0, false, std::string(400, '9')}};
  for (const auto& c : doubles) {
    std::string text = c.text;
    double v = -99;
    bool point = false;
    EXPECT_EQ(ParseDoublePrefix(text, v, point), c.ok) << c.text;
    // Value and point are compared only after a successful read; for a failed one the test fixes
    // nothing but the untouched text.
    if (c.ok) {
      EXPECT_DOUBLE_EQ(v, c.value) << c.text;
      EXPECT_EQ(point, c.point) << c.text;
    }
    EXPECT_EQ(text, c.rest) << c.text;
  }
  std::string text = "12.5";
  int32_t n = 0;
  EXPECT_TRUE(ParseIntegerPrefix(text, n));
  EXPECT_EQ(n, 12);
  EXPECT_EQ(text, ".5");
  // 2147483648 is one more than the largest int32_t, but with a minus sign it is the smallest one
  // and must be accepted. The limit therefore depends on the sign.
  for (const char* bad : {"99999999999", "2147483648", "-", "x1"}) {
    text = bad;
    EXPECT_FALSE(ParseIntegerPrefix(text, n)) << bad;
  }
  text = "-2147483648";
  EXPECT_TRUE(ParseIntegerPrefix(text, n));
  EXPECT_EQ(n, INT32_MIN);
  // Unlike the prefix reader, this one needs the whole text to be a number. Blanks around it are
  // allowed, a trailing letter is not.
  EXPECT_TRUE(TextToInteger(" 42 ", n));
  EXPECT_EQ(n, 42);
  EXPECT_FALSE(TextToInteger("42a", n));
  double x = 0;
  EXPECT_FALSE(TextToDouble("1e5", x));  // no exponent syntax
}

// A program's operation comment names the kind whichever form and case the block set
// stores; a kind without an older form must not answer for an empty word.
TEST(VocabularyTest, OperationDisplayNamesFollowEveryFormOfAKind) {
  // An unknown kind yields the fallback text, kept here for comparison.
  const std::string none = OperationDisplayName("Nibbling");
  const struct {
    const char* stored;
    const char* same;
  } cases[] = {{"toolmove", "ToolMoving"},
               {"TOOLMOVING", "ToolMoving"},
               {"millingchainoffset", "ChainOffsetMilling"},
               {"MillingThread", "ThreadMilling"},
               {"sidemilling", "MillingSide"},
               {"latheDRILLING", "LatheDrilling"}};
  for (const auto& c : cases) {
    EXPECT_EQ(OperationDisplayName(c.stored), OperationDisplayName(c.same)) << c.stored;
    // Without this check the equality above would also hold if both spellings were unknown and
    // fell back to the same text.
    EXPECT_NE(OperationDisplayName(c.stored), none) << c.stored;
  }
  EXPECT_EQ(OperationDisplayName(""), none);
}

TEST(VocabularyTest, NamesTablesAndTokens) {
  // Both prefixes are replaced, not merely preceded: "#MOV_" and "FC_" each give way to "$MOV_",
  // so "FC_Linear" becomes "$MOV_Linear".
  EXPECT_EQ(MoveSequenceName("#MOV_BC85"), "$MOV_BC85");
  EXPECT_EQ(MoveSequenceName("FC_Linear"), "$MOV_Linear");
  EXPECT_EQ(ColorClassFromName("cc_geometry"), 4);
  EXPECT_EQ(ColorClassFromName("CC_Nope"), 0);
  EXPECT_EQ(OperationDisplayName("MillingPocket"), "Milling pocket");
  EXPECT_EQ(OperationDisplayName("Turning"), "Turning");
  EXPECT_EQ(OperationDisplayName("LatheThread"), "Lathe threading");
  EXPECT_EQ(OperationDisplayName("Nibbling"), "No comment for this operaion.");
  EXPECT_EQ(BuiltInDescription("@current_x"), "X Coord");
  // The "#MOV_" prefix alone does not make a move code: the threading cycle is excluded here, and
  // its sequence name counts as a cycle instead.
  EXPECT_FALSE(IsMoveCode("#MOV_LatheThread_G76"));
  EXPECT_TRUE(IsCycleMoveSequence("$MOV_LatheThread_G76"));
  std::string text = "G01 X1", token;
  // The token and its separator are both cut from the text. When the separator does not occur, the
  // call returns false and leaves the text alone, so a caller must take the last piece from the
  // text itself.
  EXPECT_TRUE(NextToken(text, token, " ", true));
  EXPECT_EQ(token, "G01");
  EXPECT_EQ(text, "X1");
  EXPECT_FALSE(NextToken(text, token, ",", true));
  EXPECT_EQ(text, "X1");
}

TEST(TokenizerTest, TokenKindsAndStops) {
  // The first row shows the kinds: 7 is a name with a leading sign, 2 and 3 are the braces, 1 the
  // point, 5 a plain word, 4 the equals sign, 6 a quoted text, 8 the semicolon. "X=" and "$ " keep
  // their second character, whereas "Type" ends before its equals sign. An unclosed quote, a digit
  // or a minus sign where a token should start ends the reading.
  struct Case {
    std::string text;
    std::vector<std::pair<int, std::string>> tokens;
  } cases[] = {
      {"$SeqA {.Type=\"ToolLoad\";}",
       {{7, "$SeqA"}, {2, ""}, {1, ""}, {5, "Type"}, {4, ""}, {6, "ToolLoad"}, {8, ""}, {3, ""}}},
      {"X=", {{5, "X="}}},
      {"##Act_Custom_12", {{7, "##Act_Custom_12"}}},
      {"$ {", {{7, "$ "}, {2, ""}}},
      {"@X1_a.b", {{7, "@X1_a"}, {1, ""}, {5, "b"}}},
      {"\"a\"\"b\"", {{6, "a"}, {6, "b"}}},
      {"@", {{7, "@"}}},
      {"{ \"open", {{2, ""}}},
      {"{ 5 {", {{2, ""}}},
      {"{ -x", {{2, ""}}},
      {"  \n\t", {}},
  };
  for (const auto& c : cases) {
    DeclTokenizer t;
    t.SetSource(&c.text);
    // One token object serves the whole row, so ReadToken has to clear the old text: the brace
    // after "$SeqA" must come back with an empty one.
    DeclToken token;
    for (const auto& [kind, text] : c.tokens) {
      ASSERT_TRUE(t.ReadToken(token)) << c.text;
      EXPECT_EQ(token.kind, kind) << c.text;
      EXPECT_EQ(token.text, text) << c.text;
    }
    EXPECT_FALSE(t.ReadToken(token)) << c.text;
    EXPECT_FALSE(t.ReadToken(token)) << c.text;  // and stays stopped
  }
}

TEST(PropertyTest, ChangeTrackingAndArithmetic) {
  CGProperty p;
  p.SetReal(5);
  p.Changed = false;
  double before = p.PreviousReal;
  // A difference below 1e-6 counts as no change, and the new number is not stored either: the
  // value stays exactly 5 and the previous value is kept. A step of 1e-6, tried below, does count.
  p.SetReal(5 + 0.9e-6);
  EXPECT_FALSE(p.Changed);
  EXPECT_EQ(p.PreviousReal, before);
  EXPECT_EQ(p.RealValue, 5);
  p.SetReal(6.0);
  p.Changed = false;
  p.SetReal(6.0 + 1e-6);
  EXPECT_TRUE(p.Changed);
  EXPECT_EQ(p.PreviousReal, 6.0);

  CGProperty s;
  s.SetString("Linear");
  s.Changed = false;
  // A string that differs only in case is no change, and the first spelling stays.
  s.SetString("LINEAR");
  EXPECT_FALSE(s.Changed);
  EXPECT_EQ(s.StringValue, "Linear");

  CGProperty i;
  i.SetInt(2);
  // Adding a real number turns the integer property into a real one, 2 + 0.5 = 2.5. Dividing by
  // zero leaves the value as it is.
  i.AddReal(0.5);
  EXPECT_EQ(i.Kind, CGProperty::KindReal);
  EXPECT_DOUBLE_EQ(i.RealValue, 2.5);
  i.DivideReal(0);
  EXPECT_DOUBLE_EQ(i.RealValue, 2.5);

  CGProperty r;
  r.SetReal(5);
  r.PreviousReal = 3;
  // The increment is the value less the previous one, 5 - 3 = 2. Restore brings back the absolute
  // 5 and also makes it the previous value, so a later increment starts from there.
  r.ToIncrement();
  EXPECT_DOUBLE_EQ(r.RealValue, 2);
  r.Restore();
  EXPECT_DOUBLE_EQ(r.RealValue, 5);
  EXPECT_DOUBLE_EQ(r.PreviousReal, 5);

  CGProperty t;
  // When the type text names both an integer and a real number, the real one wins.
  t.ReadAttribute("Type", "_INT__FLT_");
  EXPECT_EQ(t.Kind, CGProperty::KindReal);
  CGProperty v;
  // With this name the property ends up an integer although the type text says string, and the "3"
  // does not arrive in IntValue.
  v.ReadAttribute("Name", "@GCSFileVersion");
  v.ReadAttribute("Type", "_STR_");
  v.ReadAttribute("Value", "3");
  EXPECT_EQ(v.Kind, CGProperty::KindInt);
  EXPECT_EQ(v.IntValue, 0);
  CGProperty u;
  // Squeezed into a signed 16-bit number, 65535 would come back as -1; the full value has to
  // survive.
  u.SetFromVariant(com::Variant::Int(65535));
  EXPECT_TRUE(u.EqualsInt(65535));
  CGProperty none1, none2;
  // Two properties without a value are not equal, so Equals cannot be used to find out that both
  // are unset.
  EXPECT_FALSE(none1.Equals(none2));
}

TEST(PropertyMapTest, GetCreatesWithTheKeyAsNameAndFindDoesNot) {
  CGPropertyMap map;
  EXPECT_EQ(map.FindValue("@A"), nullptr);
  EXPECT_EQ(map.Get("@Abc")->Name, "@Abc");
  EXPECT_EQ(map.Get("@ABC")->Name, "@Abc");  // Get of a present key renames nothing
  CGProperty value;
  value.SetInt(4);
  // Set, unlike Get, gives the present entry the new spelling as its name, even though the value
  // passed in has none.
  map.Set("@aBC", value);
  EXPECT_EQ(map.Count(), 1);
  EXPECT_EQ(map.FindValue("@abc")->Name, "@aBC");
  EXPECT_TRUE(map.FindValue("@abc")->EqualsInt(4));
}

// Both members redirect environment variables, which belong to the whole process, so these tests
// cannot share a process with others running at the same time. The trace folder is declared first
// and therefore outlives the CAM folder.
class CodeSystemObjectTest : public ::testing::Test {
 protected:
  testsupport::TraceFolder trace;
  testsupport::CamFolder cam;
};

TEST_F(CodeSystemObjectTest, CodeMapLinesAndLookups) {
  testsupport::WriteText(cam.Systems() / "T.gcs",
                         "[CodeMap]\nG01, #MOV_Linear, , ,\nG00, #LineFeed, , ,\nX0, @FirstToolpathPoint_X, , ,\n"
                         "Q, #MOV_Rapid, ,\nZ, @Current_Z, FC_DC, ,\nR, @Moving, , +.2|.5,\nS, @Speed, , ,\n"
                         "[Actions]\n@Speed : : \n"
                         "[Declares]\n@GCSFileVersion { .Type = \"_INT_\"; .Value = \"3\"; }\n");
  gcClearErrInfo();
  CGCodeSystem* cs = gcGCodeSystemExCreate("T");
  ASSERT_NE(cs, nullptr);
  std::string name;
  int32_t bits = 0;
  // The short form "G1" is derived from the line for "G01", and the case of the letter does not
  // matter. One line thus yields two entries, of which only the short one is marked as an alias.
  EXPECT_TRUE(cs->FindCodeName("g1", "", name, bits, false));
  EXPECT_EQ(name, "#MOV_Linear");
  EXPECT_EQ(bits, 64);
  EXPECT_TRUE(cs->IsCodeMapped("#MOV_Linear", "", false));
  EXPECT_EQ(cs->FindCodeEntry("#MOV_Linear", "", false)->Name, "G01");  // reverse
  ASSERT_NE(cs->FindCodeEntry("G1", "", false), nullptr);
  EXPECT_TRUE(cs->FindCodeEntry("G1", "", false)->Alias);
  EXPECT_FALSE(cs->FindCodeEntry("G01", "", false)->Alias);
  EXPECT_FALSE(cs->IsCodeMapped("G00", "", true));    // #LineFeed is reserved
  EXPECT_FALSE(cs->IsCodeMapped("X0", "", true));     // so is the first toolpath point
  EXPECT_FALSE(cs->IsCodeMapped("Q", "", true));      // three commas only
  ASSERT_NE(cs->FindCodeEntry("@Current_Z", "", false), nullptr);
  EXPECT_EQ(cs->FindCodeEntry("@Current_Z", "FC_DC", false), nullptr);  // coordinates are mode-less
  const CGCodeMapEntry* r = cs->FindCodeEntry("R", "", false);
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->TypeBits, 8);
  EXPECT_EQ(cs->FindCodeEntry("S", "", false)->TypeBits, 8);  // an action and a base property
  // The field "+.2|.5" reads as follows: the plus sign is always written, two decimals apply in
  // inches and five in metric. An empty field gives 0 decimals.
  EXPECT_TRUE(r->AlwaysPlus);
  EXPECT_EQ(r->ImperialDecimals, 2);
  EXPECT_EQ(r->MetricDecimals, 5);
  EXPECT_EQ(cs->FindCodeEntry("G01", "", false)->MetricDecimals, 0);
  EXPECT_TRUE(cs->CanOmitDecimalPoint() == false);
  EXPECT_EQ(cs->Properties.FindValue("@CanOmitDacimalPoint"), nullptr);  // finding creates nothing
  EXPECT_EQ(cs->GetPriority("#Nope"), 0);
  EXPECT_FALSE(cs->Priorities.Contains("#Nope"));
  gcGCodeSystemExDispose(cs);
}

TEST_F(CodeSystemObjectTest, ShortFormsNeverReplaceACodeTextOfTheirOwn) {
  // The same two lines are tried in both orders: the short form of "G01" must give way to a "G1"
  // line of its own whether that line comes later or was read already.
  for (const char* lines : {"G01, #MOV_Linear, , ,\nG1, #Input_Metric, , ,\n", "G1, #Input_Metric, , ,\nG01, #MOV_Linear, , ,\n"}) {
    testsupport::WriteText(cam.Systems() / "T.gcs", std::string("[CodeMap]\n") + lines +
                                                        "#MOV_Rapid, #MOV_Linear, , ,\n"
                                                        "[Declares]\n@GCSFileVersion { .Type = \"_INT_\"; .Value = \"3\"; }\n");
    CGCodeSystem* cs = gcGCodeSystemExCreate("T");
    ASSERT_NE(cs, nullptr);
    const CGCodeMapEntry* g1 = cs->FindCodeEntry("G1", "", false);
    ASSERT_NE(g1, nullptr);
    EXPECT_EQ(g1->Name, "#Input_Metric") << lines;
    EXPECT_FALSE(g1->Alias);
    // IsCodeMapped comes first so that the entry is read only if there is one.
    EXPECT_FALSE(cs->IsCodeMapped("#MOV_Rapid", "", false) && cs->FindCodeEntry("#MOV_Rapid", "", false)->Name == "#MOV_Linear");
    gcGCodeSystemExDispose(cs);
  }
}

TEST_F(CodeSystemObjectTest, SymbolsCodeListsAndLoadReplaces) {
  std::string decoded;
  // A number in angle brackets is a decimal character code, here carriage return and line feed; a
  // doubled opening bracket stands for the bracket itself. Codes above 255, empty or unclosed
  // brackets and letters inside them are invalid.
  EXPECT_TRUE(CGCodeSystem::DecodeSymbolText("<13><10>", decoded));
  EXPECT_EQ(decoded, "\r\n");
  EXPECT_TRUE(CGCodeSystem::DecodeSymbolText("a<<b", decoded));
  EXPECT_EQ(decoded, "a<b");
  for (const char* bad : {"<256>", "<>", "<1", "<", "<a>"}) EXPECT_FALSE(CGCodeSystem::IsSymbolTextValid(bad)) << bad;
  CGCodeSystem* cs = gcGCodeSystemExCreate("FANUC");
  ASSERT_NE(cs, nullptr);
  // A refused symbol leaves the old text in place, and GetSymbol returns it in its written,
  // undecoded form.
  EXPECT_FALSE(cs->SetSymbol("Line_End", "<256>"));
  EXPECT_EQ(cs->GetSymbol("Line_End"), "<13><10>");
  // Assigning the field directly bypasses the check in SetSymbol, so an unclosed code can get in;
  // the getter must still deliver a usable bracket.
  cs->CommentStart = "<40";
  EXPECT_EQ(cs->GetCommentStart(), "(");

  CGSequenceItem seq;
  seq.Owner = cs;
  // Four items go in and three entries come out, because "#NoSuchCode" is dropped. The leading
  // plus sets Forced, and a property on the right of the equals sign is kept by name, not by
  // value.
  seq.SetText("+#CoolantFlood, @Feed = @NormalFeed, @ToolComment, #NoSuchCode");
  auto entries = seq.AllEntries();
  ASSERT_EQ(entries.size(), 3u);
  EXPECT_TRUE(entries[0]->Forced);
  EXPECT_EQ(entries[0]->EntryKind, CGCodeListEntry::KindCode);
  EXPECT_TRUE(entries[1]->ValueIsProperty);
  EXPECT_EQ(entries[1]->ValueProperty, "@NormalFeed");
  EXPECT_EQ(entries[2]->EntryKind, CGCodeListEntry::KindComment);
  // Only one of these three items may have an empty right side. Its entry then holds an empty
  // string, which is not the same as no value.
  seq.SetText("@Speed =, @Feed =, @Moving =");
  entries = seq.AllEntries();
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0]->Value, com::Variant(std::string()));
  seq.SetCodes({"#A", "Line_End", "#B"});
  EXPECT_EQ(seq.Text, "#A, #LineFeed, #B");

  CGLoadReplace r;
  r.Pattern = "ab";
  r.Replacement = "xABy";
  cs->LoadReplaces.AddNew(r);
  // The replacement contains the pattern itself, so text just inserted must not be searched again.
  // Matching ignores case, which is why both halves change.
  EXPECT_EQ(cs->ApplyLoadReplaces("AB-ab"), "xABy-xABy");
  gcGCodeSystemExDispose(cs);
}

TEST(GeometryTest, PointsAndMatrices) {
  // A vector this short has no usable direction: Normalize reports failure and sets it to zero.
  // The longer one has length 5 and becomes 3/5 and 4/5.
  CGPoint3D tiny(1e-7, 0, 0);
  EXPECT_FALSE(tiny.Normalize());
  EXPECT_EQ(tiny, ZeroPoint);
  CGPoint3D v(3, 4, 0);
  EXPECT_TRUE(v.Normalize());
  EXPECT_DOUBLE_EQ(v.X, 0.6);
  EXPECT_DOUBLE_EQ(v.Y, 0.8);
  // A zero component makes its own axis the answer, X here and Z below. Without one, {1, 2, 3}
  // gives an X of -2/√5, as in the vector (-2, 1, 0) scaled to length one.
  EXPECT_EQ(Perpendicular({0, 5, 5}), CGPoint3D(1, 0, 0));
  EXPECT_EQ(Perpendicular({1, 1, 0}), CGPoint3D(0, 0, 1));
  CGPoint3D p = Perpendicular({1, 2, 3});
  EXPECT_NEAR(p.X, -2 / std::sqrt(5.0), 1e-12);
  // The angle runs from the first vector to the second over the full circle, so -Y lies three
  // quarters of a turn from X, not one quarter. Swapping the arguments would change the result.
  EXPECT_NEAR(AngleBetween({1, 0, 0}, {0, -1, 0}), 3 * 3.14159265358979 / 2, 1e-12);
  EXPECT_NEAR(AngleBetween({1, 0, 0}, {0, 1, 0}), 3.14159265358979 / 2, 1e-12);
  EXPECT_EQ(AngleBetween({1, 0, 0}, {1, 0, 0}), 0);
  CGMatrix m;
  // A row of zeros makes the matrix singular. Invert then returns false and leaves zeros
  // everywhere, so its result must be checked before the matrix is used further.
  m.m[2][0] = m.m[2][1] = m.m[2][2] = m.m[2][3] = 0;
  EXPECT_FALSE(m.Invert());
  for (auto& row : m.m)
    for (double e : row) EXPECT_EQ(e, 0);
  EXPECT_DOUBLE_EQ(TriangleArea({0, 0, 0}, {2, 0, 0}, {0, 2, 0}), 2);
  CGMatrix frame;
  CGMatrix keep = frame;
  // Two parallel vectors span no plane, so no frame can be built, and the matrix must keep its
  // former contents to the last byte.
  EXPECT_FALSE(frame.FrameFromXY({1, 0, 0}, {2, 0, 0}));
  EXPECT_EQ(std::memcmp(frame.m, keep.m, sizeof frame.m), 0);
  CGMatrix t;
  t.RotateZ(0.5);
  t.Translate({1, 2, 3});
  // Invert works in place, hence the copy. Points stand on the left and products run from left to
  // right: the point is first moved by t and then brought back by the inverse, up to rounding.
  CGMatrix inverse = t;
  ASSERT_TRUE(inverse.Invert());
  CGPoint3D q = CGPoint3D(4, 5, 6) * t * inverse;
  EXPECT_NEAR(q.X, 4, 1e-12);
  EXPECT_NEAR(q.Y, 5, 1e-12);
  EXPECT_NEAR(q.Z, 6, 1e-12);
}

}  // namespace
