#pragma once
// The engine kit: what every operation engine carries unchanged.
#include "BlockSet.h"
#include "EngineHost.h"
#include "EnginePlumbing.h"
#include "Messages.h"
#include "ParameterSet.h"
#include "RemovedMaterialDisplay.h"
#include "ToolReading.h"
#include "TrajectoryGraphic.h"
#include "MillingParameters.h"
