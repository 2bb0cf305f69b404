#pragma once

#include "engine/audio/audio_stream.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

// A music stream made of named clips, played by MusicPlayer. Each clip has a stream, a loop flag and,
// when it does not loop, the clip that follows it by itself when it ends (an intro moving on to its
// loop). Playback starts at the initial clip.
class AudioStreamInteractive {
public:
    struct Clip {
        std::string name;
        std::shared_ptr<AudioStream> stream;
        bool loop = true;
        std::string next; // clip that follows when a non-looping clip ends; "" = stop
    };

    static constexpr const char* CLIP_LIST_FILE = "music_clips.txt";

    // Adds a clip at the end; returns its index, or -1 (reported) for an empty or repeated name.
    int add_clip(const std::string& name, std::shared_ptr<AudioStream> stream, bool loop,
                 const std::string& next = "");
    int get_clip_count() const { return static_cast<int>(clips_.size()); }
    const Clip* get_clip(int index) const;
    std::string get_clip_name(int index) const; // "" when out of range
    int find_clip(std::string_view name) const; // -1 when absent
    std::vector<std::string> get_clip_names() const;

    int get_initial_clip() const { return initial_clip_; }
    // An index outside the clips is reported and ignored.
    void set_initial_clip(int index);

    // Reads a clip list ("name<TAB>file<TAB>loop|once<TAB>next" per line, "#" comments) and opens each
    // file from the list's folder through the AudioServer, to be decoded when the clip plays. Returns null
    // (reported) when the list cannot be read or a line is bad; a clip whose file fails to load is reported
    // and kept without a stream (it plays as silence), so the clips after it keep their index.
    static std::shared_ptr<AudioStreamInteractive> load_clip_list(const std::string& path);

private:
    std::vector<Clip> clips_;
    int initial_clip_ = 0;
};

} // namespace engine
