// Joined contours: the ID list, the join ties and the join graphic of one source.
#include "JoinTies.h"

#include "CAMProps.h"
#include "ComError.h"
#include "ContourGraphic.h"
#include "Curves.h"
#include "InitializeContour.h"
#include "ParseIdList.h"
#include "TryConvert.h"

namespace cmdkit {

namespace {

// An ellipse or elliptic arc is traced: the tie server and the engines read polylines.
host::GraphicPtr TracedCopy(host::Drawing& drawing, const host::Graphic& source) {
  geometry::Contour contour;
  geometry::InitializeContour reader(geometry::InitializeOptions::ForMillingCmd());
  reader.RunInitialize(source, contour, 0, 0);
  if (contour.NumSegm <= 0)
    throw com::ComError(com::E_INVALIDARG,
                        "graphic " + std::to_string(source.ID()) + " has no contour to join",
                        "cmdkit.MakeJoinGraphic");
  return WriteContourGraphic(contour, drawing.Graphics(), ContourGraphicPreset::ForSideMillCmd());
}

}  // namespace

std::string FormatJoinIds(std::span<const int32_t> ids) {
  std::string text;
  for (int32_t id : ids) text += std::to_string(id) + ' ';
  return text;
}

std::string JoinIdsText(const host::Graphic& g) {
  const com::Variant v = g.GetProperty(kJoinIdsProperty);
  if (v.IsEmpty() || v.IsNull()) return {};
  if (v.IsString()) return v.ToString();
  try {
    // A list written as a bare number names that one graphic.
    return v.ToString();
  } catch (const com::ComError& e) {
    if (!com::IsConversionFailure(e)) throw;
    return {};  // an object or array is no list of IDs
  }
}

void WriteJoinIds(host::Graphic& contour, std::span<const int32_t> ids) {
  contour.SetProperty(kJoinIdsProperty, com::Variant(FormatJoinIds(ids)));
}

std::vector<int32_t> ReadJoinIds(const host::Graphic& g) {
  std::vector<int32_t> ids;
  int32_t count = 0;
  if (!geometry::ParseIdList(JoinIdsText(g), ids, count)) return {};
  ids.resize(static_cast<size_t>(count));
  return ids;
}

void AddJoinTies(host::Drawing& drawing, std::span<const host::GraphicPtr> sources,
                 const host::GraphicPtr& contour) {
  for (const auto& source : sources) drawing.TieSets().Add(kJoinTieProgId, source, contour, 0, 0);
}

host::GraphicPtr MakeJoinGraphic(host::Drawing& drawing, const host::GraphicPtr& source) {
  if (!source || !source->InDrawing() || source->Drawing().get() != &drawing)
    throw com::ComError(com::E_INVALIDARG, "the join source is not in this drawing",
                        "cmdkit.MakeJoinGraphic");
  host::GraphicPtr join =
      host::IsElliptic(*source) ? TracedCopy(drawing, *source) : source->Duplicate();
  // Entered at once, so that the record around the command's step takes it back (and its
  // tie with it) when a later part of the step fails.
  if (auto record = drawing.OpenUndoRecord()) record->AddGraphic(join, host::UndoAction::Added);
  join->SetPenColor(kJoinPenColor);
  join->SetPenWidth(kJoinPenWidth);
  join->SetLayer(camprops::ContoursLayer());
  const int32_t id = source->ID();
  WriteJoinIds(*join, std::span<const int32_t>(&id, 1));
  AddJoinTies(drawing, std::span<const host::GraphicPtr>(&source, 1), join);
  join->Draw();
  return join;
}

}  // namespace cmdkit
