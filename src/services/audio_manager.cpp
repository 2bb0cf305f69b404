/*
 * Turns game events into sound starts and music clip changes. The play_* methods choose a file,
 * level and pitch range, and nearly all the work then goes through play, which applies the
 * category limit, the mute state, the per-frame budgets and the repeat cooldown before start_sound
 * hands the stream to one of two players. The counters are reset by begin_frame on the tree's
 * frame signal, and levels come from cached bus volumes, so update_volumes has to run after a bus
 * changes. Music is steered separately by clip name, with current_playing as the record of what
 * was last asked for.
 */
#include "services/audio_manager.h"

#include <algorithm>
#include <cmath>

#include "engine/audio/audio_math.h"
#include "engine/audio/audio_server.h"
#include "engine/audio/audio_stream.h"
#include "engine/audio/audio_stream_interactive.h"
#include "engine/audio/music_player.h"
#include "engine/audio/polyphonic_player.h"
#include "engine/os/time.h"
#include "engine/random/global_rng.h"
#include "engine/random/random_number_generator.h"
#include "engine/scene/scene_tree.h"
#include "engine/scene/task.h"
#include "engine/scene/timer.h"
#include "engine/scene/tween.h"
#include "resources/keys/profile_keys.h"
#include "services/game_manager.h"

namespace game {

namespace {

// The sounds' own variety (pitches, variants): whether a sound starts depends on the wall clock (its
// cooldown), so its draws stay off the process-wide generator the rest of the game's looks share.
engine::RandomNumberGenerator& sound_rng() {
    // Built on first use from a fixed seed, so the same order of draws gives the same picks and
    // pitches in each run.
    static engine::RandomNumberGenerator rng(0x5eed50u);
    return rng;
}

} // namespace

namespace {

// The leading space is part of the clip name: "Boss Battle1" pairs with "Boss Battle1 Relaxed".
constexpr const char* RELAXED_SUFFIX = " Relaxed";
constexpr double MIN_FACTOR = 0.001; // a factor of 0 or less is as quiet as -60 dB

} // namespace

// Builds the child players and the duck timer. Ownership of each moves into add_child, and the
// members keep plain pointers to them. The clock is a replaceable function, which claim_start
// reads for its cooldown.
AudioManager::AudioManager() : engine::Node("AudioManager") {
    set_process_mode(PROCESS_MODE_ALWAYS);
    clock_msec = [] { return engine::Time::ticks_msec(); };

    auto sfx = std::make_unique<engine::PolyphonicPlayer>("SFXPlayer");
    sfx->set_bus("SFX");
    sfx_playback = add_child(std::move(sfx));
    auto small = std::make_unique<engine::PolyphonicPlayer>("SmallSFXPlayer");
    small->set_bus("SmallSFX");
    small_sfx_playback = add_child(std::move(small));
    auto music = std::make_unique<engine::MusicPlayer>("MusicPlayer");
    music->set_bus("Music");
    music_player = add_child(std::move(music));
    auto timer = std::make_unique<engine::Timer>("DuckTimer");
    timer->set_one_shot(true);
    duck_timer = add_child(std::move(timer));
}

AudioManager::~AudioManager() = default;

// Bus indexes are looked up before update_volumes, which skips a bus whose index is negative. Clip
// names are gathered last, once the music player has its stream.
void AudioManager::_enter_tree() {
    engine::AudioServer& server = engine::AudioServer::get();
    sfx_bus_ = server.get_bus_index("SFX");
    small_bus_ = server.get_bus_index("SmallSFX");
    update_volumes();

    // Clamping keeps at least one voice and at most 64, whatever the settings hold: 0 becomes 1
    // and 200 becomes 64.
    sfx_playback->set_max_polyphony(static_cast<int>(std::clamp<int64_t>(sfx_polyphony, 1, 64)));
    small_sfx_playback->set_max_polyphony(static_cast<int>(std::clamp<int64_t>(small_sfx_polyphony, 1, 64)));

    // A stream that is already set is kept, so entering the tree again does not load the clip list
    // a second time.
    if (!music_player->get_stream()) {
        if (auto stream = engine::AudioStreamInteractive::load_clip_list(MUSIC_CLIP_LIST))
            music_player->set_stream(std::move(stream));
    }
    gather_clip_names();

    frame_connection_ = get_tree()->frame_started.connect(this, [this] { begin_frame(); });
}

void AudioManager::_exit_tree() {
    // Pairs with the connect in _enter_tree; without it, re-entering the tree would leave two
    // connections and run begin_frame twice a frame.
    frame_connection_.disconnect();
}

void AudioManager::gather_clip_names() {
    clip_names.clear();
    if (const auto& stream = music_player->get_stream()) clip_names = stream->get_clip_names();
}

// Refreshes the copies that play reads instead of asking the audio server for each sound. A bus
// counts as muted either by its flag or by a volume at or below MUTED_DB. When a bus is not found,
// its cached values stay as they were.
void AudioManager::update_volumes() {
    engine::AudioServer& server = engine::AudioServer::get();
    if (sfx_bus_ >= 0) {
        cached_sfx_volume = server.get_bus_volume_db(sfx_bus_);
        cached_sfx_muted = server.is_bus_mute(sfx_bus_) || cached_sfx_volume <= MUTED_DB;
    }
    if (small_bus_ >= 0) {
        cached_small_volume = server.get_bus_volume_db(small_bus_);
        cached_small_muted = server.is_bus_mute(small_bus_) || cached_small_volume <= MUTED_DB;
    }
}

void AudioManager::begin_frame() {
    // The counts start again at zero; the categories stay, so counting makes no entries each frame.
    for (auto& entry : frame_play_counts_)
        entry.second = 0;
    regular_starts_this_frame_ = 0;
    important_starts_this_frame_ = 0;
    update_crowd_mod();
}

void AudioManager::set_game_manager(GameManager* game) {
    game_manager_ = engine::WeakRef<GameManager>(game);
}

// The result is a positive number of decibels that callers subtract: the busier the battle, the
// quieter the routine sounds, up to a cut of CROWD_MAX_DB. Without a game manager the last value
// stays in force.
void AudioManager::update_crowd_mod() {
    const GameManager* gm = game_manager_.get();
    if (!gm) return;
    double fighting = static_cast<double>(gm->battle().active_heroes + gm->battle().active_mobs);
    cached_crowd_mod = std::clamp(fighting / CROWD_DIVISOR, 0.0, CROWD_MAX_DB);
}

// Counts requests, not sounds heard: play raises the number before it checks the limit, the mute
// state and the budgets.
int64_t AudioManager::get_frame_play_count(const std::string& category) const {
    auto it = frame_play_counts_.find(category);
    return it == frame_play_counts_.end() ? 0 : it->second;
}

// --- Limits ----------------------------------------------------------------------------------------

bool AudioManager::claim_start(bool important, std::string_view file) {
    // Important sounds have their own budget and skip the cooldown, so a flood of regular sounds
    // cannot crowd them out.
    if (important) {
        if (important_starts_this_frame_ >= max_important_sound_starts_per_frame) return false;
        ++important_starts_this_frame_;
        return true;
    }
    if (regular_starts_this_frame_ >= max_regular_sound_starts_per_frame) return false;
    const int64_t now = static_cast<int64_t>(clock_msec());
    auto it = last_regular_start_msec_.find(file);
    // A refused repeat neither uses budget nor renews the time stamp, so steady requests still get
    // through at intervals. With a cooldown of 50 ms, requests at 0, 30 and 60 ms start at 0 and
    // 60.
    if (it != last_regular_start_msec_.end() && now - it->second < repeated_sound_cooldown_msec) return false;
    if (it == last_regular_start_msec_.end())
        last_regular_start_msec_.emplace(std::string(file), now);
    else
        it->second = now;
    ++regular_starts_this_frame_;
    return true;
}

// The single gate for effects. An empty file name means "nothing to play" and leaves no trace in
// the counters, which is how the play_* methods drop an unknown index.
void AudioManager::play(const Request& request) {
    if (request.file.empty()) return;
    if (!request.category.empty()) {
        auto it = frame_play_counts_.find(request.category);
        if (it == frame_play_counts_.end()) it = frame_play_counts_.emplace(request.category, 0).first;
        // The count rises first and is compared with >, so exactly MAX_SOUNDS_PER_FRAME requests
        // of a category get past this point each frame.
        int64_t& count = ++it->second;
        if (count > MAX_SOUNDS_PER_FRAME) return;
    }
    const bool muted = request.target == Target::SMALL ? cached_small_muted : cached_sfx_muted;
    // Tested before claim_start, so a muted sound uses up neither the frame budget nor its file's
    // cooldown.
    if (muted) return;
    if (!claim_start(request.important, request.file)) return;

    // small_level borrows the SmallSFX volume for a sound that still goes to the SFX player; a
    // SMALL target implies it.
    const bool small_level = request.small_level || request.target == Target::SMALL;
    const double level = (small_level ? cached_small_volume : cached_sfx_volume) + request.level_db;
    // Equal bounds mean a fixed pitch and take no draw from the generator.
    const double pitch = request.pitch_low == request.pitch_high
                             ? request.pitch_low
                             : sound_rng().randf_range(request.pitch_low, request.pitch_high);
    start_sound(request.target, request.file, level, pitch);
}

void AudioManager::start_sound(Target target, std::string_view file, double volume_db, double pitch) {
    auto it = streams_.find(file);
    // The result is stored even when loading fails, so a broken file is tried once and not again
    // on each request.
    if (it == streams_.end()) {
        std::string key(file);
        it = streams_.emplace(key, engine::AudioServer::get().load_stream(SFX_FOLDER + key)).first;
    }
    if (!it->second) return; // reported by the loader once; the start is simply silent
    engine::PolyphonicPlayer* player = target == Target::SMALL ? small_sfx_playback : sfx_playback;
    player->play_stream(it->second, volume_db, pitch);
}

// Converts a linear volume factor to decibels: 1.0 gives 0 dB, 0.5 about -6 dB, and 0 or a
// negative factor is raised to 0.001, or -60 dB. NaN and infinity count as no change.
double AudioManager::factor_db(double factor) {
    if (!std::isfinite(factor)) return 0.0;
    return engine::linear_to_db(std::max(factor, MIN_FACTOR));
}

// The draw happens while the request is being built, so it advances the generator even if play
// then refuses the sound. The table must have at least one entry, because its size is the divisor.
template <size_t N> AudioManager::Sv AudioManager::pick(const std::array<Sv, N>& table) {
    return table[sound_rng().randi() % N];
}

// An index outside the table yields an empty name instead of an error, and play ignores empty
// names. Callers can therefore pass an index through unchecked.
template <size_t N> AudioManager::Sv AudioManager::entry(const std::array<Sv, N>& table, int64_t index) {
    if (index < 0 || index >= static_cast<int64_t>(N)) return {};
    return table[static_cast<size_t>(index)];
}

// This list is kept by hand: a new table shows up here only once it is added.
std::vector<AudioManager::SoundTable> AudioManager::sound_tables() {
    return {{"ABILITY_SFX", ABILITY_SFX},
            {"MAGIC_SFX", MAGIC_SFX},
            {"BUTTON_SFX", BUTTON_SFX},
            {"COIN_SFX", COIN_SFX},
            {"BOSS_SFX", BOSS_SFX},
            {"IMPACT_SFX", IMPACT_SFX},
            {"DIE_BOUNCE_SFX", DIE_BOUNCE_SFX},
            {"SPEED_SFX", SPEED_SFX},
            {"LOOT_LAND_SFX", LOOT_LAND_SFX},
            {"RESOURCE_SFX", RESOURCE_SFX},
            {"ULT_SFX", ULT_SFX},
            {"LOOT_GRAB_SFX", LOOT_GRAB_SFX},
            {"THUNDER_SFX", THUNDER_SFX},
            {"BUILD_SFX", BUILD_SFX},
            {"MOB_DAMAGE_SFX", MOB_DAMAGE_SFX},
            {"SHORT_LIT_SFX", SHORT_LIT_SFX},
            {"ROCKET_SFX", ROCKET_SFX},
            {"DIE_IMPACT_SFX", DIE_IMPACT_SFX},
            {"WAVE_SFX", WAVE_SFX},
            {"TALK_SFX", TALK_SFX},
            {"DEBUG_SFX", DEBUG_SFX},
            {"single sounds", SINGLE_SFX}};
}

// --- Effects ---------------------------------------------------------------------------------------

void AudioManager::play_important(Sv file, double level_db, double pitch_low, double pitch_high) {
    Request r;
    r.file = file;
    r.level_db = level_db;
    r.pitch_low = pitch_low;
    r.pitch_high = pitch_high;
    play(r);
}

void AudioManager::play_ability_sfx(int64_t index, bool important) {
    Request r;
    r.file = entry(ABILITY_SFX, index);
    r.target = Target::SMALL;
    r.important = important;
    // Routine casts take the full crowd cut, important ones only that cut divided by
    // IMPORTANT_CROWD_SHARE, so they stand out in a large battle.
    r.level_db = important ? -cached_crowd_mod / IMPORTANT_CROWD_SHARE : -cached_crowd_mod;
    r.pitch_low = 0.85;
    r.pitch_high = 1.15;
    // Each ability index has its own category, so one ability repeated many times in a frame does
    // not use up the allowance of another.
    if (!r.file.empty()) r.category = "ability_" + std::to_string(index);
    play(r);
}

void AudioManager::play_ultimate_sfx(int64_t index) {
    Request r;
    r.target = Target::SMALL;
    switch (index) {
        case 0:
            r.file = pick(SHORT_LIT_SFX);
            r.pitch_low = 0.4, r.pitch_high = 0.8;
            break;
        case 1:
        case 2:
        case 3:
        case 4:
            // Cases 1 to 4 map to table entries 0 to 3, so index 3 plays ULT_SFX[2].
            r.file = ULT_SFX[static_cast<size_t>(index - 1)];
            r.pitch_low = 0.9, r.pitch_high = 1.1;
            break;
        case 5:
            r.file = pick(ROCKET_SFX);
            r.pitch_low = 0.6, r.pitch_high = 1.0;
            break;
        case 6:
            r.file = pick(DIE_IMPACT_SFX);
            r.pitch_low = 0.6, r.pitch_high = 1.0;
            break;
        case 7:
            r.file = pick(DIE_BOUNCE_SFX);
            r.pitch_low = 0.6, r.pitch_high = 1.0;
            break;
        case 8:
            r.file = pick(WAVE_SFX);
            r.level_db = -3.0;
            r.pitch_low = 0.75, r.pitch_high = 1.05;
            break;
        default:
            return;
    }
    play(r);
}

void AudioManager::play_die_bounce(int64_t index, double volume) {
    Request r;
    r.file = entry(DIE_BOUNCE_SFX, index);
    r.target = Target::SMALL;
    r.important = false;
    // The caller passes a linear factor, not decibels: 0.5 lowers the bounce by about 6 dB.
    r.level_db = factor_db(volume);
    r.pitch_low = 0.8, r.pitch_high = 1.2;
    play(r);
}

void AudioManager::play_special_ability_sfx(std::string_view ability_name) {
    // Stays empty for a name not listed below, and such a request then plays nothing.
    Sv file;
    if (ability_name == "Notify")
        file = NOTIFY_SFX;
    else if (ability_name == "boss_beam")
        file = BOSS_BEAM_SFX;
    else if (ability_name == "boss_bomb")
        file = BOSS_BOMB_SFX;
    play_important(file, 0.0, 0.9, 1.1);
}

void AudioManager::play_impact() {
    Request r;
    r.file = pick(IMPACT_SFX);
    r.target = Target::SMALL;
    r.important = false;
    // The fixed -3 dB and the crowd cut add up: with a crowd value of 2 the impact plays at -5 dB.
    r.level_db = -3.0 - cached_crowd_mod;
    r.pitch_low = 0.9, r.pitch_high = 1.1;
    r.category = "impact";
    play(r);
}

void AudioManager::play_pickup_sfx(int64_t index) {
    Request r;
    // Pickups take their base level from the small volume while keeping the default player, and
    // each case then adds its own offset because the files differ.
    r.small_level = true;
    r.important = false;
    r.pitch_low = 0.9, r.pitch_high = 1.1;
    switch (index) {
        case 0:
            r.file = pick(COIN_SFX), r.level_db = -15.0;
            break;
        case 1:
            r.file = POTION_SFX, r.level_db = -10.0;
            break;
        case 2:
            r.file = pick(LOOT_GRAB_SFX), r.level_db = -5.0;
            break;
        case 3:
            r.file = TANKARD_SFX, r.level_db = 5.0;
            break;
        default:
            return;
    }
    play(r);
}

void AudioManager::play_loot_sfx(int64_t index) {
    Request r;
    r.file = entry(LOOT_LAND_SFX, index);
    r.important = false;
    r.pitch_low = 0.8, r.pitch_high = 1.0;
    play(r);
}

void AudioManager::play_after_battle_effect(int64_t index) {
    // The order of this array is the index callers pass, so reordering it changes which sound they
    // get. The same holds for the other local tables below.
    static constexpr std::array<Sv, 3> AFTER_BATTLE{HERO_GET_SFX, TINY_LAND_SFX, MOB_LAND_SFX};
    play_important(entry(AFTER_BATTLE, index), -5.0, 0.9, 1.1);
}

void AudioManager::play_boss_sfx(int64_t index) {
    // Two entries are special: 7 plays 5 dB quieter and 6 varies in pitch between 0.8 and 1.1. The
    // rest play at exactly 1.0, without a random draw.
    play_important(entry(BOSS_SFX, index), index == 7 ? -5.0 : 0.0, index == 6 ? 0.8 : 1.0,
                   index == 6 ? 1.1 : 1.0);
}

void AudioManager::play_boss_died() {
    play_important(BOSS_DIE_SFX, 0.0, 0.9, 1.0);
}

void AudioManager::play_talk(bool not_character) {
    Request r;
    r.file = pick(TALK_SFX);
    r.important = false;
    // Speech that is not a character's is 5 dB quieter and higher pitched, which sets it apart
    // although both draw from the same table.
    if (not_character)
        r.level_db = -15.0, r.pitch_low = 0.9, r.pitch_high = 1.3;
    else
        r.level_db = -10.0, r.pitch_low = 0.8, r.pitch_high = 1.0;
    play(r);
}

void AudioManager::play_map_sfx(int64_t index) {
    Request r;
    switch (index) {
        case 0:
            r.file = pick(THUNDER_SFX);
            break;
        case 1:
            r.file = BATS_SFX;
            break;
        case 2:
            r.file = TELEPORT_SFX;
            break;
        default:
            return;
    }
    r.pitch_low = 0.9, r.pitch_high = 1.1;
    play(r);
}

void AudioManager::play_skill_sfx(int64_t index) {
    static constexpr std::array<Sv, 2> SKILL{SKILL_UNLOCKED_SFX, GET_SKILL_SFX};
    // Index 1 is pitched a little lower, 0.7 to 1.0, than index 0 at 0.8 to 1.1.
    play_important(entry(SKILL, index), -6.0, index == 1 ? 0.7 : 0.8, index == 1 ? 1.0 : 1.1);
}

void AudioManager::play_magic_sfx(int64_t index, double volume_mod) {
    Request r;
    r.file = entry(MAGIC_SFX, index);
    r.important = false;
    r.level_db = factor_db(volume_mod);
    // Automatic casting in idle mode costs another 10 dB, so a volume_mod of 0.5 ends near -16 dB.
    // A missing setting reads as false, and without a game manager there is no cut.
    if (const GameManager* gm = game_manager_.get()) {
        if (gm->run().idle_mode &&
            gm->setup().autoplay_settings.get(keys::autoplay::AUTO_MAGIC, false).as_bool())
            r.level_db -= 10.0;
    }
    r.pitch_low = 0.9, r.pitch_high = 1.1;
    if (!r.file.empty()) r.category = "magic_" + std::to_string(index);
    play(r);
}

void AudioManager::play_resource_sfx(int64_t index) {
    play_important(entry(RESOURCE_SFX, index), 0.0, 0.9, 1.1);
}

void AudioManager::play_synergy_sfx(int64_t index) {
    static constexpr std::array<Sv, 2> SYNERGY{SYN_READY_SFX, EVOLVE_SFX};
    play_important(entry(SYNERGY, index), 0.0, 0.9, 1.1);
}

void AudioManager::play_notification(int64_t index) {
    static constexpr std::array<Sv, 4> NOTIFY{NOTIFY_NEG_SFX, NOTIFY_NEU_SFX, NOTIFY_POS_SFX,
                                              ACHIEVEMENT_SFX};
    // Sentiments run from -1; anything outside -1..2 plays nothing.
    if (index < -1 || index > 2) return;
    // Shifted by one because the range starts at -1: -1 picks the first entry and 2 the last. The
    // check above also keeps index + 1 from overflowing.
    play_important(entry(NOTIFY, index + 1));
}

void AudioManager::play_death(bool hero) {
    Request r;
    // A hero's death is a single file without crowd cut or category limit, so it stays audible in
    // a busy fight. Mob deaths vary the file and a wide pitch range, and share one category so
    // that many in a frame do not pile up.
    if (hero) {
        r.file = HUMAN_DEATH_SFX;
        r.pitch_low = 0.9, r.pitch_high = 1.1;
    } else {
        r.file = pick(MOB_DAMAGE_SFX);
        r.target = Target::SMALL;
        r.important = false;
        r.level_db = -cached_crowd_mod;
        r.pitch_low = 0.5, r.pitch_high = 1.3;
        r.category = "mob_death";
    }
    play(r);
}

void AudioManager::play_button_sfx(int64_t index) {
    play_important(entry(BUTTON_SFX, index), 0.0, 0.9, 1.1);
}

void AudioManager::play_menu_sfx(int64_t index) {
    Request r;
    // The base level for the whole menu; cases 1 and 3 add 5 dB and so play at -5.
    r.level_db = -10.0;
    switch (index) {
        case 0:
            r.file = SWORD_LAND_SFX;
            break;
        case 1:
            r.file = LEVEL_UP_SFX, r.level_db += 5.0;
            break;
        case 2:
            r.file = UI_TICK_SFX, r.pitch_low = 0.8, r.pitch_high = 1.1;
            break;
        case 3:
            // The same file that play_ultimate_sfx uses for index 4, so changing that table entry
            // changes this menu sound too.
            r.file = ULT_SFX[3], r.level_db += 5.0;
            break;
        default:
            return;
    }
    play(r);
}

void AudioManager::play_shop_sfx(int64_t index) {
    static constexpr std::array<Sv, 2> SHOP{PURCHASE_SFX, LEVEL_UP_SFX};
    play_important(entry(SHOP, index), 0.0, 0.9, 1.1);
}

void AudioManager::play_build_sfx(int64_t index) {
    play_important(entry(BUILD_SFX, index), 0.0, 0.9, 1.1);
}

void AudioManager::play_idol_sfx(int64_t index) {
    // Only index 0 has a sound; any other passes an empty name and stays silent.
    play_important(index == 0 ? IDOL_GET_SFX : Sv(), 0.0, 0.9, 1.1);
}

void AudioManager::play_speed_sfx(int64_t index) {
    play_important(entry(SPEED_SFX, index));
}

void AudioManager::play_ascension_sfx(int64_t index) {
    static constexpr std::array<Sv, 3> ASCENSION{PLINTH_LAND_SFX, ASCEND_SFX, COMBINE_SUCCESS_SFX};
    play_important(entry(ASCENSION, index));
}

void AudioManager::play_debug_sfx(int64_t index) {
    play_important(entry(DEBUG_SFX, index));
}

// --- Music -----------------------------------------------------------------------------------------

void AudioManager::play_music(std::string_view music_name) {
    if (music_name == current_playing) return;
    if (!music_player->is_playing()) {
        const auto& stream = music_player->get_stream();
        // Set before play so that playback begins on the victory clip instead of the stream's
        // usual first one.
        if (stream && music_name == "Final Victory") stream->set_initial_clip(FINAL_VICTORY_CLIP);
        music_player->play();
    }
    if (music_name.empty() || music_name == "Stop") {
        music_player->stop();
        return;
    }
    current_playing = std::string(music_name);
    music_player->switch_to_clip(music_name);
    // An intro is recorded under the battle it leads into. A request for "Boss Battle1" during
    // "Boss Intro1" then returns at the top and does not cut the intro, and play_tavern_music
    // looks for the battle's relaxed clip.
    if (music_name == "Boss Intro1" || music_name == "Boss Intro2")
        current_playing = "Boss Battle1";
    else if (music_name == "Boss Intro3" || music_name == "Boss Intro4")
        current_playing = "Boss Battle2";
}

// Switches to the relaxed twin of the current clip, if the stream has one; otherwise the music
// carries on. Calling it twice is harmless, since no clip is expected to carry the suffix twice
// and the lookup then fails.
void AudioManager::play_tavern_music() {
    std::string relaxed = current_playing + RELAXED_SUFFIX;
    if (std::find(clip_names.begin(), clip_names.end(), relaxed) == clip_names.end()) return;
    music_player->switch_to_clip(relaxed);
    current_playing = relaxed;
}

// Undoes play_tavern_music by cutting the suffix: "Boss Battle1 Relaxed" becomes "Boss Battle1".
// Nothing happens when the current clip is not a relaxed one or the shortened name is not among
// clip_names.
void AudioManager::resume_battle_music() {
    const size_t at = current_playing.find("Relaxed");
    if (at == std::string::npos) return;
    std::string base = current_playing;
    const size_t suffix = base.find(RELAXED_SUFFIX);
    if (suffix != std::string::npos) base.erase(suffix, std::string_view(RELAXED_SUFFIX).size());
    if (std::find(clip_names.begin(), clip_names.end(), base) == clip_names.end()) return;
    current_playing = base;
    music_player->switch_to_clip(base);
}

void AudioManager::fadeout_music() {
    if (!is_inside_tree()) return;
    engine::Ref<engine::Tween> tween = create_tween();
    tween->set_trans(engine::Tween::TRANS_CUBIC);
    engine::MusicPlayer* player = music_player;
    // The tween reads the player's volume through the getter, so the fade begins at the current
    // level, not at a fixed one.
    tween->tween_property<double>(
        player, [player](const double& db) { player->set_volume_db(db); },
        [player] { return player->get_volume_db(); }, FADEOUT_DB, FADEOUT_SECONDS);
    tween->tween_callback(
        [player] {
            // Stop comes before the volume reset; the other way round, the end of the clip would
            // jump back to full level. The reset is needed because the next play would otherwise
            // start at FADEOUT_DB.
            player->stop();
            player->set_volume_db(0.0);
        },
        player);
}

// --- Ducking ---------------------------------------------------------------------------------------

void AudioManager::duck_bus(std::string_view /*target_bus*/) {
    engine::AudioServer& server = engine::AudioServer::get();
    const int small = server.get_bus_index("SmallSFX");
    if (small < 0) return;
    // Scales the bus's present volume, so calls stack: two ducks in a row leave it at DUCK_FACTOR
    // squared. The cached volumes are not touched here.
    server.set_bus_volume_linear(small, server.get_bus_volume_linear(small) * DUCK_FACTOR);
    duck_timer->start(DUCK_SECONDS);
}

void AudioManager::unduck_bus(std::string_view /*target_bus*/) {
    engine::AudioServer& server = engine::AudioServer::get();
    const int sfx = server.get_bus_index("SFX");
    const int small = server.get_bus_index("SmallSFX");
    if (sfx < 0 || small < 0) return;
    // The level is taken from the SFX bus, not from a remembered value, so one call lifts any
    // number of stacked ducks.
    server.set_bus_volume_linear(small, server.get_bus_volume_linear(sfx));
}

void AudioManager::test_duck() {
    if (!is_inside_tree()) return;
    duck_bus("");
    // The manager is passed as a parameter, not captured: a coroutine copies its parameters into
    // its own frame, whereas captures live in the temporary lambda, which is gone by the time the
    // wait ends.
    start_task([](AudioManager* self) -> engine::Task {
        co_await engine::wait_seconds(DUCK_SECONDS, engine::Clock::REAL);
        self->unduck_bus("");
    }(this));
}

} // namespace game
