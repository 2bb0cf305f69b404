#pragma once

#include "synth_voice.h"

#include <string>
#include <vector>

// The list of sound effects: one line per file, "<file name> key=value ...". "like=<earlier file>"
// starts from an earlier sound's parameters, so variants of one family only list what differs.
class SoundList {
public:
    struct Sound {
        std::string file; // relative to the effects folder, e.g. "ui_sfx/small_click.wav"
        SynthVoice voice;
    };

    bool load(const std::string& path, std::string& error);
    const std::vector<Sound>& sounds() const { return sounds_; }

private:
    std::vector<Sound> sounds_;
};
