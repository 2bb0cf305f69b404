#pragma once

#include "synth_voice.h"

#include <map>
#include <set>
#include <string>
#include <vector>

// Music clips written as text scores. A clip block:
//   clip "Forest Theme" file=forest_theme.wav bpm=120 loop [next="Other Clip"] [like="Base Clip"]
//        [mute=inst,inst] [lp=Hz] [gain=0..2]
//   inst <name> key=value ...           (a SynthVoice; its f is the pitch of an "x" hit)
//   track <inst> [*repeats] <notes...>  (C4, F#3, Bb2, chords C4+E4+G4, rest "-", hit "x";
//                                         ":beats" after a note sets its length, default 1 beat)
//   end
// "like" copies the instruments and tracks of an earlier clip; its own lines add to them.
class MusicScore {
public:
    struct Note {
        double start_beat = 0.0;
        double beats = 1.0;
        double freq = 0.0; // 0 = the instrument's own pitch
    };
    struct Track {
        std::string instrument;
        std::vector<Note> notes;
        double length_beats = 0.0;
    };
    struct Clip {
        std::string name;
        std::string file;
        double bpm = 120.0;
        bool loop = false;
        std::string next;
        double lowpass = 0.0;
        double gain = 1.0;
        std::set<std::string> muted;
        std::map<std::string, SynthVoice> instruments;
        std::vector<Track> tracks;
    };

    bool load(const std::string& path, std::string& error);
    const std::vector<Clip>& clips() const { return clips_; }

    static bool parse_pitch(const std::string& text, double& freq);

private:
    std::vector<Clip> clips_;
};
