// Blocks from small generated files: how deep they may nest, what block contents inherit
// from their insert, and what never lands in the drawing (unused blocks, paper space).
#include <gtest/gtest.h>

#include <fstream>
#include <vector>

#include "ComError.h"
#include "DxfTestSupport.h"

namespace {

// A file of the given blocks section and entities section bodies (pairs "code\nvalue\n").
dxftest::fs::path WriteDxf(const std::string& name, const std::string& blocks,
                           const std::string& entities) {
  // The files are removed when the test process ends.
  struct Written {
    std::vector<dxftest::fs::path> files;
    ~Written() {
      std::error_code ec;
      for (const auto& f : files) dxftest::fs::remove(f, ec);
    }
  };
  static Written written;
  auto p =
      dxftest::fs::temp_directory_path() / ("kcam-dxf-" + std::to_string(::getpid()) + "-" + name);
  written.files.push_back(p);
  std::ofstream(p, std::ios::binary) << "0\nSECTION\n2\nBLOCKS\n"
                                     << blocks << "0\nENDSEC\n0\nSECTION\n2\nENTITIES\n"
                                     << entities << "0\nENDSEC\n0\nEOF\n";
  return p;
}

std::string Insert(const std::string& block, const std::string& more = "") {
  return "0\nINSERT\n8\n0\n" + more + "2\n" + block + "\n10\n1\n20\n0\n30\n0\n";
}

// Blocks B0 ... B(depth - 1), each inserting the next; the last holds a line.
std::string Chain(int depth) {
  std::string t;
  for (int i = 0; i < depth; ++i) {
    t += "0\nBLOCK\n8\n0\n2\nB" + std::to_string(i) + "\n70\n0\n10\n0\n20\n0\n30\n0\n";
    t += i + 1 < depth ? Insert("B" + std::to_string(i + 1))
                       : "0\nLINE\n8\n0\n10\n0\n20\n0\n30\n0\n11\n1\n21\n0\n31\n0\n";
    t += "0\nENDBLK\n8\n0\n";
  }
  return t;
}

TEST(DxfBlocks, NestingUpTo64LevelsAndNoDeeper) {
  // 64 blocks deep: the line lands 64 inserts of 1 along x from the origin.
  auto ok = host::ImportDxf(WriteDxf("deep64.dxf", Chain(64), Insert("B0")));
  ASSERT_EQ(ok.drawing->Graphics().Count(), 1);
  EXPECT_EQ(ok.drawing->Graphics().Item(0)->Vertices().Point(0), (host::Point3{64, 0, 0}));
  try {
    host::ImportDxf(WriteDxf("deep65.dxf", Chain(65), Insert("B0")));
    FAIL() << "65 levels imported";
  } catch (const com::ComError& e) {
    EXPECT_NE(e.Description().find("deeper than 64"), std::string::npos) << e.Description();
  }
}

// An insert with extrusion (0, 0, -1), as CAD programs write a mirrored copy: its point
// and its contents mirror in x, and a counter-clockwise arc of the block turns clockwise.
TEST(DxfBlocks, MirroredInsert) {
  std::string block =
      "0\nBLOCK\n8\n0\n2\nQ\n70\n0\n10\n0\n20\n0\n30\n0\n"
      "0\nARC\n8\n0\n10\n0\n20\n0\n30\n0\n40\n3\n50\n0\n51\n90\n0\nENDBLK\n8\n0\n";
  auto d = host::ImportDxf(
               WriteDxf("mirror.dxf", block,
                        "0\nINSERT\n8\n0\n2\nQ\n10\n10\n20\n0\n30\n0\n210\n0\n220\n0\n230\n-1\n"))
               .drawing;
  ASSERT_EQ(d->Graphics().Count(), 1);
  auto s = dxftest::Segments(*d->Graphics().Item(0));
  ASSERT_EQ(s.size(), 1u);
  // Counter-clockwise in the host: from (-10, 3) to (-13, 0) about (-10, 0).
  EXPECT_NEAR(s[0].xyCent[0], -10, 1e-9);
  EXPECT_NEAR(s[0].xyCent[1], 0, 1e-9);
  EXPECT_NEAR(s[0].xyBeg[0], -10, 1e-9);
  EXPECT_NEAR(s[0].xyBeg[1], 3, 1e-9);
  EXPECT_NEAR(s[0].xyEnd[0], -13, 1e-9);
  EXPECT_NEAR(s[0].xyEnd[1], 0, 1e-9);
  EXPECT_EQ(s[0].Rot, 1);
}

TEST(DxfBlocks, ContentsOnLayerZeroAndByBlockTakeTheInsertsLayerAndColour) {
  std::string block =
      "0\nBLOCK\n8\n0\n2\nPART\n70\n0\n10\n0\n20\n0\n30\n0\n"
      "0\nLINE\n8\n0\n62\n0\n10\n0\n20\n0\n30\n0\n11\n1\n21\n0\n31\n0\n"    // layer 0, by block
      "0\nLINE\n8\nOwn\n62\n3\n10\n0\n20\n1\n30\n0\n11\n1\n21\n1\n31\n0\n"  // its own layer and
                                                                            // colour
      "0\nENDBLK\n8\n0\n"
      "0\nBLOCK\n8\n0\n2\nUNUSED\n70\n0\n10\n0\n20\n0\n30\n0\n"
      "0\nCIRCLE\n8\n0\n10\n0\n20\n0\n30\n0\n40\n1\n0\nENDBLK\n8\n0\n";
  std::string entities =
      "0\nINSERT\n8\nParts\n62\n1\n2\nPART\n10\n0\n20\n0\n30\n0\n"
      "0\nLINE\n8\nPaper\n67\n1\n10\n0\n20\n0\n30\n0\n11\n5\n21\n0\n31\n0\n";
  auto imported = host::ImportDxf(WriteDxf("inherit.dxf", block, entities));
  auto gs = imported.drawing->Graphics().Live();
  ASSERT_EQ(gs.size(), 2u);  // neither the unused block's circle nor the paper-space line
  EXPECT_EQ(gs[0]->Layer(), "Parts");
  EXPECT_EQ(gs[0]->PenColor(), 0x0000FF);  // red, in the low byte
  EXPECT_EQ(gs[1]->Layer(), "Own");
  EXPECT_EQ(gs[1]->PenColor(), 0x00FF00);
  EXPECT_EQ(imported.report.entities.at("LINE"), 1);
  EXPECT_EQ(imported.report.imported.count("LINE"), 0u);
}

}  // namespace

namespace {

// An insert of `block` as an array of cols x rows, `spacing` apart both ways.
std::string ArrayInsert(const std::string& block, int cols, int rows, double spacing) {
  return Insert(block, "70\n" + std::to_string(cols) + "\n71\n" + std::to_string(rows) +
                           "\n44\n" + std::to_string(spacing) + "\n45\n" +
                           std::to_string(spacing) + "\n");
}

std::string Block(const std::string& name, const std::string& body) {
  return "0\nBLOCK\n8\n0\n2\n" + name + "\n70\n0\n10\n0\n20\n0\n30\n0\n" + body + "0\nENDBLK\n8\n0\n";
}

}  // namespace

// Arrays of block inserts, nested ones counted at every placement: within the limit of
// 1,000,000 inserts every placement lands (its ends bound where they meet, as many as
// meet), past it the file is refused before anything is placed, naming the count.
TEST(DxfBlocks, ArraysCountedAtEveryPlacementUpToTheLimit) {
  const std::string vertical = "0\nLINE\n8\n0\n10\n0\n20\n0\n30\n0\n11\n0\n21\n1\n31\n0\n";
  const std::string hole = "0\nCIRCLE\n8\n0\n10\n0\n20\n0\n30\n0\n40\n0.2\n";
  const std::string blocks = Block("HOLE", hole) + Block("EMPTY", "") +
                             Block("CELL", vertical + ArrayInsert("HOLE", 3, 1, 0.25)) +
                             Block("DENSE", vertical + ArrayInsert("HOLE", 10, 10, 0.01));
  struct Case {
    const char* name;
    std::string entities;
    int32_t graphics;      // -1: refused
    int32_t coincidences;  // ends bound
    const char* refusal;
  } cases[] = {
      {"100 x 100 cells of a line and three holes, rows apart",
       ArrayInsert("CELL", 100, 100, 2), 40000, 0, ""},
      // Rows one apart: the lines of a column meet end to end, 99 times in each column.
      {"100 x 100 cells, rows meeting", ArrayInsert("CELL", 100, 100, 1), 40000, 9900, ""},
      {"1000 x 1000 empty blocks: the limit itself", ArrayInsert("EMPTY", 1000, 1000, 1), 0, 0, ""},
      {"one insert past the limit", ArrayInsert("EMPTY", 1000, 1000, 1) + Insert("EMPTY"), -1, 0,
       ": 1000001 block inserts in all (at most 1000000)"},
      {"100 x 100 cells of 101 inserts each", ArrayInsert("DENSE", 100, 100, 2), -1, 0,
       ": 1010000 block inserts in all (at most 1000000)"},
      {"one array past the limit", ArrayInsert("EMPTY", 1001, 1000, 1), -1, 0,
       ": an array of 1001000 inserts (at most 1000000)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto file = WriteDxf("array.dxf", blocks, c.entities);
    if (c.graphics < 0) {
      try {
        host::ImportDxf(file, {.units = {}, .application = {}, .recordCoincidences = true});
        FAIL() << "imported";
      } catch (const com::ComError& e) {
        EXPECT_NE(e.Description().find(c.refusal), std::string::npos) << e.Description();
      }
      continue;
    }
    auto imported = host::ImportDxf(file, {.units = {}, .application = {}, .recordCoincidences = true});
    EXPECT_EQ(imported.drawing->Graphics().Count(), c.graphics);
    EXPECT_EQ(imported.report.coincidences, c.coincidences);
  }
}
