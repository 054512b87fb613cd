#pragma once
// The run-time estimate of an operation: the length of every toolpath segment of its
// "Trajectory" over its speed (rapid moves at ten times the feed), in minutes, written to
// the operation's "OperationTime".
#include "Graphic.h"

namespace opregen {

// Writes the estimate into the operation's "OperationTime" (a double). Without a
// "Trajectory" child, or when a segment cannot be read, the old value stays (a read that
// fails is told on the status line with its cause). A "Feed" of
// 0, not finite or unreadable writes 0; no infinite or NaN time is ever written. Every
// segment's vertex coordinate mode is back as it was when it returns. Never throws.
void ComputeOperationTime(host::Graphic& operation);

// The angle in [0, 2pi) with that sine and cosine, pi taken as 3.14159265 (the estimate's
// own constant, so that a quarter turn is 1.570796325).
double EstimateAngle(double sine, double cosine);

}  // namespace opregen
