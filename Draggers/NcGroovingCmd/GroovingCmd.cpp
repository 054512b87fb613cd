// The grooving command's description: its texts, entries and hand-over order.
#include "GroovingCmd.h"

#include <array>

#include "HostTool.h"
#include "Lingo.h"
#include "ObjectFactory.h"
#include "RegionEntries.h"
#include "Texts.h"
#include "Tools.h"

namespace groovecmd {

namespace {

constexpr std::array<lingo::Entry, 22> kEnglish = {{
    {102, "CAM Groove"},
    {103, "Define Groove Contour"},
    {104, "Current Tool - "},
    {105, " can't perform Groove function"},
    {106, "CAM Groove Tool"},
    {107, "&CAM|&Functions|Lathe &Groove"},
    {108, "&Lathe Groove"},
    {109, "Start Lathe Groove function"},
    {110, "Sorry, Not Implemented yet"},
    {111, "Select Finish or Cancel"},
    {113, "Click side of Groove"},
    {115, "Groove Setup"},
    {116, "One Step Back"},
    {117, "Finish"},
    {118, "Cancel"},
    {122, "Work contour doesn't intersect current blank contour"},
    {123, "NcGrooving function cannot be performed."},
    {124, "Work Contour intersects current Blank contour at more than two points"},
    {127, "Failed to connect to the drawing's events"},
    {128, "The operation cannot be performed for this contour because \"Auto Add Constraints\" button is "
          "active.\nYou can toggle \"Auto Add Constraints\" button off, or add constraints to the selected "
          "graphic, create a CAM contour, and try again."},
    {130, "No tool is selected in the job's tool set."},
    {131, "The value of \"%1\" is not a number this operation can use."},
}};

using K = lathecmd::LatheEntryKey;

// The entries in the order the first filling adds them.
const std::vector<K> kEntries = {K::StartPointX, K::StartPointZ, K::DepthPerPass, K::TrajectoryType,
                                 K::FinishThickness, K::FinishFeed, K::FinishSpeed, K::Feed, K::Speed,
                                 K::FeedFactor, K::SpeedFactor, K::Direction, K::UnitsSystem, K::GroupName,
                                 K::ToolNumber, K::WorkOffset};
// The lengths a change of units converts, in this order.
const std::vector<K> kUnitEntries = {K::StartPointX, K::StartPointZ, K::DepthPerPass, K::FinishThickness};
// Finish's SetParameter calls, in this order.
const std::vector<K> kHandOver = {K::StartPointX, K::StartPointZ, K::DepthPerPass, K::TrajectoryType,
                                  K::FinishThickness, K::FinishFeed, K::FinishSpeed, K::Direction,
                                  K::ToolNumber, K::Speed, K::Feed, K::SpeedFactor, K::FeedFactor};

}  // namespace

std::string Text(int32_t id) { return cmdkit::Texts(kComponent, kEnglish).Text(id); }

lathecmd::RegionDescription GrooveDescription() {
  lathecmd::RegionDescription d =
      lathecmd::RegionDescriptionOf<text>(kComponent, &Text, text::kDefineContour, kEngineProgId);
  d.toolKind = camprops::OperationWord(camprops::OpKind::Groove);
  d.setupKind = "Grooving";
  d.helpId = kHelpId;
  // The rest as a description starts: the work contour renamed at the pick, no mode word on
  // an empty pick, splits at the base angle 1.
  lathecmd::SetLatheEntries(d, kEntries, kUnitEntries, kHandOver);
  return d;
}

void RegisterNcGroovingCmd() {
  lingo::RegisterStrings(kComponent, kEnglish.data(), kEnglish.size());
  cmdkit::RegisterCommand<WFGrooveTool>(kProgId, kClsid);
}

}  // namespace groovecmd
