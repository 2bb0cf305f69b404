/*
 * Turns requests to play a sound into voices that a clock moves on, with SDL_mixer channels
 * attached when a device is open. Starting a voice gets decoded samples for its stream, swaps in a
 * resampled copy when the pitch differs, and binds a free channel; a voice that gets no channel
 * still runs by the clock. Bus and voice levels reach the device through one gain function, rerun
 * after a bus changes. Voices end when they are stopped or when a step finds them finished, so
 * something must keep advancing them.
 */
#include "engine/audio/audio_server.h"

#include "engine/audio/audio_math.h"
#include "engine/core/log.h"
#include "engine/io/path.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace engine {

namespace {

// Each server keeps the one that was current before it in previous_, so servers created and
// destroyed in nested order restore one another.
AudioServer* g_current = nullptr;
std::unique_ptr<AudioServer> g_default;
bool g_mixer_in_use = false; // SDL_mixer has one set of channels: only one server may own it

// The deleter tests for null because a shared_ptr made from a null pointer still runs its custom
// deleter when the last owner goes.
std::shared_ptr<Mix_Chunk> own_chunk(Mix_Chunk* chunk) {
    return std::shared_ptr<Mix_Chunk>(chunk, [](Mix_Chunk* c) {
        if (c != nullptr) Mix_FreeChunk(c);
    });
}

// The length in seconds of an uncompressed WAV file, read from its header; negative when the file
// cannot be read or is not one (the caller then decodes it to learn its length).
double wav_header_length(const std::string& real_path) {
    SDL_RWops* file = SDL_RWFromFile(real_path.c_str(), "rb");
    if (file == nullptr) return -1.0;
    struct Closer {
        SDL_RWops* f;
        ~Closer() { SDL_RWclose(f); }
    } closer{file};
    char riff[12];
    if (SDL_RWread(file, riff, 1, sizeof riff) != sizeof riff || std::memcmp(riff, "RIFF", 4) != 0 ||
        std::memcmp(riff + 8, "WAVE", 4) != 0)
        return -1.0;
    // Stays 0 until a format chunk is read, so a data chunk that comes first gives -1 and no
    // division by zero.
    Uint32 byte_rate = 0;
    // Chunks until "data"; a file this small has only a handful, the bound stops a malformed one.
    for (int chunks = 0; chunks < 64; ++chunks) {
        char id[4];
        if (SDL_RWread(file, id, 1, 4) != 4) return -1.0;
        const Uint32 size = SDL_ReadLE32(file);
        if (std::memcmp(id, "fmt ", 4) == 0) {
            if (size < 16) return -1.0;
            const Uint16 format = SDL_ReadLE16(file);
            SDL_ReadLE16(file); // channels
            SDL_ReadLE32(file); // frames per second
            byte_rate = SDL_ReadLE32(file);
            // PCM, IEEE float or the extensible form of either: a fixed number of bytes per second.
            if ((format != 1 && format != 3 && format != 0xFFFE) || byte_rate == 0) return -1.0;
            // Chunks are padded to an even length and the pad byte is not counted in size. With
            // size 18, 6 bytes remain after the 12 read; with 17, 5 remain plus 1 pad.
            if (SDL_RWseek(file, static_cast<Sint64>(size) - 12 + (size & 1u), RW_SEEK_CUR) < 0) return -1.0;
        } else if (std::memcmp(id, "data", 4) == 0) {
            if (byte_rate == 0) return -1.0;
            const Sint64 rest = SDL_RWsize(file) - SDL_RWtell(file);
            // A data chunk longer than the file (a cut-off file) plays what is there.
            const double bytes = std::min<double>(size, rest > 0 ? static_cast<double>(rest) : 0.0);
            // For example, 176400 bytes at 88200 bytes per second (22050 frames of 2 channels of
            // 16 bits) give 2.0 seconds.
            return bytes / byte_rate;
        } else if (SDL_RWseek(file, static_cast<Sint64>(size) + (size & 1u), RW_SEEK_CUR) < 0) {
            return -1.0;
        }
    }
    return -1.0;
}

} // namespace

// The order of the buses must match the BUS_ constants, which serve as indexes into buses_. Each
// send points to a lower index, so the walk in get_bus_effective_gain ends at Master, whose send
// is -1.
AudioServer::AudioServer(const Options& options) {
    buses_ = {{"Master", 0.0, false, -1},
              {"Music", 0.0, false, BUS_MASTER},
              {"SFX", 0.0, false, BUS_MASTER},
              {"SmallSFX", 0.0, false, BUS_MASTER}};
    open_device(options);
    previous_ = g_current;
    g_current = this;
}

// Channels are halted before their samples are let go, and the caches are emptied while the mixer
// is still open. Only the current server hands the role back to the one before it.
AudioServer::~AudioServer() {
    stop_all();
    pitched_.clear();
    pitched_lru_.clear();
    streams_.clear();
    on_demand_streams_.clear();
    decoded_.clear();
    close_device();
    if (g_current == this) g_current = previous_;
}

// The constructor itself sets g_current, so creating g_default is enough for the return below.
// g_default is written only when no server is current.
AudioServer& AudioServer::get() {
    if (g_current == nullptr) g_default = std::make_unique<AudioServer>();
    return *g_current;
}

AudioServer* AudioServer::get_singleton() {
    return g_current;
}

void AudioServer::shutdown() {
    g_default.reset();
}

void AudioServer::open_device(const Options& options) {
    silent_ = true;
    // A silent server keeps its voices without a device: it opens none, so no sound thread runs.
    if (options.silent) return;
    if (g_mixer_in_use) return; // a second server at once counts silently
    if (options.dummy_mixer && SDL_WasInit(SDL_INIT_AUDIO) == 0) {
        SDL_SetHint(SDL_HINT_AUDIODRIVER, "dummy");
    }
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        // No usable driver: fall back to SDL's dummy driver, so sounds still decode.
        SDL_SetHint(SDL_HINT_AUDIODRIVER, "dummy");
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
            push_warning("Audio: no audio device ({}); sound stays silent", SDL_GetError());
            return;
        }
    }
    sdl_audio_inited_ = true;
    if (Mix_OpenAudio(options.frequency, AUDIO_S16SYS, options.channels, options.chunk_size) != 0) {
        push_warning("Audio: cannot open the mixer ({}); sound stays silent", Mix_GetError());
        return;
    }
    int frequency = 0;
    Uint16 format = 0;
    int channels = 0;
    // The device may have been opened with values other than the ones asked for; lengths and
    // resampling must use the real ones.
    Mix_QuerySpec(&frequency, &format, &channels);
    // resample reads samples as int16_t and load_stream counts 2 bytes per sample, so another
    // format would give wrong sound and wrong lengths.
    if (format != AUDIO_S16SYS) {
        push_warning("Audio: the mixer runs in an unexpected sample format; sound stays silent");
        Mix_CloseAudio();
        return;
    }
    device_frequency_ = frequency;
    device_channels_ = channels;
    mixer_open_ = true;
    g_mixer_in_use = true;
    Mix_AllocateChannels(MIXER_CHANNELS);
    const char* driver = SDL_GetCurrentAudioDriver();
    // A dummy driver counts as silent unless dummy_mixer asks for the mixer path. mixer_open_
    // stays true either way, so streams are still decoded while voices get no channel.
    const bool dummy = driver == nullptr || std::strcmp(driver, "dummy") == 0;
    silent_ = options.silent || (dummy && !options.dummy_mixer);
}

// Undoes open_device in reverse order. Each step has its own flag because opening can stop
// halfway, and clearing the flags makes a second call do nothing.
void AudioServer::close_device() {
    if (mixer_open_) {
        Mix_HaltChannel(-1);
        Mix_CloseAudio();
        mixer_open_ = false;
        g_mixer_in_use = false;
    }
    if (sdl_audio_inited_) {
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        sdl_audio_inited_ = false;
    }
}

// --- Buses -------------------------------------------------------------------------------------------

bool AudioServer::valid_bus(int bus, const char* what) const {
    if (bus >= 0 && bus < get_bus_count()) return true;
    push_error("Audio: {}: bus index {} out of range (0..{})", what, bus, get_bus_count() - 1);
    return false;
}

int AudioServer::get_bus_index(std::string_view name) const {
    for (int i = 0; i < get_bus_count(); ++i) {
        if (buses_[static_cast<size_t>(i)].name == name) return i;
    }
    return -1;
}

std::string AudioServer::get_bus_name(int bus) const {
    return valid_bus(bus, "get_bus_name") ? buses_[static_cast<size_t>(bus)].name : std::string();
}

int AudioServer::get_bus_send(int bus) const {
    return valid_bus(bus, "get_bus_send") ? buses_[static_cast<size_t>(bus)].send : -1;
}

void AudioServer::set_bus_volume_db(int bus, double db) {
    if (!valid_bus(bus, "set_bus_volume_db")) return;
    // NaN would pass through the clamp in apply_gain, since comparisons with it are false, and
    // leave the channel volume unspecified.
    if (std::isnan(db)) {
        push_error("Audio: set_bus_volume_db: the volume of bus {} is not a number", bus);
        return;
    }
    buses_[static_cast<size_t>(bus)].volume_db = db;
    refresh_gains();
}

double AudioServer::get_bus_volume_db(int bus) const {
    return valid_bus(bus, "get_bus_volume_db") ? buses_[static_cast<size_t>(bus)].volume_db : 0.0;
}

void AudioServer::set_bus_volume_linear(int bus, double linear) {
    set_bus_volume_db(bus, linear_to_db(linear));
}

double AudioServer::get_bus_volume_linear(int bus) const {
    return valid_bus(bus, "get_bus_volume_linear") ? db_to_linear(buses_[static_cast<size_t>(bus)].volume_db)
                                                   : 0.0;
}

void AudioServer::set_bus_mute(int bus, bool mute) {
    if (!valid_bus(bus, "set_bus_mute")) return;
    buses_[static_cast<size_t>(bus)].mute = mute;
    refresh_gains();
}

bool AudioServer::is_bus_mute(int bus) const {
    return valid_bus(bus, "is_bus_mute") && buses_[static_cast<size_t>(bus)].mute;
}

// Walks the send links, multiplying as it goes: for SFX it takes the gain of SFX, then Master,
// then stops at send -1. With linear volumes 0.5 and 0.8 the result is 0.4, and a mute on either
// makes it 0.
double AudioServer::get_bus_effective_gain(int bus) const {
    if (!valid_bus(bus, "get_bus_effective_gain")) return 0.0;
    double gain = 1.0;
    // The chain ends at Master; the hop limit guards against a loop.
    for (int hops = 0; bus >= 0 && hops <= get_bus_count(); ++hops) {
        const Bus& b = buses_[static_cast<size_t>(bus)];
        if (b.mute) return 0.0;
        gain *= db_to_linear(b.volume_db);
        bus = b.send;
    }
    return gain;
}

// --- Streams -----------------------------------------------------------------------------------------

std::shared_ptr<AudioStream> AudioServer::load_stream(const std::string& path) {
    const auto cached = streams_.find(path);
    if (cached != streams_.end()) return cached->second;
    const std::string real = path::globalize(path);
    std::shared_ptr<AudioStream> stream;
    if (mixer_open_) {
        const char* error = nullptr;
        std::shared_ptr<Mix_Chunk> chunk = decode(real, &error);
        if (chunk == nullptr) {
            push_error("Audio: cannot load '{}': {}", path, error);
            return nullptr;
        }
        // The mixer has already converted the samples, so the device's rate and channel count
        // apply here, not the file's. The 2.0 is bytes per sample.
        const double bytes_per_second = static_cast<double>(device_frequency_) * device_channels_ * 2.0;
        stream = std::make_shared<AudioStream>(path, chunk->alen / bytes_per_second, std::move(chunk));
    } else {
        // No mixer: only the length is needed, which SDL can read from a WAV file.
        SDL_AudioSpec spec;
        Uint8* buffer = nullptr;
        Uint32 length = 0;
        if (SDL_LoadWAV_RW(SDL_RWFromFile(real.c_str(), "rb"), 1, &spec, &buffer, &length) == nullptr) {
            push_error("Audio: cannot load '{}': {}", path, SDL_GetError());
            return nullptr;
        }
        SDL_FreeWAV(buffer);
        const double frame_bytes = spec.channels * (SDL_AUDIO_BITSIZE(spec.format) / 8.0);
        const double seconds = spec.freq > 0 && frame_bytes > 0 ? length / frame_bytes / spec.freq : 0.0;
        stream = std::make_shared<AudioStream>(path, seconds, nullptr);
    }
    streams_.emplace(path, stream);
    return stream;
}

std::shared_ptr<Mix_Chunk> AudioServer::decode(const std::string& real_path, const char** error) const {
    SDL_RWops* file = SDL_RWFromFile(real_path.c_str(), "rb");
    if (file == nullptr) {
        *error = SDL_GetError();
        return nullptr;
    }
    // The file is closed here: the mixer does not close it on every failure.
    Mix_Chunk* chunk = Mix_LoadWAV_RW(file, 0);
    SDL_RWclose(file);
    if (chunk == nullptr) {
        *error = Mix_GetError();
        return nullptr;
    }
    return own_chunk(chunk);
}

std::shared_ptr<AudioStream> AudioServer::load_stream_on_demand(const std::string& path) {
    const auto cached = on_demand_streams_.find(path);
    if (cached != on_demand_streams_.end()) return cached->second;
    const std::string real = path::globalize(path);
    double seconds = wav_header_length(real);
    if (seconds < 0.0) {
        // Not a plain WAV: decode it once for its length (samples at the device's rate), then let go
        // unless it was loaded whole before.
        const bool loaded_before = streams_.count(path) != 0;
        // load_stream puts its result in streams_, which would keep the samples alive; the erase
        // below drops that entry, and the local handle lets go at the end of this block.
        std::shared_ptr<AudioStream> decoded = load_stream(path);
        if (decoded == nullptr) return nullptr;
        seconds = decoded->get_length();
        if (!loaded_before) streams_.erase(path);
    }
    auto stream = std::make_shared<AudioStream>(path, seconds, nullptr, true);
    on_demand_streams_.emplace(path, stream);
    return stream;
}

std::shared_ptr<Mix_Chunk> AudioServer::acquire_samples(const std::shared_ptr<AudioStream>& stream) {
    // With no channel to feed, decoding would only cost memory, so a silent server stops here even
    // when its mixer is open.
    if (stream == nullptr || !mixer_open_ || silent_) return nullptr;
    if (!stream->is_on_demand()) return stream->get_chunk();
    const std::string& path = stream->get_path();
    auto held = decoded_.find(path);
    if (held != decoded_.end()) {
        if (std::shared_ptr<Mix_Chunk> chunk = held->second.lock()) return chunk;
    }
    // Forget the samples already let go before adding more.
    for (auto it = decoded_.begin(); it != decoded_.end();)
        it = it->second.expired() ? decoded_.erase(it) : std::next(it);
    const char* error = nullptr;
    std::shared_ptr<Mix_Chunk> chunk = decode(path::globalize(path), &error);
    if (chunk == nullptr) {
        push_error("Audio: cannot load '{}': {}", path, error);
        return nullptr;
    }
    // Stored as a weak pointer: the map finds samples that are in use but does not keep them, so
    // the handles given out decide how long they live.
    decoded_[path] = chunk;
    return chunk;
}

size_t AudioServer::get_on_demand_bytes() const {
    size_t bytes = 0;
    for (const auto& [path, samples] : decoded_) {
        if (const std::shared_ptr<Mix_Chunk> chunk = samples.lock()) bytes += chunk->alen;
    }
    return bytes;
}

bool AudioServer::is_stream_cached(const std::string& path) const {
    return streams_.count(path) != 0 || on_demand_streams_.count(path) != 0;
}

void AudioServer::clear_stream_cache() {
    streams_.clear();
    on_demand_streams_.clear();
}

// --- Voices ------------------------------------------------------------------------------------------

double AudioServer::clamp_pitch(double pitch) {
    // std::clamp would return NaN unchanged, so values that are not finite become normal pitch
    // first. A pitch of 0 then gives 0.05, and 20 gives 8.
    if (!std::isfinite(pitch)) return 1.0;
    return std::clamp(pitch, MIN_PITCH, MAX_PITCH);
}

// Works from the voices, not the mixer: a channel stays taken until its voice lets it go, even if
// its sound has already run out. With 0, 1 and 3 held it returns 2; with all 64 held, -1.
int AudioServer::free_channel() const {
    std::vector<bool> used(MIXER_CHANNELS, false);
    for (const auto& [id, voice] : voices_) {
        if (voice.channel >= 0) used[static_cast<size_t>(voice.channel)] = true;
    }
    for (int c = 0; c < MIXER_CHANNELS; ++c) {
        if (!used[static_cast<size_t>(c)]) return c;
    }
    return -1;
}

// Returns an id even when no channel could be had; such a voice is timed by the clock. Ids only
// grow and are not reused, so an old id cannot reach a newer voice.
uint64_t AudioServer::start_voice(const std::shared_ptr<AudioStream>& stream, int bus, double volume_db,
                                  double pitch, bool loop) {
    if (stream == nullptr) {
        push_error("Audio: start_voice: no stream");
        return INVALID_VOICE;
    }
    if (!valid_bus(bus, "start_voice")) return INVALID_VOICE;
    Voice voice;
    voice.stream = stream;
    voice.bus = bus;
    voice.volume_db = std::isnan(volume_db) ? 0.0 : volume_db;
    voice.pitch = clamp_pitch(pitch);
    voice.loop = loop;
    if (mixer_open_ && !silent_) {
        // A stream that cannot be decoded keeps its voice without a channel: it plays as silence.
        if (const std::shared_ptr<Mix_Chunk> source = acquire_samples(stream)) {
            voice.chunk = pitched_chunk(stream, source, voice.pitch);
            voice.channel = voice.chunk != nullptr ? free_channel() : -1;
        }
    }
    const uint64_t id = next_voice_++;
    Voice& placed = spare_voices_.put(voices_, id, std::move(voice))->second;
    if (placed.channel >= 0) {
        // The channel may still carry the volume of an earlier voice, so the level is set before
        // the first sample plays.
        apply_gain(placed);
        // A loop count of -1 repeats without end and 0 plays once. If the start fails, the voice
        // loses its channel and goes on by the clock.
        if (Mix_PlayChannel(placed.channel, placed.chunk.get(), placed.loop ? -1 : 0) < 0)
            placed.channel = -1;
    }
    return id;
}

// Leaves the voice in the map; callers drop or clear it afterwards, so the channel is halted
// before the samples are released.
void AudioServer::end_voice(Voice& voice) {
    if (voice.channel >= 0 && mixer_open_) Mix_HaltChannel(voice.channel);
    voice.channel = -1;
}

void AudioServer::stop_voice(uint64_t voice) {
    const auto it = voices_.find(voice);
    if (it == voices_.end()) return;
    end_voice(it->second);
    drop_voice(it);
}

AudioServer::VoiceMap::iterator AudioServer::drop_voice(VoiceMap::iterator it) {
    return spare_voices_.take(voices_, it); // lets go of the stream and the samples now
}

void AudioServer::stop_all() {
    for (auto& [id, voice] : voices_)
        end_voice(voice);
    voices_.clear();
}

bool AudioServer::is_voice_playing(uint64_t voice) const {
    return voices_.count(voice) != 0;
}

double AudioServer::get_voice_position(uint64_t voice) const {
    const auto it = voices_.find(voice);
    return it == voices_.end() ? 0.0 : it->second.position;
}

int AudioServer::get_voice_channel(uint64_t voice) const {
    const auto it = voices_.find(voice);
    return it == voices_.end() ? -1 : it->second.channel;
}

double AudioServer::get_voice_pitch(uint64_t voice) const {
    const auto it = voices_.find(voice);
    return it == voices_.end() ? 1.0 : it->second.pitch;
}

void AudioServer::set_voice_volume_db(uint64_t voice, double db) {
    const auto it = voices_.find(voice);
    if (it == voices_.end() || std::isnan(db)) return;
    it->second.volume_db = db;
    apply_gain(it->second);
}

double AudioServer::get_voice_volume_db(uint64_t voice) const {
    const auto it = voices_.find(voice);
    return it == voices_.end() ? 0.0 : it->second.volume_db;
}

void AudioServer::set_voice_bus(uint64_t voice, int bus) {
    const auto it = voices_.find(voice);
    if (it == voices_.end() || !valid_bus(bus, "set_voice_bus")) return;
    it->second.bus = bus;
    apply_gain(it->second);
}

void AudioServer::set_voice_paused(uint64_t voice, bool paused) {
    const auto it = voices_.find(voice);
    if (it == voices_.end() || it->second.paused == paused) return;
    it->second.paused = paused;
    if (it->second.channel >= 0 && mixer_open_) {
        if (paused) {
            Mix_Pause(it->second.channel);
        } else {
            Mix_Resume(it->second.channel);
        }
    }
}

bool AudioServer::is_voice_paused(uint64_t voice) const {
    const auto it = voices_.find(voice);
    return it != voices_.end() && it->second.paused;
}

double AudioServer::get_voice_effective_gain(uint64_t voice) const {
    const auto it = voices_.find(voice);
    if (it == voices_.end()) return 0.0;
    return db_to_linear(it->second.volume_db) * get_bus_effective_gain(it->second.bus);
}

void AudioServer::apply_gain(const Voice& voice) {
    if (voice.channel < 0 || !mixer_open_) return;
    // The mixer's channel volume tops out at unity: louder voices play at full level.
    const double gain = db_to_linear(voice.volume_db) * get_bus_effective_gain(voice.bus);
    // MIX_MAX_VOLUME is 128, so a gain of 0.5 sets 64 and a gain of 2.0 is held at 128.
    Mix_Volume(voice.channel, static_cast<int>(std::lround(std::clamp(gain, 0.0, 1.0) * MIX_MAX_VOLUME)));
}

void AudioServer::refresh_gains() {
    for (const auto& [id, voice] : voices_)
        apply_gain(voice);
}

bool AudioServer::step_voice(Voice& voice, double seconds) const {
    // Written as a negated test so that NaN is refused too.
    if (!(seconds > 0.0) || !std::isfinite(seconds)) return false;
    const double length = voice.stream->get_length();
    voice.position += seconds * voice.pitch;
    if (voice.loop) {
        // fmod keeps the overshoot: in a 2 second stream, position 1.9 moved by 0.1 at pitch 1.5
        // gives 2.05, then 0.05. A length of 0 is handled apart because fmod by 0 gives NaN.
        voice.position = length > 0.0 ? std::fmod(voice.position, length) : 0.0;
        return false;
    }
    // On a device the channel decides when the sound is over; without one, the clock does.
    if (voice.position >= length) voice.position = length;
    // The position may already stand at the end while the mixer is still playing its last buffers,
    // or short of it when the channel stops first.
    if (voice.channel >= 0 && mixer_open_) return Mix_Playing(voice.channel) == 0;
    return voice.position >= length;
}

void AudioServer::advance(double seconds) {
    for (auto it = voices_.begin(); it != voices_.end();) {
        if (!it->second.paused && step_voice(it->second, seconds)) {
            end_voice(it->second);
            it = drop_voice(it);
        } else {
            ++it;
        }
    }
}

void AudioServer::advance_voice(uint64_t voice, double seconds) {
    const auto it = voices_.find(voice);
    if (it == voices_.end() || !step_voice(it->second, seconds)) return;
    end_voice(it->second);
    drop_voice(it);
}

// --- Pitched copies ----------------------------------------------------------------------------------

std::shared_ptr<Mix_Chunk> AudioServer::pitched_chunk(const std::shared_ptr<AudioStream>& stream,
                                                      const std::shared_ptr<Mix_Chunk>& source,
                                                      double pitch) {
    // 1.004 rounds to 100 and plays the source itself; 1.006 becomes 101. The lowest pitch that
    // clamp_pitch allows gives 5, so resample does not divide by 0.
    const int percent = static_cast<int>(std::lround(pitch * 100.0));
    if (percent == 100) return source;
    // The key holds a bare address, so it does not keep the stream alive; the entry's weak pointer
    // tells whether the address still means the same stream.
    const PitchedKey key{stream.get(), percent};
    auto found = pitched_.find(key);
    if (found != pitched_.end()) {
        if (found->second.stream.lock() == stream) {
            pitched_lru_.splice(pitched_lru_.begin(), pitched_lru_, found->second.lru);
            return found->second.chunk;
        }
        // A freed stream's copy under a reused address: drop it.
        pitched_bytes_ -= found->second.chunk->alen;
        pitched_lru_.erase(found->second.lru);
        pitched_.erase(found);
    }
    std::shared_ptr<Mix_Chunk> chunk = resample(*source, percent / 100.0);
    // Falls back to normal pitch rather than silence. Nothing is cached, so the next start tries
    // again.
    if (chunk == nullptr) return source;
    pitched_lru_.push_front(key);
    pitched_.emplace(key, PitchedEntry{chunk, stream, pitched_lru_.begin()});
    pitched_bytes_ += chunk->alen;
    // Playing voices keep their own reference, so dropping an old copy never cuts a sound.
    while (pitched_bytes_ > PITCH_CACHE_BYTES && pitched_lru_.size() > 1) {
        const auto oldest = pitched_.find(pitched_lru_.back());
        pitched_bytes_ -= oldest->second.chunk->alen;
        pitched_.erase(oldest);
        pitched_lru_.pop_back();
    }
    return chunk;
}

// Each output frame reads the source at f * pitch and blends two neighbouring frames: at pitch
// 1.5, frame 1 falls at 1.5, halfway between source frames 1 and 2. Pitch 2.0 turns 1000 frames
// into 500, half as long and an octave up.
std::shared_ptr<Mix_Chunk> AudioServer::resample(const Mix_Chunk& source, double pitch) const {
    const size_t channels = static_cast<size_t>(device_channels_);
    const size_t in_frames = source.alen / (2 * channels);
    if (in_frames == 0) return nullptr;
    // At least one frame is made, so a very short sound at high pitch does not become an empty
    // chunk: 4 frames at 8.0 would give 0.
    const size_t out_frames = std::max<size_t>(1, static_cast<size_t>(std::floor(in_frames / pitch)));
    const size_t bytes = out_frames * channels * 2;
    auto* data = static_cast<int16_t*>(SDL_malloc(bytes));
    if (data == nullptr) return nullptr;
    const auto* in = reinterpret_cast<const int16_t*>(source.abuf);
    for (size_t f = 0; f < out_frames; ++f) {
        const double at = f * pitch;
        // Both indexes stop at the last frame. At pitch 0.5, 4 frames become 8 and frame 7 falls
        // at 3.5, where both indexes are 3 and the last sample repeats.
        const size_t i0 = std::min(static_cast<size_t>(at), in_frames - 1);
        const size_t i1 = std::min(i0 + 1, in_frames - 1);
        const double frac = at - static_cast<double>(i0);
        for (size_t c = 0; c < channels; ++c) {
            const double a = in[i0 * channels + c];
            const double b = in[i1 * channels + c];
            data[f * channels + c] = static_cast<int16_t>(std::lround(a + (b - a) * frac));
        }
    }
    Mix_Chunk* chunk = static_cast<Mix_Chunk*>(SDL_malloc(sizeof(Mix_Chunk)));
    if (chunk == nullptr) {
        SDL_free(data);
        return nullptr;
    }
    chunk->allocated = 1; // Mix_FreeChunk frees both with SDL_free
    chunk->abuf = reinterpret_cast<Uint8*>(data);
    chunk->alen = static_cast<Uint32>(bytes);
    chunk->volume = MIX_MAX_VOLUME;
    return own_chunk(chunk);
}

} // namespace engine
