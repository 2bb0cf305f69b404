/*
 * Turns small index numbers from the game code into sound file names through compile-time tables,
 * and declares the node that starts those files and the music clips. A play operation describes
 * one effect as a Request; the per-frame counters and the per-file start times in the private maps
 * serve the checks a Request has to pass before start_sound receives plain, resolved values.
 * Because start_sound is virtual, a subclass can observe or replace the actual playback. The
 * tables and the clip names also state which assets have to exist, so a new entry here is a demand
 * on the asset folders as well.
 */
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/core/connection.h"
#include "engine/core/text_map.h"
#include "engine/core/weak_ref.h"
#include "engine/scene/node.h"
#include "interfaces/audio_manager_interface.h"

namespace engine {
// Pointers and shared pointers to these types need no full definition, so files that include this
// header are spared the engine's audio and timer headers. Code that calls methods on the players,
// or creates a stream, has to include the real ones.
class AudioStream;
class MusicPlayer;
class PolyphonicPlayer;
class Timer;
} // namespace engine

namespace game {

class GameManager;

// The sound service: every effect and the music of the game go through it. Effects start as voices on
// two long-lived polyphonic players (bus "SFX" and bus "SmallSFX"); each start is checked against the
// per-frame start budgets, the per-file cooldown and the per-category cap, and battle sounds are
// turned down as the number of fighting characters grows. The music is one interactive stream of
// named clips on the music player.
class AudioManager : public engine::Node, public AudioManagerInterface {
public:
    // Fixed at compile time, unlike the start budgets of 8 and 4 further down, which are plain
    // members that can differ from one instance to another.
    static constexpr int64_t MAX_SOUNDS_PER_FRAME = 3;
    static constexpr const char* SFX_FOLDER = "res://assets/sfx/";
    static constexpr const char* MUSIC_CLIP_LIST = "res://assets/music/music_clips.txt";
    // In amplitude this is 10^(-60/20) = 0.001 of full level. A finite floor is needed because the
    // decibel value of a factor of zero is minus infinity, which cannot take part in sums with
    // other levels.
    static constexpr double MUTED_DB = -60.0;
    static constexpr double CROWD_DIVISOR = 20.0;
    // For scale, a cut of 25 dB leaves 10^(-25/20), about 0.056 of the amplitude, so battle sounds
    // at this limit are very quiet but still above MUTED_DB.
    static constexpr double CROWD_MAX_DB = 25.0;
    static constexpr double IMPORTANT_CROWD_SHARE = 1.5;
    // Do not use this number with MUSIC_CLIPS: in that array "Final Victory" stands at 16, and 20
    // is "Traverse Theme".
    static constexpr int FINAL_VICTORY_CLIP = 20;
    // A level in decibels, equal to one tenth of the amplitude (10^(-20/20) = 0.1), and so not
    // silence.
    static constexpr double FADEOUT_DB = -20.0;
    static constexpr double FADEOUT_SECONDS = 15.0;
    // A linear factor, unlike the _DB constants around it: 0.2 corresponds to 20 * log10(0.2),
    // about -14 dB. It has to be converted before it is added to a level in decibels.
    static constexpr double DUCK_FACTOR = 0.2;
    static constexpr double DUCK_SECONDS = 1.0;

    // --- Sound tables, in index order ------------------------------------------------------------
    using Sv = std::string_view;
    // The position in the array is the number callers pass, so entries can be replaced in place or
    // appended, but reordering or removing one shifts the sounds of all later numbers. Repeated
    // files hold their places for that reason: 0 and 1 are both "atk_sword_2.wav", 31 and 33 are
    // both "blast.wav". The declared size must follow each change: too many entries fail to
    // compile, while too few leave blank names at the end without an error.
    static constexpr std::array<Sv, 35> ABILITY_SFX{
        "atk_sword_2.wav",   "atk_sword_2.wav",     "atk_sword_3.wav",   "atk_sword_4.wav",
        "atk_sword_5.wav",   "atk_sword_6.wav",     "buff.wav",          "charge_1.wav",
        "charge_2.wav",      "def_up.wav",          "heal.wav",          "magic_strike.wav",
        "punch.wav",         "regen.wav",           "shimmer.wav",       "shield.wav",
        "special_atk_1.wav", "special_atk_2.wav",   "special_atk_3.wav", "speed_up.wav",
        "sword_shine.wav",   "bow_shot.wav",        "crossbow_shot.wav", "dome_shield.wav",
        "electric.wav",      "fireball.wav",        "firewall.wav",      "gunshot.wav",
        "magic_smash.wav",   "quick_lightning.wav", "magic_sword.wav",   "blast.wav",
        "slam.wav",          "blast.wav",           "vines2.wav"};
    // These strings are file names and not display text, so correcting a spelling here has to go
    // together with renaming the asset.
    static constexpr std::array<Sv, 13> MAGIC_SFX{"comet.wav",
                                                  "heal_magic.wav",
                                                  "short_lit1.wav",
                                                  "frost_nova.wav",
                                                  "entangle_spell.wav",
                                                  "haste_spell.wav",
                                                  "invlun_shield.wav",
                                                  "lightning_storm_spell.wav",
                                                  "chain_lightning_spell.wav",
                                                  "insant_ult_spell.wav",
                                                  "mind_control_spell.wav",
                                                  "simulacrum_spell.wav",
                                                  "confusion_spell.wav"};
    static constexpr std::array<Sv, 12> BUTTON_SFX{"ui_sfx/small_click.wav",
                                                   "ui_sfx/select_007.ogg",
                                                   "ui_sfx/switch_007.ogg",
                                                   "ui_sfx/switch_005.ogg",
                                                   "hero_get.wav",
                                                   "ui_sfx/glass_006.ogg",
                                                   "travel.wav",
                                                   "ui_sfx/select_001.ogg",
                                                   "ui_sfx/pause_sfx.wav",
                                                   "ui_sfx/switch_003.ogg",
                                                   "ui_sfx/button_mouseover.wav",
                                                   "ui_sfx/confirm_ascend.wav"};
    // The names count from 1 and the positions from 0, so index 0 is "coin1.wav" and index 9 is
    // "coin10.wav".
    static constexpr std::array<Sv, 10> COIN_SFX{"coin1.wav", "coin2.wav", "coin3.wav", "coin4.wav",
                                                 "coin5.wav", "coin6.wav", "coin7.wav", "coin8.wav",
                                                 "coin9.wav", "coin10.wav"};
    static constexpr std::array<Sv, 8> BOSS_SFX{
        "boss_intro.wav",           "boss_point.wav",       "boss_fadeout.wav",
        "boss_fadein.wav",          "rumble.wav",           "final_boss_white_flash.wav",
        "final_boss_explosion.wav", "final_boss_scream.wav"};
    static constexpr std::array<Sv, 6> IMPACT_SFX{"impact-001.wav", "impact-002.wav", "impact-003.wav",
                                                  "impact-004.wav", "impact-005.wav", "impact-006.wav"};
    static constexpr std::array<Sv, 6> DIE_BOUNCE_SFX{"die1.wav", "die2.wav", "die3.wav",
                                                      "die4.wav", "die5.wav", "die6.wav"};
    static constexpr std::array<Sv, 5> SPEED_SFX{"speed1.wav", "speed2.wav", "speed3.wav", "speed4.wav",
                                                 "speed5.wav"};
    static constexpr std::array<Sv, 4> LOOT_LAND_SFX{"loot_land.wav", "loot_land2.wav", "loot_land3.wav",
                                                     "loot_land4.wav"};
    static constexpr std::array<Sv, 4> RESOURCE_SFX{"rations_acquired.wav", "rations_eaten.wav",
                                                    "fatigue_added.wav", "fatigue_removed.wav"};
    static constexpr std::array<Sv, 4> ULT_SFX{"ult_sword.wav", "rain_of_arrows.wav", "anvil_fall.wav",
                                               "anvil_hit.wav"};
    static constexpr std::array<Sv, 3> LOOT_GRAB_SFX{"loot_grab.wav", "loot_grab2.wav", "loot_grab3.wav"};
    static constexpr std::array<Sv, 3> THUNDER_SFX{"thunder_1.wav", "thunder_2.wav", "thunder_3.wav"};
    // "fatigue_added.wav" is also entry 2 of RESOURCE_SFX. The cooldown goes by file and not by
    // table, so regular starts of that file from either table count as repeats of each other.
    static constexpr std::array<Sv, 3> BUILD_SFX{"build.wav", "upgrade.wav", "fatigue_added.wav"};
    static constexpr std::array<Sv, 3> MOB_DAMAGE_SFX{"mob_damage_1.wav", "mob_damage_2.wav",
                                                      "mob_damage_3.wav"};
    static constexpr std::array<Sv, 3> SHORT_LIT_SFX{"short_lit1.wav", "short_lit2.wav", "short_lit3.wav"};
    static constexpr std::array<Sv, 3> ROCKET_SFX{"rocket_explode1.wav", "rocket_explode2.wav",
                                                  "rocket_explode3.wav"};
    static constexpr std::array<Sv, 3> DIE_IMPACT_SFX{"dice_hit1.wav", "dice_hit2.wav", "dice_hit3.wav"};
    static constexpr std::array<Sv, 3> WAVE_SFX{"waves.wav", "waves2.wav", "waves3.wav"};
    static constexpr std::array<Sv, 2> TALK_SFX{"talk2.wav", "SFX_RetroSinglev4.wav"};
    static constexpr std::array<Sv, 2> DEBUG_SFX{"debug_cue1.wav", "debug_cue2.wav"};

    static constexpr Sv POTION_SFX = "potion.wav";
    static constexpr Sv TANKARD_SFX = "tankard.wav";
    static constexpr Sv BATS_SFX = "bats.wav";
    static constexpr Sv TELEPORT_SFX = "teleport.wav";
    static constexpr Sv SKILL_UNLOCKED_SFX = "skill_unlocked.mp3";
    static constexpr Sv GET_SKILL_SFX = "get-skill.wav";
    static constexpr Sv SYN_READY_SFX = "syn_ready.mp3";
    static constexpr Sv EVOLVE_SFX = "evolve.wav";
    static constexpr Sv NOTIFY_NEG_SFX = "notify_negative.wav";
    static constexpr Sv NOTIFY_NEU_SFX = "notify_neutral.mp3";
    static constexpr Sv NOTIFY_POS_SFX = "notify_positive.mp3";
    static constexpr Sv ACHIEVEMENT_SFX = "achievement-sound.wav";
    static constexpr Sv HERO_GET_SFX = "hero_get.wav";
    static constexpr Sv TINY_LAND_SFX = "tiny_land.wav";
    static constexpr Sv MOB_LAND_SFX = "mob_land.wav";
    static constexpr Sv BOSS_DIE_SFX = "boss_die.wav";
    static constexpr Sv NOTIFY_SFX = "notify.wav";
    static constexpr Sv BOSS_BEAM_SFX = "boss_beam.wav";
    static constexpr Sv BOSS_BOMB_SFX = "boss_bomb.wav";
    static constexpr Sv HUMAN_DEATH_SFX = "human_death_spin.wav";
    static constexpr Sv SWORD_LAND_SFX = "sword_land.wav";
    static constexpr Sv LEVEL_UP_SFX = "level_up.wav";
    static constexpr Sv UI_TICK_SFX = "ui_sfx/tick_001.ogg";
    static constexpr Sv PURCHASE_SFX = "purchase.wav";
    static constexpr Sv IDOL_GET_SFX = "idol_get.wav";
    static constexpr Sv PLINTH_LAND_SFX = "plinth_land.wav";
    static constexpr Sv ASCEND_SFX = "ascend.wav";
    static constexpr Sv COMBINE_SUCCESS_SFX = "combine_success.wav";
    // Kept by hand: a new single sound needs its constant above, a place in this list and a larger
    // size. A constant left out would still be playable, but it would be missing from the table
    // that the baked sound set is checked against.
    static constexpr std::array<Sv, 28> SINGLE_SFX{
        POTION_SFX,      TANKARD_SFX,     BATS_SFX,           TELEPORT_SFX,   SKILL_UNLOCKED_SFX,
        GET_SKILL_SFX,   SYN_READY_SFX,   EVOLVE_SFX,         NOTIFY_NEG_SFX, NOTIFY_NEU_SFX,
        NOTIFY_POS_SFX,  ACHIEVEMENT_SFX, HERO_GET_SFX,       TINY_LAND_SFX,  MOB_LAND_SFX,
        BOSS_DIE_SFX,    NOTIFY_SFX,      BOSS_BEAM_SFX,      BOSS_BOMB_SFX,  HUMAN_DEATH_SFX,
        SWORD_LAND_SFX,  LEVEL_UP_SFX,    UI_TICK_SFX,        PURCHASE_SFX,   IDOL_GET_SFX,
        PLINTH_LAND_SFX, ASCEND_SFX,      COMBINE_SUCCESS_SFX};

    // One table of effect files by its name (the single sounds form one more table).
    struct SoundTable {
        // Both members are views that own nothing. They stay valid because the arrays and names
        // they refer to have static storage; a table built from temporary strings would dangle as
        // soon as it was returned.
        Sv name;
        std::span<const Sv> files;
    };
    // Every table the play operations pick from, so the baked sound set can be checked against it.
    static std::vector<SoundTable> sound_tables();

    // The clips the game asks the music stream for by name; the stream must hold each of them.
    static constexpr std::array<Sv, 22> MUSIC_CLIPS{
        "Main Menu",      "Main Menu Relaxed", "Forest Theme",     "Canyon Theme", "Cave Theme",
        "Temple Theme",   "Fortress Theme",    "Burning Fortress", "Debug Theme",  "Boss Intro1",
        "Boss Intro2",    "Boss Intro3",       "Boss Intro4",      "Boss Battle1", "Boss Battle2",
        "Victory Music",  "Final Victory",     "Game Over",        "Map Screen",   "Map Screen Relaxed",
        "Traverse Theme", "Night Ambience"};

    AudioManager();
    ~AudioManager() override;
    const char* get_class_name() const override { return "AudioManager"; }
    // The game state whose fighting units turn the battle sounds down and whose autoplay softens its
    // spells (the composition root hands it over; none: neither).
    void set_game_manager(GameManager* game);

    // --- Settings (the service's scene may change them before it enters the tree) ---------------
    int64_t max_regular_sound_starts_per_frame = 8;
    // Has a counter of its own beside the regular one, so a burst of 8 regular effects in a frame
    // does not use up these 4 starts.
    int64_t max_important_sound_starts_per_frame = 4;
    // With 30, a regular start of a file at 1000 ms makes another start of the same file at 1016
    // ms too early, while a different file is not affected.
    int64_t repeated_sound_cooldown_msec = 30;
    // Limits the voices that sound together, which is a different matter from the starts within
    // one frame: a long sound holds its voice over many frames.
    int64_t sfx_polyphony = 24;
    int64_t small_sfx_polyphony = 24;

    // --- State -------------------------------------------------------------------------------------
    engine::PolyphonicPlayer* sfx_playback = nullptr;
    // The pointers in this group start as null and their type carries no ownership, so code that
    // reads them has to allow for a service that is not set up yet.
    engine::PolyphonicPlayer* small_sfx_playback = nullptr;
    engine::MusicPlayer* music_player = nullptr;
    engine::Timer* duck_timer = nullptr;
    std::string current_playing;
    std::vector<std::string> clip_names;
    // A level in decibels, to which a request adds its own offset. The initial 0.0 thus means
    // unchanged gain and not silence; muting is kept apart in the two flags below, so the level
    // survives a mute.
    double cached_sfx_volume = 0.0;
    double cached_small_volume = 0.0;
    bool cached_sfx_muted = false;
    bool cached_small_muted = false;
    double cached_crowd_mod = 0.0;

    // The monotonic clock of the cooldown, in milliseconds (tests install their own).
    std::function<uint64_t()> clock_msec;

    // --- Music -------------------------------------------------------------------------------------
    void play_music(std::string_view music_name) override;
    void play_tavern_music() override;
    void resume_battle_music() override;
    void fadeout_music();

    // --- Effects -----------------------------------------------------------------------------------
    void play_ability_sfx(int64_t index, bool important = false) override;
    void play_ultimate_sfx(int64_t index) override;
    void play_die_bounce(int64_t index, double volume) override;
    void play_special_ability_sfx(std::string_view ability_name) override;
    void play_impact() override;
    void play_pickup_sfx(int64_t index) override;
    void play_loot_sfx(int64_t index) override;
    void play_after_battle_effect(int64_t index) override;
    void play_boss_sfx(int64_t index) override;
    void play_boss_died() override;
    void play_talk(bool not_character);
    void play_map_sfx(int64_t index) override;
    // Default arguments are chosen by the static type of the call, not by the object. A call
    // through AudioManagerInterface uses the default declared there, so the two declarations have
    // to be changed together.
    void play_skill_sfx(int64_t index = 0) override;
    void play_magic_sfx(int64_t index, double volume_mod = 1.0) override;
    void play_resource_sfx(int64_t index) override;
    void play_synergy_sfx(int64_t index) override;
    void play_notification(int64_t index) override;
    void play_death(bool hero) override;
    void play_button_sfx(int64_t index) override;
    void play_menu_sfx(int64_t index) override;
    void play_shop_sfx(int64_t index) override;
    void play_build_sfx(int64_t index) override;
    void play_idol_sfx(int64_t index) override;
    void play_speed_sfx(int64_t index) override;
    void play_ascension_sfx(int64_t index) override;
    void play_debug_sfx(int64_t index);

    // --- Buses -------------------------------------------------------------------------------------
    void update_volumes();
    void duck_bus(std::string_view target_bus = "");
    void unduck_bus(std::string_view target_bus = "");
    void test_duck();

    // Per-frame counters, for the HUD's developer overlay and tests.
    int64_t get_regular_starts_this_frame() const { return regular_starts_this_frame_; }
    // Covers the frame in progress only: begin_frame starts the count again, so a reader that
    // wants the total of a frame has to ask before the next one begins.
    int64_t get_important_starts_this_frame() const { return important_starts_this_frame_; }
    int64_t get_frame_play_count(const std::string& category) const;

    // The frame reset (run by the tree at the start of every frame's processing).
    void begin_frame();

protected:
    // Protected and not private because start_sound takes it as a parameter, and a subclass that
    // overrides start_sound must be able to name the type.
    enum class Target { EFFECTS, SMALL };
    // One effect start that passed every check. The default plays it on the player's playback.
    virtual void start_sound(Target target, std::string_view file, double volume_db, double pitch);

    void _enter_tree() override;
    void _exit_tree() override;

private:
    // The defaults describe an important start on the effects player at its cached level, with
    // natural pitch and no category, so a caller fills in only what differs. The file is a view
    // and must outlive the call, which holds for table entries; the category is an owned string
    // and may be built on the spot.
    struct Request {
        std::string_view file; // "" = no sound
        Target target = Target::EFFECTS;
        // Added to the cached level: with a cached -6 dB and an offset of -4 dB the sound starts
        // from -10 dB, before any turning down for the crowd.
        double level_db = 0.0;    // offset on the cached level
        // Independent of target, so a sound can play on the effects player and still follow the
        // volume of the small effects.
        bool small_level = false; // take the small-effects cached level (else the player's)
        // The reverse of play_ability_sfx, whose important parameter defaults to false. A request
        // for a regular start has to clear this explicitly, or it counts against the smaller
        // budget.
        bool important = true;
        // The two bounds describe a range; equal bounds, as here, leave no room for variation and
        // give a pitch of exactly 1.0.
        double pitch_low = 1.0;
        double pitch_high = 1.0;
        std::string category; // "" = none
    };

    void play(const Request& request);
    // An important start on the effects player.
    void play_important(Sv file, double level_db = 0.0, double pitch_low = 1.0, double pitch_high = 1.0);
    // The file is needed beside the flag because the cooldown is kept per file, whereas the
    // budgets only need to know whether the start is important.
    bool claim_start(bool important, std::string_view file);
    void update_crowd_mod();
    void gather_clip_names();
    static double factor_db(double factor);
    template <size_t N> static Sv pick(const std::array<Sv, N>& table);
    // The index is signed and comes straight from callers, so a range check has to cover negative
    // values as well as values of N and above. N is deduced from the table, which keeps the bound
    // in step when a table grows.
    template <size_t N> static Sv entry(const std::array<Sv, N>& table, int64_t index);

    // Keyed by category and valid for one frame, together with the two counters below.
    engine::TextMap<int64_t> frame_play_counts_;
    int64_t regular_starts_this_frame_ = 0;
    int64_t important_starts_this_frame_ = 0;
    // Has to outlive the frame, unlike the counters above. At 60 frames a second a frame lasts
    // about 16.7 ms, so a start at 0 ms must still be remembered at 16.7 ms to hold back a repeat
    // under the 30 ms cooldown, and only the frame at 33.3 ms is past it.
    engine::TextMap<int64_t> last_regular_start_msec_;
    // The map holds a share in each stream, so a loaded file stays in memory between plays and a
    // repeat can reuse it.
    engine::TextMap<std::shared_ptr<engine::AudioStream>> streams_;
    engine::Connection frame_connection_;
    // A weak reference, since the game state may be destroyed before this node. It has to be
    // resolved again at each use, and an empty result means that no game state is available.
    engine::WeakRef<GameManager> game_manager_;
    // -1 marks a bus that has not been looked up or found; real bus indices start at 0, so the
    // value has to be checked before it is used as one.
    int sfx_bus_ = -1;
    int small_bus_ = -1;
};

} // namespace game
