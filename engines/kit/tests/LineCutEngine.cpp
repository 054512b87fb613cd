/*
 * Registers a small line-cutting engine and turns a picked polyline into a committed toolpath.
 * Calls by name enter through Invoke, which resolves them against the engine's row. CreateBlockSet
 * stores the current parameters in a new block set; UpdateBlockSet later loads them back, checks
 * them and the tool, builds the moves and hands the drawn path to the kit. Each failed check
 * returns false before a trajectory is written.
 */
#include "LineCutEngine.h"

#include "Lingo.h"

namespace kittest {

using com::Variant;

namespace {

// UpdateBlockSet shows 119 by its number, but fetches 118 as text because %1 must first be
// replaced with the tool number.
constexpr lingo::Entry kTexts[] = {
    {101, "Current Tool - "},
    {102, " can't perform Line Cut function"},
    {103, "Line Cut"},
    {105, "Please, check parameters."},
    {106, "Line Cut cannot be performed."},
    {118, "Tool %1 is missing or cannot be read."},
    {119, "Depth must be below the top."},
};

}  // namespace

const engines::EngineRow& LineCutRow() {
  static const engines::EngineRow kRow{"KitTestLineCut", "", kProgId,
                                      "{0D7E6D4A-3C1B-4F0E-9A55-6B7C3E2F1A90}", "LineCut",
                                      "DoLineCut", "RemovedBodyLine;AddBodyToPart",
                                      "RemovedBodyLine"};
  return kRow;
}

// CreateBlockSet and UpdateBlockSet look parameters up by these name strings, so a rename here
// must be made there too.
const std::array<enginekit::ParamSpec, 4>& LineCutParameters() {
  using K = enginekit::ParamKind;
  static const std::array<enginekit::ParamSpec, 4> kTable{{
      {"ToolNumber", K::Long, 1, 1},
      {"MaterialZTop", K::Double, 0, 0, nullptr, enginekit::ParamRule::Bounded},
      {"FinalZDepth", K::Double, -0.25, -5, nullptr, enginekit::ParamRule::Bounded},
      {"Feed", K::Double, 4.5, 115, nullptr, enginekit::ParamRule::Positive},
  }};
  return kTable;
}

void RegisterLineCut(com::ObjectFactory& factory) {
  // The texts go in under kComponent, the same key the engine's Messages member is built with; the
  // two must stay equal for the numbers to resolve.
  lingo::RegisterStrings(kComponent, kTexts, std::size(kTexts));
  enginekit::RegisterEngine(factory, LineCutRow(), [] { return std::make_shared<LineCut>(); });
}

LineCut::LineCut() = default;

Variant LineCut::Invoke(std::string_view name, com::InvokeKind kind, std::vector<Variant>& args) {
  return engines::InvokeEngineMember(*this, LineCutRow(), name, kind, args);
}

jobstore::CAMBlockSetPtr LineCut::CreateBlockSet(host::GraphicSet& set) {
  return enginekit::CreateBlockSet(
      set,
      [this](jobstore::CAMBlockSet& bs) {
        // The first four entries carry only a name. OperationType is not in the parameter table,
        // so it brings its value from the engine row.
        const enginekit::ParamWrite writes[] = {
            {"ToolNumber"}, {"MaterialZTop"}, {"FinalZDepth"}, {"Feed"},
            {"OperationType", Variant(LineCutRow().operationType)}};
        params.SaveTo(bs, writes);
      },
      order);
}

bool LineCut::UpdateBlockSet(jobstore::CAMBlockSet& bs, bool) {
  // The outcome is judged by the list of unreadable parameters, not by the return value, and only
  // the first name is reported.
  SetParameters(bs);
  if (!params.Unreadable().empty()) {
    messages.ShowCheckText(
        enginekit::ParameterSet::UnreadableText("KitTestLineCut", params.Unreadable().front()));
    return false;
  }
  std::string subType;
  switch (enginekit::CheckToolKind(bs, kToolOperation, messages, subType)) {
    case enginekit::ToolKindCheck::Missing:
      messages.ShowCheckText(enginekit::FillFirst(messages.Text(118),
                                                  std::to_string(enginekit::BlockSetToolNumber(bs))));
      return false;
    case enginekit::ToolKindCheck::Refused:
      return false;
    case enginekit::ToolKindCheck::Ok:
      break;
  }
  if (enginekit::ReadMillTool(bs, tool) != enginekit::ToolRead::Ok) return false;
  // Written as a negated "less than" so that equal depths and NaN are refused too: top 0 with
  // depth 0 stops here.
  if (!(params.Number("FinalZDepth") < params.Number("MaterialZTop"))) {
    messages.ShowCheck(119);
    return false;
  }
  if (auto refusal = params.RuleRefusal("KitTestLineCut")) {
    messages.ShowCheckText(*refusal);
    return false;
  }
  // The path: a rapid to the first vertex, a plunge, then the polyline at depth.
  auto graphic = bs.GetGraphic();
  auto contours = bs.ContourGraphics();
  if (!graphic || !graphic->Drawing() || !contours || contours->Count() < 1) return false;
  const auto& v = contours->Item(0)->Vertices().Data();
  if (v.size() < 2) return false;
  const double top = params.Number("MaterialZTop"), z = params.Number("FinalZDepth");
  geometry::Contour path;
  auto move = [&](double x0, double y0, double z0, double x1, double y1, double z1, int16_t ud) {
    geometry::Segment s;
    s.SegType = geometry::segtype::kLine;
    s.xyBeg = {x0, y0, z0};
    s.xyEnd = {x1, y1, z1};
    s.UpDown = ud;
    path.AddSegment(s);
  };
  // Each move starts where the one before ended. With top 0, depth -5 and three vertices, the path
  // is 10 to 1, 1 to -5, then two cuts at -5: four segments.
  move(v[0].x, v[0].y, top + 10, v[0].x, v[0].y, top + 1, 0);
  move(v[0].x, v[0].y, top + 1, v[0].x, v[0].y, z, 2);
  for (size_t i = 1; i < v.size(); ++i) move(v[i - 1].x, v[i - 1].y, z, v[i].x, v[i].y, z, 1);
  if (failCompute) return false;
  enginekit::TrajectoryOptions options;
  options.maxArcAngle = enginekit::ReadMaxArcAngle();
  auto toolpath = enginekit::WriteTrajectoryGraphic(path, *graphic->Drawing(), options);
  if (!toolpath) return false;
  auto* server = host.Boolean3D().get();
  // Both callbacks capture locals by reference, so they may run only while this call lasts.
  return enginekit::CommitToolpath(
      bs, toolpath, [&] { enginekit::ReturnBodyToPart(bs, server); },
      [&] { enginekit::ShowRemovedMaterial(bs, server, [&] { return RemovedBody(bs); }); });
}

}  // namespace kittest
