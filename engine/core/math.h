#pragma once

// Convenience header: every math type of the core.
#include "engine/core/color.h"
#include "engine/core/math_funcs.h"
#include "engine/core/rect2.h"
#include "engine/core/rect2i.h"
#include "engine/core/transform2d.h"
#include "engine/core/vector2.h"
#include "engine/core/vector2i.h"
