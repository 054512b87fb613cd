#pragma once
// The 3D boolean server: unites, subtracts and intersects solid graphics and gives the
// result as a new free graphic of kind "WFW60ACISSOLID" in the first operand's drawing.
//
// Who owns what: when an operation gives a solid, the first operand is deleted when
// SwitchA is on and the second when SwitchB is on (deletion enters the open undo
// record). When it gives nothing, both stay untouched. AddBack deletes the blank on
// success whatever the switches and never touches the body. Operands that are nothing,
// not solids, or the same graphic answer nothing; a deleted operand raises ComError.
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "Graphic.h"
#include "Object.h"

namespace solids {

inline constexpr const char* kBoolean3DProgId = "NcSolidBool.Boolean3D.1";
inline constexpr const char* kBoolean3DClsid = "{40C92B8E-8214-4A93-B4FE-2F53D2DC9F83}";
inline constexpr const char* kBoolean3DIid = "{23EB6FAF-6223-42E0-9FC2-86A776478B11}";

class Boolean3D : public com::Object {
 public:
  std::string ClassName() const override { return kBoolean3DProgId; }

  bool SwitchA() const { return switchA_; }
  void SetSwitchA(bool on) { switchA_ = on; }
  bool SwitchB() const { return switchB_; }
  void SetSwitchB(bool on) { switchB_ = on; }

  host::GraphicPtr Union(const host::GraphicPtr& a, const host::GraphicPtr& b);
  host::GraphicPtr Subtract(const host::GraphicPtr& a, const host::GraphicPtr& b);
  host::GraphicPtr Intersect(const host::GraphicPtr& a, const host::GraphicPtr& b);
  // Unites a body with every piece in one call; when that fails, one union at a time
  // in list order, leaving out only the pieces that fail. Ownership as in Union (the
  // body as first operand, each united piece as second). Nothing when no piece unites.
  host::GraphicPtr UnionAll(const host::GraphicPtr& body,
                            const std::vector<host::GraphicPtr>& pieces);
  // The same for subtraction: every piece cut out of the body in one call (one check of
  // the result), else one at a time, leaving out the pieces that fail.
  host::GraphicPtr SubtractAll(const host::GraphicPtr& body,
                               const std::vector<host::GraphicPtr>& pieces);
  // UnionAll and SubtractAll take one piece at a time from the start (for comparisons and
  // benchmarks).
  void SetOneAtATime(bool on) { oneAtATime_ = on; }
  // Fuses the touching solids of a result graphic into one and merges faces of one
  // surface; answers the graphic itself. Other graphics are left as they are.
  host::GraphicPtr MakeSingleBody(const host::GraphicPtr& g);
  // The body united back into the blank: the blank is deleted on success, the body never.
  host::GraphicPtr AddBack(const host::GraphicPtr& blank, const host::GraphicPtr& body);
  // Operations stop once this time has passed and answer nothing, as if they had failed
  // (operands untouched); none: no limit.
  using Clock = std::chrono::steady_clock;
  void SetDeadline(std::optional<Clock::time_point> at) { deadline_ = at; }
  std::optional<Clock::time_point> Deadline() const { return deadline_; }
  bool PastDeadline() const { return deadline_ && Clock::now() >= *deadline_; }
  // Rebuilds a stale solid from its definition.
  void Refresh(const host::GraphicPtr& g);

  com::Variant Invoke(std::string_view name, com::InvokeKind kind,
                      std::vector<com::Variant>& args) override;

 private:
  host::GraphicPtr AllAtOnce(bool fuse, const host::GraphicPtr& body,
                             const std::vector<host::GraphicPtr>& pieces);
  bool switchA_ = false;
  bool switchB_ = false;
  bool oneAtATime_ = false;
  std::optional<Clock::time_point> deadline_;
};

// Registers Boolean3D with the object factory under its ProgID and class id.
void RegisterBoolean3D();

// For tests: pieces for which this answers true are refused by every union, as if
// OpenCASCADE failed on them. Null restores normal work.
void SetUnionRefusalForTests(std::function<bool(const host::Graphic&)> refuse);

}  // namespace solids
