#pragma once

#include "class_look.h"
#include "figure_layers.h"
#include "pose.h"

namespace art {

// Paints a standing figure facing right on the shared template: legs and torso on the body layer,
// both arms with their props on the arms layer, face and headgear on the head layer.
class HumanoidPainter {
public:
    static void paint(const ClassLook& look, const Pose& pose, FigureLayers& layers);
};

} // namespace art
