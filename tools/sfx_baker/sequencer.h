#pragma once

#include "music_score.h"

#include <vector>

// Renders a music clip: every note is one SynthVoice sounded at its pitch for its length. A looping
// clip is exactly its tracks' length and the notes ringing past its end wrap to its start, so the
// loop joins without a gap; other clips keep their ringing tail.
class Sequencer {
public:
    static std::vector<float> render(const MusicScore::Clip& clip);
};
