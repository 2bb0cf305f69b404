#pragma once

#include "class_look.h"
#include "figure_layers.h"
#include "part_library.h"
#include "pose.h"

namespace art {

// Paints the non-human bodies (beasts, insects, flyers, slimes, plants, spirits, serpents,
// elementals, golems, the mimic and demons) facing right onto the body layer.
class CreaturePainter {
public:
    static void paint(const ClassLook& look, const Pose& pose, const PartLibrary& parts,
                      FigureLayers& layers);
};

} // namespace art
