/*
 * Only stores the values it is given, taking over path and samples by move; it decodes nothing.
 */
#include "engine/audio/audio_stream.h"

#include <utility>

namespace engine {

AudioStream::AudioStream(std::string path, double length_seconds, std::shared_ptr<Mix_Chunk> chunk,
                         bool on_demand)
    : path_(std::move(path)), length_(length_seconds), chunk_(std::move(chunk)), on_demand_(on_demand) {}

} // namespace engine
