/*
 * Keeps an append-only list of named clips and hands them out by index or by name. An index
 * returned by add_clip() stays valid, because no method here removes or reorders clips. Names tie
 * the clips together: a clip stores its follower as text, which MusicPlayer looks up with
 * find_clip() when it needs it. load_clip_list() fills a new object line by line through
 * add_clip().
 */
#include "engine/audio/audio_stream_interactive.h"

#include "engine/audio/audio_server.h"
#include "engine/core/log.h"
#include "engine/io/path.h"

#include <fstream>
#include <sstream>

namespace engine {

int AudioStreamInteractive::add_clip(const std::string& name, std::shared_ptr<AudioStream> stream, bool loop,
                                     const std::string& next) {
    // An empty name is refused because an empty next means "stop", and a repeated one because
    // find_clip() returns the first match.
    if (name.empty() || find_clip(name) >= 0) {
        push_error("Audio: music clip name '{}' is empty or already used", name);
        return -1;
    }
    clips_.push_back(Clip{name, std::move(stream), loop, next});
    return get_clip_count() - 1;
}

// The pointer leads into clips_, so a later add_clip() can invalidate it.
const AudioStreamInteractive::Clip* AudioStreamInteractive::get_clip(int index) const {
    if (index < 0 || index >= get_clip_count()) return nullptr;
    return &clips_[static_cast<size_t>(index)];
}

std::string AudioStreamInteractive::get_clip_name(int index) const {
    const Clip* clip = get_clip(index);
    return clip != nullptr ? clip->name : std::string();
}

int AudioStreamInteractive::find_clip(std::string_view name) const {
    for (int i = 0; i < get_clip_count(); ++i) {
        if (clips_[static_cast<size_t>(i)].name == name) return i;
    }
    return -1;
}

std::vector<std::string> AudioStreamInteractive::get_clip_names() const {
    std::vector<std::string> names;
    names.reserve(clips_.size());
    for (const Clip& clip : clips_)
        names.push_back(clip.name);
    return names;
}

// Clips have to be added first: on an empty list even index 0 is refused.
void AudioStreamInteractive::set_initial_clip(int index) {
    if (index < 0 || index >= get_clip_count()) {
        push_error("Audio: initial music clip {} out of range (0..{})", index, get_clip_count() - 1);
        return;
    }
    initial_clip_ = index;
}

std::shared_ptr<AudioStreamInteractive> AudioStreamInteractive::load_clip_list(const std::string& path) {
    std::ifstream file(path::globalize(path));
    if (!file) {
        push_error("Audio: cannot read the music clip list '{}'", path);
        return nullptr;
    }
    const std::string folder = path::get_base_dir(path);
    auto music = std::make_shared<AudioStreamInteractive>();
    std::string line;
    int number = 0;
    while (std::getline(file, line)) {
        ++number;
        // A CRLF file leaves the '\r' on the line, where it would make "once" fail the check below
        // or become part of the next name.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty() || line[0] == '#') continue;
        std::vector<std::string> fields;
        std::stringstream parts(line);
        std::string field;
        while (std::getline(parts, field, '\t'))
            fields.push_back(field);
        if (fields.size() < 3 || fields[0].empty() || fields[1].empty() ||
            (fields[2] != "loop" && fields[2] != "once")) {
            push_error("Audio: {}:{}: expected name, file, loop|once and next clip", path, number);
            return nullptr;
        }
        // The follower is not looked up here, so a line may name a clip that comes later in the
        // list.
        const std::string next = fields.size() > 3 ? fields[3] : std::string();
        // A clip whose file does not load stays in the list (silent), so later clips keep their index.
        std::shared_ptr<AudioStream> stream =
            AudioServer::get().load_stream_on_demand(path::join(folder, fields[1]));
        music->add_clip(fields[0], std::move(stream), fields[2] == "loop", next);
    }
    return music;
}

} // namespace engine
