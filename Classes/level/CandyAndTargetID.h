// The piece and target ids of the board. They are part of the level format, which the level tools write
// too, so the ids live in the framework's formats folder; this header keeps the board's include name.
#pragma once

#include "qelCore/formats/CandyAndTargetID.h"
