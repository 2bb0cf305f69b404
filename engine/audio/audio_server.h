#pragma once

#include "engine/audio/audio_stream.h"
#include "engine/core/spare_nodes.h"

#include <cstdint>
#include <list>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace engine {

// The audio device, its buses and every playing voice.
//
// Buses: 0 "Master", 1 "Music", 2 "SFX", 3 "SmallSFX"; the other three feed Master. A voice's
// effective gain is its own gain times its bus's gain times Master's gain, and 0 when any of them is
// muted.
//
// Device: SDL audio with SDL_mixer. When the audio driver is "dummy" (headless runs and tests), when
// Options::silent is set, or when no device can be opened, the server is "silent": nothing is heard,
// but voices, levels and playback positions are kept exactly as on a device, advanced by advance().
//
// Time: voices move on only in advance() and advance_voice(); each player node moves its own voices
// by the real time of every frame it can process, so playback follows the scene tree's frames (and
// a fixed step in tests), and a pausable player's voices hold while the tree is paused. A voice's
// position is in seconds of its stream and grows by seconds * pitch.
//
// Pitch: on a device a voice plays a copy of its stream resampled to its pitch (rounded to 1 %),
// kept in a cache of pitched copies bounded by PITCH_CACHE_BYTES; the tracked position and end use
// the exact pitch. On a silent server nothing is resampled.
class AudioServer {
public:
    struct Options {
        bool silent = false; // never open a real device
        // Open the dummy driver but play through the mixer as on a device (nothing is heard; channels,
        // pitched copies and channel volumes work); for tests of the device path.
        bool dummy_mixer = false;
        int frequency = 22050; // the rate of every baked sound, so loading needs no resampling
        int channels = 2;
        int chunk_size = 1024;
    };

    static constexpr int BUS_MASTER = 0;
    static constexpr int BUS_MUSIC = 1;
    static constexpr int BUS_SFX = 2;
    static constexpr int BUS_SMALL_SFX = 3;
    static constexpr int MIXER_CHANNELS = 64;
    static constexpr double MIN_PITCH = 0.05;
    static constexpr double MAX_PITCH = 8.0;
    static constexpr size_t PITCH_CACHE_BYTES = size_t{32} * 1024u * 1024u;
    static constexpr uint64_t INVALID_VOICE = 0;

    explicit AudioServer(const Options& options);
    AudioServer() : AudioServer(Options{}) {}
    ~AudioServer();
    AudioServer(const AudioServer&) = delete;
    AudioServer& operator=(const AudioServer&) = delete;

    // The current server: the most recently constructed one still alive, else a default one created
    // on first use (destroyed by shutdown()).
    static AudioServer& get();
    static AudioServer* get_singleton();
    static void shutdown();

    bool is_silent() const { return silent_; }
    bool has_mixer() const { return mixer_open_; }

    // Buses. An index out of range or an unknown name is reported and ignored (getters give 0 / false).
    int get_bus_count() const { return static_cast<int>(buses_.size()); }
    int get_bus_index(std::string_view name) const; // -1 when there is no such bus
    std::string get_bus_name(int bus) const;
    int get_bus_send(int bus) const; // the bus it feeds, -1 for Master
    void set_bus_volume_db(int bus, double db);
    double get_bus_volume_db(int bus) const;
    void set_bus_volume_linear(int bus, double linear);
    double get_bus_volume_linear(int bus) const;
    void set_bus_mute(int bus, bool mute);
    bool is_bus_mute(int bus) const;
    // Product of the linear volumes along the bus's chain to Master; 0 when any bus on it is muted.
    double get_bus_effective_gain(int bus) const;

    // Streams, cached by path ("res://" and "user://" paths are resolved). Null on failure (reported).
    std::shared_ptr<AudioStream> load_stream(const std::string& path);
    bool is_stream_cached(const std::string& path) const;
    void clear_stream_cache();
    // A stream decoded only while it is used (music): its length is read now (from a WAV file's header
    // without decoding it), its samples when a voice starts it on a device, and they are let go when
    // its last voice ends and nothing holds them. Cached by path like load_stream. Null when the file
    // cannot be read (reported).
    std::shared_ptr<AudioStream> load_stream_on_demand(const std::string& path);
    // The samples a voice of the stream plays on the device, decoded now for an on-demand stream that
    // holds none (so a clip that follows another starts on time); they stay while the handle lives.
    // Null when the server is silent or the samples do not decode (reported).
    std::shared_ptr<Mix_Chunk> acquire_samples(const std::shared_ptr<AudioStream>& stream);
    // Bytes of decoded samples held for on-demand streams.
    size_t get_on_demand_bytes() const;

    // Voices. start_voice returns INVALID_VOICE for a null stream or a bad bus (reported).
    uint64_t start_voice(const std::shared_ptr<AudioStream>& stream, int bus, double volume_db, double pitch,
                         bool loop);
    void stop_voice(uint64_t voice);
    bool is_voice_playing(uint64_t voice) const;
    double get_voice_position(uint64_t voice) const; // seconds into the stream, 0 when not playing
    double get_voice_pitch(uint64_t voice) const;
    void set_voice_volume_db(uint64_t voice, double db);
    double get_voice_volume_db(uint64_t voice) const;
    void set_voice_bus(uint64_t voice, int bus);
    // A paused voice keeps its position and does not advance (its channel is paused on a device).
    void set_voice_paused(uint64_t voice, bool paused);
    bool is_voice_paused(uint64_t voice) const;
    // Voice gain * bus chain gain; 0 when not playing or muted.
    double get_voice_effective_gain(uint64_t voice) const;
    int get_voice_count() const { return static_cast<int>(voices_.size()); }
    // The mixer channel of a voice, -1 when silent or when every channel was busy at its start.
    int get_voice_channel(uint64_t voice) const;
    // Bytes held by resampled copies for pitched voices.
    size_t get_pitched_cache_bytes() const { return pitched_bytes_; }
    void stop_all();

    // Moves every voice that is not paused on by seconds; voices that reach their stream's end (and
    // do not loop) stop.
    void advance(double seconds);
    // The same for one voice (paused or not).
    void advance_voice(uint64_t voice, double seconds);

    static double clamp_pitch(double pitch);

private:
    struct Bus {
        std::string name;
        double volume_db = 0.0;
        bool mute = false;
        int send = -1;
    };
    struct Voice {
        std::shared_ptr<AudioStream> stream;
        std::shared_ptr<Mix_Chunk> chunk; // what the device channel plays (maybe a pitched copy)
        int bus = 0;
        double volume_db = 0.0;
        double pitch = 1.0;
        bool loop = false;
        bool paused = false;
        double position = 0.0;
        int channel = -1;
    };
    struct PitchedKey {
        const AudioStream* stream;
        int pitch_percent;
        bool operator<(const PitchedKey& o) const {
            return stream != o.stream ? stream < o.stream : pitch_percent < o.pitch_percent;
        }
    };
    struct PitchedEntry {
        std::shared_ptr<Mix_Chunk> chunk;
        std::weak_ptr<AudioStream> stream;
        std::list<PitchedKey>::iterator lru;
    };

    bool valid_bus(int bus, const char* what) const;
    void open_device(const Options& options);
    void close_device();
    void refresh_gains();
    void apply_gain(const Voice& voice);
    void end_voice(Voice& voice);
    using VoiceMap = std::map<uint64_t, Voice>;
    // Takes an ended voice out of the map; its entry is kept (up to MAX_SPARE_VOICES) for the next
    // start, so sounds started every frame cost no allocation. Returns the voice after it.
    VoiceMap::iterator drop_voice(VoiceMap::iterator it);
    static constexpr size_t MAX_SPARE_VOICES = 256;
    // Moves the voice on; true when it has ended.
    bool step_voice(Voice& voice, double seconds) const;
    std::shared_ptr<Mix_Chunk> pitched_chunk(const std::shared_ptr<AudioStream>& stream,
                                             const std::shared_ptr<Mix_Chunk>& source, double pitch);
    std::shared_ptr<Mix_Chunk> decode(const std::string& path, const char** error) const;
    std::shared_ptr<Mix_Chunk> resample(const Mix_Chunk& source, double pitch) const;
    int free_channel() const;

    AudioServer* previous_ = nullptr;
    bool silent_ = true;
    bool mixer_open_ = false;
    bool sdl_audio_inited_ = false;
    int device_frequency_ = 22050;
    int device_channels_ = 2;
    uint64_t next_voice_ = 1;
    std::vector<Bus> buses_;
    VoiceMap voices_; // ordered by start
    SpareNodes<VoiceMap> spare_voices_{MAX_SPARE_VOICES};
    std::unordered_map<std::string, std::shared_ptr<AudioStream>> streams_;
    std::unordered_map<std::string, std::shared_ptr<AudioStream>> on_demand_streams_;
    // The samples of on-demand streams, by path, while a voice or a holder keeps them.
    std::unordered_map<std::string, std::weak_ptr<Mix_Chunk>> decoded_;
    std::map<PitchedKey, PitchedEntry> pitched_;
    std::list<PitchedKey> pitched_lru_; // front = most recently used
    size_t pitched_bytes_ = 0;
};

} // namespace engine
