// The turning command's description: its texts, entries and hand-over order.
#include "TurningCmd.h"

#include <array>

#include "HostTool.h"
#include "Lingo.h"
#include "ObjectFactory.h"
#include "RegionEntries.h"
#include "Texts.h"
#include "Tools.h"

namespace turncmd {

namespace {

// Describes lathe turning to the shared region command and registers it. WFTurningTool's
// constructor passes TurningDescription's result to its base; that result starts from the common
// values of RegionDescriptionOf, then gets the turning settings and the three key lists. Text
// serves this table both to the description and to callers outside. The numbers have gaps, so a
// row's position says nothing about its number, and the constants in the header's text struct must
// keep matching.
constexpr std::array<lingo::Entry, 22> kEnglish = {{
    {102, "Failed to connect to the drawing's events"},
    {103, "CAM Turning"},
    {104, "Click Turning Contour"},
    {105, "CAM Turning Tool"},
    {106, "&CAM|&Functions|Lathe &Turning"},
    {107, "Lathe &Turning"},
    {108, "Start Lathe Turning function"},
    {109, "Sorry, Not Implemented yet"},
    {110, "Select Finish or Cancel"},
    {111, "Click side of Turning"},
    {112, "Current Tool - "},
    {113, " can't perform Turning function"},
    {116, "Turning Setup"},
    {117, "One Step Back"},
    {118, "Finish"},
    {119, "Cancel"},
    {122, "Work contour doesn't intersect current blank contour"},
    {123, "NcTurning function cannot be performed."},
    {124, "Work Contour intersects current Blank contour at more than two points"},
    {127, "The operation cannot be performed for this contour because \"Auto Add Constraints\" button is "
          "active.\nYou can toggle \"Auto Add Constraints\" button off, or add constraints to the selected "
          "graphic, create a CAM contour, and try again."},
    {128, "No tool is selected in the job's tool set."},
    {129, "The value of \"%1\" is not a number this operation can use."},
}};

using K = lathecmd::LatheEntryKey;

// The entries in the order the first filling adds them: the grooving ones and three for the
// semi-finish pass.
const std::vector<K> kEntries = {K::StartPointX, K::StartPointZ, K::DepthPerPass, K::TrajectoryType,
                                 K::SemiFinishThickness, K::FinishThickness, K::SemiFinishFeed,
                                 K::SemiFinishSpeed, K::FinishFeed, K::FinishSpeed, K::Feed, K::Speed,
                                 K::FeedFactor, K::SpeedFactor, K::Direction, K::UnitsSystem, K::GroupName,
                                 K::ToolNumber, K::WorkOffset};
// The lengths a change of units converts, in this order.
const std::vector<K> kUnitEntries = {K::StartPointX, K::StartPointZ, K::DepthPerPass, K::SemiFinishThickness,
                                     K::FinishThickness};
// Finish's SetParameter calls, in this order.
const std::vector<K> kHandOver = {K::StartPointX, K::StartPointZ, K::DepthPerPass, K::TrajectoryType,
                                  K::FinishThickness, K::SemiFinishThickness, K::SemiFinishFeed,
                                  K::SemiFinishSpeed, K::FinishFeed, K::FinishSpeed, K::Direction,
                                  K::ToolNumber, K::Speed, K::Feed, K::SpeedFactor, K::FeedFactor};

}  // namespace

std::string Text(int32_t id) { return cmdkit::Texts(kComponent, kEnglish).Text(id); }

// The key lists are vectors filled during static initialisation, so this must not be called from
// another source file's static initialiser, where they may still be empty.
lathecmd::RegionDescription TurningDescription() {
  lathecmd::RegionDescription d =
      lathecmd::RegionDescriptionOf<text>(kComponent, &Text, text::kClickContour, kEngineProgId);
  // Both words come from the operation table, as the engine's program id in the header does, so
  // the three stay in step.
  d.toolKind = camprops::OperationWord(camprops::OpKind::Turning);
  d.setupKind = camprops::OperationWord(camprops::OpKind::Turning);
  d.helpText = Text(text::kCaption);  // where the help id belongs; the host reads it as 0
  // The picked contour keeps its name until Finish succeeds; a refused or cancelled run then has
  // no name to restore.
  d.renameAtPick = false;
  d.emptyPickWritesMode = true;
  d.splitAngle = 0.5;
  d.sideTrim = geometry::lathe::SideTrim::ToBlank;
  d.capAllowancesByBar = true;
  // The lists are not interchangeable. Units, group name and work offset are entries but are not
  // handed over, which makes 19 entries and 16 calls, and the finish thickness is handed over
  // before the semi-finish one although it is added after it.
  lathecmd::SetLatheEntries(d, kEntries, kUnitEntries, kHandOver);
  return d;
}

void RegisterNcTurningCmd() {
  // The texts go in before the command class, because constructing the tool already reads the
  // caption through Text.
  lingo::RegisterStrings(kComponent, kEnglish.data(), kEnglish.size());
  cmdkit::RegisterCommand<WFTurningTool>(kProgId, kClsid);
}

}  // namespace turncmd
