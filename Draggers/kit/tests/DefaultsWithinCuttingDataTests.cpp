// Every kind of tool of the shipped tool database (each table's tools of each unit and tool
// material, and its smallest cutter), in every stock material, in a millimetre and an inch
// drawing: the cutting data proposed for it (spindle speed, surface speed, feed per
// tooth or revolution, feed, step-over, the lathe tools' depth per pass and allowances) and
// the depth per pass the milling commands propose with it lie within the tool's own cutting
// data, or within the rule of thumb where the database has none.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <optional>
#include <set>

#include "../../common/ToolData.h"
#include "CuttingData.h"
#include "NameMap.h"
#include "NcFeedCalc.h"
#include "NcToolDbObj.h"
#include "OperationSelection.h"
#include "StoreFixture.h"
#include "ToolDbFixture.h"

namespace {

namespace fs = std::filesystem;
using com::Variant;
using nctooldbui::CCAMToolInfo;

constexpr double kPi = 3.14159265358979;
constexpr double kMmPerInch = 25.4;
constexpr double kMetresPerFoot = 0.3048;
// The bar a lathe tool is proposed for: the Ø42 shaft with its allowance.
constexpr double kBarDiameterMm = 47;
// Lighter cuts than the table's reference cut let a turning insert run faster: by no more
// than this share over the table's speed.
constexpr double kTurningLightCutShare = 1.6;
// The proposed surface speed is the table's, lowered by the calculator's safety correction
// (and for turning by the cut's factors), never below this share of it: a tool read as of
// another material (coated carbide taken for HSS) falls below.
constexpr double kLeastShareOfTable = 0.5;
// A turning insert's feed per revolution: at most half its nose radius, and 0.3 mm.
constexpr double kMostFeedPerNoseRadius = 0.5;
constexpr double kMostTurningFeedInch = 0.012;
// A carbide insert turns a thread at no more than half its turning speed.
constexpr double kMostThreadShareOfTurning = 0.5;
// Stock whose long, tough chips pack a drill's flutes: a peck of half the drill at most.
const std::set<std::string> kToughClasses = {"Stainless", "Titanium", "Nickel"};

Variant FieldOf(const Variant& names, const Variant& values, const std::string& name) {
  return nctooldb::testing::Field(names, values, name);
}

double NumberOf(const Variant& v) { return v.IsNumeric() ? v.ToDouble() : std::nan(""); }

struct Material {
  std::string name;
  double hardness;
  std::string kind;  // the database's class: "Steel", "Stainless" ...
};

class DefaultsWithinCuttingData : public jobstore::testing::StoreTest {
 protected:
  void SetUp() override {
    const fs::path tools = tmp_.path / "cam" / "TOOLS";
    fs::create_directories(tools);
    fs::copy_file(KCAM_SHIPPED_TOOLS_DB, tools / "tools.db");
    paths_ = nctooldb::testing::PathsIn(tmp_.path, tools);
    // The calculator makes a tool database object and opens the user's database for each
    // calculation; here that is the same file, unchanged, every time. One object of its
    // own (not the test's db_) serves every calculation, opened by the first.
    server_ = std::make_unique<com::ObjectFactory::ScopedRegistration>(
        nctooldb::kToolDbProgId, nctooldb::kToolDbClsid,
        [calcDb = std::make_shared<nctooldb::NcToolDbObj>(paths_)] { return calcDb; });
    ncfeedcalc::RegisterNcFeedCalc();
    calc_ = com::ObjectFactory::Instance().CreateAs<ncfeedcalc::_Calculator>(ncfeedcalc::kCalculatorProgId);
    db_ = std::make_shared<nctooldb::NcToolDbObj>(paths_);
    db_->OpenDefaultDataBase();
  }

  std::vector<Material> Materials() {
    std::vector<Material> out;
    Variant names, values;
    db_->GetFirstStockMaterial(names, values);
    while (values.IsArray()) {
      out.push_back({FieldOf(names, values, "DispType").ToString(), NumberOf(FieldOf(names, values, "DefaultHB")),
                     FieldOf(names, values, "MaterialClass").ToString()});
      values = Variant();
      db_->GetNextStockMaterial(values);
    }
    return out;
  }

  // The tools of every table of the database as the selection dialog reads them: of each
  // unit and tool material the first, and the smallest cutter of the table.
  std::vector<CCAMToolInfo> Tools() {
    Variant types;
    db_->GetToolTypes(types);
    std::vector<CCAMToolInfo> out;
    const auto& t = types.ArrayRef();
    for (size_t i = 0; i + 2 < t.size(); i += 3) {
      const std::string table = t[i + 2].StringRef();
      Variant names, values;
      db_->GetFirstTool(table, names, values);
      std::set<std::string> kinds;
      std::optional<CCAMToolInfo> smallest;
      while (values.IsArray()) {
        CCAMToolInfo r;
        r.DBTableName = table;
        r.DBToolType = t[i].StringRef();
        r.DBToolSubType = t[i + 1].StringRef();
        Variant id = FieldOf(names, values, "ID");
        if (id.IsEmpty()) id = FieldOf(names, values, table + ".ID");
        r.DBToolID = id.ToI4();
        r.FillFromRecord(db_.get());
        EXPECT_FALSE(r.m_Props.empty()) << table << " " << r.DBToolID;
        const double d = common::calcGetToolDiameter(table, &r.m_Props) / (r.GetToolUnit() == "mm" ? kMmPerInch : 1);
        if (!smallest || d < common::calcGetToolDiameter(table, &smallest->m_Props) /
                                 (smallest->GetToolUnit() == "mm" ? kMmPerInch : 1))
          smallest = r;
        if (kinds.insert(r.GetToolUnit() + " " + common::calcGetToolMaterial(&r.m_Props)).second)
          out.push_back(std::move(r));
        values = Variant();
        db_->GetNextTool(table, values);
      }
      if (smallest) out.push_back(*smallest);
    }
    return out;
  }

  // The table's value for the material at its hardness, or NaN.
  double Recommended(const Material& m, const std::string& column) {
    Variant names, values;
    db_->GetRowByMaterialHardness("RECOMMENDED_FS", m.name, m.hardness, names, values);
    return NumberOf(FieldOf(names, values, column));
  }

  std::string PrimaryOperation(const std::string& table) {
    std::string ops;
    db_->GetPrimaryOpByTable(table, ops);
    return common::GetFirstOpTypeFromString(ops.c_str(), ',');
  }

  nctooldb::testing::TempDir tmp_;
  nctooldb::ToolDbPaths paths_;
  std::unique_ptr<com::ObjectFactory::ScopedRegistration> server_;
  std::shared_ptr<ncfeedcalc::_Calculator> calc_;
  std::shared_ptr<nctooldb::NcToolDbObj> db_;
};

double Entry(const CCAMToolInfo& r, const char* name) {
  const auto* p = r.FindProp(name);
  return p ? NumberOf(p->m_varValue) : std::nan("");
}

TEST_F(DefaultsWithinCuttingData, EveryShippedToolKindInEveryStockMaterialInBothUnits) {
  const std::vector<Material> materials = Materials();
  const std::vector<CCAMToolInfo> tools = Tools();
  ASSERT_FALSE(materials.empty());
  ASSERT_FALSE(tools.empty());
  std::set<std::string> operations;
  for (const char* unit : {"mm", "in"}) {
    d_->Properties().Set("LinearUnitName", Variant(unit));
    const bool mm = std::string(unit) == "mm";
    const double length = mm ? kMmPerInch : 1;  // drawing units per inch
    for (const CCAMToolInfo& tool : tools) {
      const std::string op = PrimaryOperation(tool.DBTableName);
      // Tapping heads and tables without an operation get no cutting data.
      if (op.empty() || tool.DBTableName == "TAPPING_HEAD") continue;
      operations.insert(op);
      const bool toolMm = tool.GetToolUnit() == "mm";
      const bool lathe = tool.DBTableName.rfind("LATHE_", 0) == 0;
      const bool byBar = lathe && (op == "Turning" || op == "Threading");
      const bool milling = op == "End milling" || op == "Face milling" || op == "Slit milling";
      const std::string material = common::calcGetToolMaterial(&tool.m_Props);
      const std::string prefix = material == "HSS" || material == "Cobalt" || material == "PM" ? "HSS_" : "Carbide_";
      const double diameter =
          byBar ? kBarDiameterMm / kMmPerInch
                : common::calcGetToolDiameter(tool.DBTableName, &tool.m_Props) / (toolMm ? kMmPerInch : 1);
      for (const Material& m : materials) {
        SCOPED_TRACE(tool.Name + " (" + tool.DBTableName + ", " + op + ") in " + m.name + ", " + unit + " drawing");
        CCAMToolInfo r = tool;
        if (byBar) r.BlankSize = kBarDiameterMm / kMmPerInch * length;
        nctooldbui::ToolSelectionContext context;
        context.StockMaterial = m.name;
        context.Hardness = m.hardness;
        const int32_t mode = -75;
        double cuttingSpeed = 0, feedPerTooth = 0;
        ASSERT_EQ(nctooldbui::CalcToolCuttingData({db_.get(), calc_.get(), &context}, &mode, cuttingSpeed,
                                                  feedPerTooth, &r, 100, 100),
                  1);
        // A spindle speed and a feed a machine can run, the speed agreeing with the
        // surface speed on the tool's (or the bar's) diameter.
        ASSERT_TRUE(std::isfinite(r.Speed) && r.Speed > 0) << r.Speed;
        ASSERT_TRUE(std::isfinite(r.Feed) && r.Feed > 0) << r.Feed;
        const double surface = r.CuttingSpeed / (mm ? kMetresPerFoot : 1);  // ft/min
        EXPECT_NEAR(r.Speed, 12 * surface / (kPi * diameter), r.Speed * 1e-6);
        // The surface speed within the table's speed for the operation and tool material.
        const std::string speedColumn = op == "Threading"   ? ""
                                        : op == "Drilling"  ? prefix + "Drill_Speed"
                                        : op == "Reaming"   ? prefix + "Reamer_Speed"
                                        : op == "Turning"   ? prefix + "Turning_Speed"
                                                            : prefix + "Mill_Speed";
        if (!speedColumn.empty()) {
          const double table = Recommended(m, speedColumn);
          ASSERT_TRUE(std::isfinite(table)) << speedColumn;
          EXPECT_LE(surface, table * (op == "Turning" ? kTurningLightCutShare : 1.0) + 1e-9) << speedColumn;
          EXPECT_GE(surface, table * kLeastShareOfTable) << speedColumn;
        } else {
          double least = 1e9, most = 0;
          for (int k = 0; k < 4; ++k) {
            const double v = Recommended(m, "Threading_Speed" + std::to_string(k));
            least = std::min(least, v);
            most = std::max(most, v);
          }
          if (lathe && prefix == "Carbide_") {
            // A carbide insert threads from its carbide turning data, faster than any tap.
            const double turning = Recommended(m, "Carbide_Turning_Speed") * kMostThreadShareOfTurning;
            EXPECT_LE(surface, turning + 1e-9);
            EXPECT_GE(surface, turning * kLeastShareOfTable);
            EXPECT_GT(surface, most);
          } else {
            EXPECT_LE(surface, most + 1e-9);
            EXPECT_GE(surface, least - 1e-9);
          }
        }
        // The feed per tooth or revolution within the tool's data or rule.
        const double perTooth = r.IPR_CLPT / length;  // inch
        ASSERT_GT(perTooth, 0);
        const double flutes = Entry(r, "Flutes_#") > 0 ? Entry(r, "Flutes_#") : Entry(r, "Teeth_#");
        const double teeth = milling ? (flutes > 0 ? flutes : 3) : 1;
        if (milling) {
          const char* kind = op == "End milling" ? "End_Feed" : op == "Face milling" ? "Face_Feed" : "Slit_Feed";
          EXPECT_LE(perTooth, Recommended(m, prefix + kind) + 1e-12);
        } else if (op == "Threading") {
          const double pitch = Entry(r, "Pitch");
          EXPECT_NEAR(perTooth, toolMm ? pitch / kMmPerInch : 1 / pitch, 1e-9);
        } else if (op == "Turning") {
          const double radius = Entry(r, "TipRadius") / (toolMm ? kMmPerInch : 1);
          EXPECT_LE(perTooth, kMostTurningFeedInch + 1e-12);
          if (radius > 0) {
            EXPECT_LE(perTooth, kMostFeedPerNoseRadius * radius + 1e-12);
          }
        } else {
          Variant names, values;
          db_->GetChosenDrillFeed(diameter, names, values);
          const double soft = NumberOf(FieldOf(names, values, "Soft"));
          if (std::isfinite(soft)) {
            EXPECT_LE(perTooth, soft + 1e-12);
          }
        }
        EXPECT_NEAR(r.Feed / length, perTooth * teeth * r.Speed, r.Feed / length * 1e-6);
        // Step-over and depths: an end mill steps over at most half its diameter and takes
        // at most half of it in depth (a quarter under 3 mm); a lathe insert's depth per pass
        // and allowances come from its width, finish below semi-finish below the pass.
        if (op == "End milling") {
          const double d = diameter * length;
          EXPECT_GE(r.StepoverOffset, 0);
          EXPECT_LE(r.StepoverOffset, 0.5 * d + 1e-9);
          const double pass = cmdkit::DepthPerPassRule(d, !mm);
          EXPECT_GT(pass, 0);
          EXPECT_LE(pass, 0.5 * d + 1e-12);
        }
        if (op == "Drilling") {
          // A peck no deeper than the drill; half of it under 3 mm and in tough stock.
          const double d = diameter * length;
          const double peck = cmdkit::PeckRule(d, !mm, kToughClasses.contains(m.kind));
          EXPECT_GT(peck, 0);
          EXPECT_LE(peck, d + 1e-12);
          if (kToughClasses.contains(m.kind) || diameter * kMmPerInch < 3) {
            EXPECT_LE(peck, 0.5 * d + 1e-12);
          }
        }
        if (op == "Turning") {
          const double width = Entry(r, "Width") / (toolMm ? kMmPerInch : 1) * length;
          EXPECT_GT(r.RoughOffset, 0);
          EXPECT_LE(r.RoughOffset, 0.5 * width + 1e-9);
          EXPECT_LT(r.FinishOffset, r.StepoverOffset);
          EXPECT_LE(r.StepoverOffset, r.RoughOffset + 1e-12);
        }
      }
    }
  }
  EXPECT_EQ(operations, (std::set<std::string>{"Drilling", "End milling", "Face milling", "Reaming",
                                               "Slit milling", "Threading", "Turning"}));
}

// The part's material is tough for the peck rule by the class the database gives it.
TEST_F(DefaultsWithinCuttingData, TheStocksMaterialClassDecidesTheToughPecks) {
  auto part = AddPart();
  ASSERT_NE(part, nullptr);
  store_->SelectPartByID(part->ID(), true);
  for (const Material& m : Materials()) {
    SCOPED_TRACE(m.name);
    part->SetPropertyByName("CAM_Material", Variant(m.name));
    EXPECT_EQ(cmdkit::ToughStock(*store_), kToughClasses.contains(m.kind));
  }
  // "Free-machining stainless steels, Austenitic" names its class in small letters: the
  // database's class decides.
  part->SetPropertyByName("CAM_Material", Variant("Free-machining stainless steels, Austenitic"));
  EXPECT_TRUE(cmdkit::ToughStock(*store_));
  part->SetPropertyByName("CAM_Material", Variant("Unobtainium"));
  EXPECT_FALSE(cmdkit::ToughStock(*store_)) << "a material the database does not know is common stock";
}

}  // namespace
