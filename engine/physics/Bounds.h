#pragma once
// Colliders and bodies report their extent in world space with the engine's one box type, so
// code that measures meshes and asks the physics world can use both.

#include "engine/core/Math.h"
#include "engine/geometry/Bounds.h"
