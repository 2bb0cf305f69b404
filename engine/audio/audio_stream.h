#pragma once

#include <memory>
#include <string>

struct Mix_Chunk;

namespace engine {

// A decoded sound (WAV or OGG, recognised from the file's data, not its name). Loaded and cached by
// AudioServer::load_stream. On a mixer device it holds the samples converted to the device format;
// without a mixer it only knows its length.
class AudioStream {
public:
    AudioStream(std::string path, double length_seconds, std::shared_ptr<Mix_Chunk> chunk);

    const std::string& get_path() const { return path_; }
    double get_length() const { return length_; }
    // The decoded samples, or null when no mixer is open.
    const std::shared_ptr<Mix_Chunk>& get_chunk() const { return chunk_; }

private:
    std::string path_;
    double length_;
    std::shared_ptr<Mix_Chunk> chunk_;
};

} // namespace engine
