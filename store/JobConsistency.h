#pragma once
// Whether a drawing holds only what its job holds: operation graphics outside the job,
// removed material of no operation, two parts of one name, ties that name graphics the
// drawing does not hold. `kcam info` prints what it finds as a warning, and the tests ask
// it after every command, Undo, Redo and Delete.
#include <string>
#include <vector>

#include "Drawing.h"

namespace jobstore {

// One text per fault found, in drawing order; empty for a drawing in order. Graphics that
// carry the deleted mark are passed over: only an undo record can bring them back, and
// the drawing file does not hold them.
std::vector<std::string> JobOrphans(const host::Drawing& d);

// The faults as one line ("the drawing holds what its job does not: ...; ..."), or empty.
std::string JobOrphansLine(const host::Drawing& d);

}  // namespace jobstore
