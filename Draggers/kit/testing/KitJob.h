#pragma once
// A job for the status polls' tests and benchmark, made through the job store in the
// drawing that the store works on (the active drawing of the process's application): a
// part, a tool set with flat end mills, the control kind, and lines that fill the drawing.
#include <cstdint>

#include "Drawing.h"
#include "NcJobStore.h"

namespace cmdkit::testing {

struct KitJob {
  bool part = true;
  int32_t tools = 2;         // flat end mills T1, T2 ...; -1: no tool set at all
  int32_t controlKind = 0;   // 1: a lathe control
  int32_t lines = 0;         // plain lines beside the job's graphics
};

// Registers the job store and builds the job into `d`, which must be the active drawing
// of host::Application::Instance().
void BuildKitJob(host::Drawing& d, const KitJob& job);

}  // namespace cmdkit::testing
