#pragma once
// All interval actions in one include: the base (ActionIntervalBase.h) and one file per kind of action.
// Code may include the file of the kind it uses instead.
#include "engine/actions/ActionCamera.h"
#include "engine/actions/ActionColor.h"
#include "engine/actions/ActionCompose.h"
#include "engine/actions/ActionIntervalBase.h"
#include "engine/actions/ActionMove.h"
#include "engine/actions/ActionPath.h"
#include "engine/actions/ActionTransform.h"
