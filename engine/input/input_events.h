#pragma once

// Every input event type in one include.
#include "engine/input/input_event.h"
#include "engine/input/input_event_action.h"
#include "engine/input/input_event_key.h"
#include "engine/input/input_event_mouse_button.h"
#include "engine/input/input_event_mouse_motion.h"
#include "engine/input/input_event_screen_drag.h"
#include "engine/input/input_event_screen_touch.h"
#include "engine/input/input_event_text.h"
