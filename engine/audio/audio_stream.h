#pragma once

#include <memory>
#include <string>

struct Mix_Chunk;

namespace engine {

// A sound (WAV or OGG, recognised from the file's data, not its name). Loaded and cached by
// AudioServer::load_stream, which decodes it at once: on a mixer device it holds the samples converted
// to the device format; without a mixer it only knows its length. A stream from
// AudioServer::load_stream_on_demand (music) knows only its file and length: the server decodes it when
// a voice starts it and lets the samples go when nothing plays or holds them any more.
class AudioStream {
public:
    AudioStream(std::string path, double length_seconds, std::shared_ptr<Mix_Chunk> chunk,
                bool on_demand = false);

    const std::string& get_path() const { return path_; }
    double get_length() const { return length_; }
    // The decoded samples, or null when no mixer is open (and always for an on-demand stream).
    const std::shared_ptr<Mix_Chunk>& get_chunk() const { return chunk_; }
    bool is_on_demand() const { return on_demand_; }

private:
    std::string path_;
    double length_;
    std::shared_ptr<Mix_Chunk> chunk_;
    bool on_demand_;
};

} // namespace engine
