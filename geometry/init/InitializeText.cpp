/*
 * Turns a text graphic into one list of contours per letter. RunInitializeText holds the graphic
 * in mode 3 through a scope object, lets ReadLetter cut each child's vertices into runs at the
 * pen-up vertices, then gives closed runs their direction. Results gather in a local list that is
 * moved out at the end, so an error on the way leaves ContsLetters as it was, though NumLetter is
 * already 0.
 */
#include "InitializeText.h"

#include <cmath>

#include "ContourGeometry.h"
#include "ContourRoles.h"
#include "PointIntoContour.h"
#include "TryConvert.h"

namespace geometry {

namespace {


// Sets "TextMode" to 3 for its lifetime and puts the kept value back.
class TextModeScope {
 public:
  explicit TextModeScope(host::Graphic& g) : g_(g) {
    com::Variant v = g.Properties().Get("TextMode");
    try {
      kept_ = v.IsEmpty() ? int16_t{0} : v.ToI2();
    } catch (const com::ComError& e) {
      // Only a failed conversion is absorbed, counting as mode 0; another error leaves here before
      // the mode has been changed.
      if (!com::IsConversionFailure(e)) throw;
      kept_ = 0;
    }
    if (kept_ != 3) g.Properties().Set("TextMode", com::Variant(int16_t{3}));
  }
  ~TextModeScope() {
    try {
      if (kept_ != 3) g_.Properties().Set("TextMode", com::Variant(kept_));
    } catch (const std::exception&) {
      // A destructor cannot raise; the text is then left in mode 3.
    }
  }
  TextModeScope(const TextModeScope&) = delete;
  TextModeScope& operator=(const TextModeScope&) = delete;

 private:
  host::Graphic& g_;
  int16_t kept_ = 0;
};

Contours ReadLetter(const host::Graphic& letter) {
  const auto& v = letter.Vertices();
  const int32_t n = v.Count();
  std::vector<Contour> runs;
  Contour run;
  bool open = false;
  auto finish = [&] {
    if (open && run.NumSegm > 0) runs.push_back(run);
    run = Contour();
    open = false;
  };
  // Edge m runs from vertex m - 1 to vertex m, so the flag of vertex 0 is not looked at.
  for (int32_t m = 1; m < n; ++m) {
    const auto& vm = v.Data()[m];
    if ((vm.flags & host::VertexPenDown) == 0) {
      finish();
      continue;
    }
    open = true;
    const auto& prev = v.Data()[m - 1];
    Segment s;
    s.SegType = segtype::kLine;
    s.xyBeg = {prev.x, prev.y, 0};
    s.xyEnd = {vm.x, vm.y, 0};
    LineLengthAngle(prev.x, prev.y, vm.x, vm.y, s.L, s.Alp[0]);
    s.Alp[1] = s.Alp[0];
    // A short edge is dropped and the next one still starts at the vertex after it, which leaves a
    // small gap in the run.
    if (s.L > tol::kPoint) run.AddSegment(s);
  }
  finish();
  Contours out;
  PointIntoContour inside;
  for (size_t i = 0; i < runs.size(); ++i) {
    Contour c = runs[i];
    c.ParentIndex = 0;
    c.ConType = RoleText(ContourRole::External);
    if (i > 0 && inside.PointInsideContour(runs[0], c.Segm[0].xyBeg[0], c.Segm[0].xyBeg[1]) == 1)
      c.ConType = RoleText(ContourRole::Internal);
    out.AddContour(c);
  }
  return out;
}

}  // namespace

bool RunInitializeText(host::Graphic& GrText, int32_t& NumLetter,
                       std::vector<Contours>& ContsLetters) {
  NumLetter = 0;
  if (GrText.TypeName() != "TEXT") return false;
  TextModeScope mode(GrText);
  const auto letters = GrText.Graphics().Live();
  if (letters.empty()) return false;
  std::vector<Contours> result;
  for (const auto& letter : letters) result.push_back(ReadLetter(*letter));
  for (auto& letter : result)
    for (int32_t i = 0; i < letter.NumCont; ++i) {
      Contour& c = letter.Cont[i];
      // Every stored run has a segment, as finish drops the empty ones, so first and last exist.
      const auto& first = c.Segm[0];
      const auto& last = c.Segm[c.NumSegm - 1];
      const bool closed = std::fabs(first.xyBeg[0] - last.xyEnd[0]) < tol::kPoint &&
                          std::fabs(first.xyBeg[1] - last.xyEnd[1]) < tol::kPoint;
      if (closed && ContourOrientation(c) != 1) ReverseContour(c);
      c.ClickDirection = 1;
    }
  NumLetter = static_cast<int32_t>(result.size());
  ContsLetters = std::move(result);
  return true;
}

}  // namespace geometry
