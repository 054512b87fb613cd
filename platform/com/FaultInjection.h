#pragma once
// What a test does with the fault points of FaultPoint.h: counts the calls of each step,
// or arms one call of one step to fail. Only test programs link it (KcamFaultInjection),
// and linking it replaces the program's fault points, which never fail.
#include <map>
#include <string>
#include <string_view>

namespace com::faults {

// The calls of each step since the last Count or Arm.
using Calls = std::map<std::string, int, std::less<>>;

// Counts the calls of every step from now on, failing none.
void Count();
// From now on the `n`th call (from 1) of `step` fails, and the calls are counted afresh.
void Arm(std::string_view step, int n);
// The calls counted so far.
Calls Counted();
// Whether the armed call was reached, so that its step failed.
bool Tripped();
// The text of the failure injected at the `n`th call of `step`.
std::string InjectedText(std::string_view step, int n);

// Counts while it lives (Arm with a step fails that call); counts nothing once gone.
class Scope {
 public:
  Scope() { Count(); }
  Scope(std::string_view step, int n) { Arm(step, n); }
  ~Scope();
  Scope(const Scope&) = delete;
  Scope& operator=(const Scope&) = delete;
};

}  // namespace com::faults
