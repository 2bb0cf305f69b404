// Runs the sound baker into a temporary folder and checks what the game will ask for.
#include "audio_test_support.h"

#include "engine/audio/audio_stream_interactive.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using engine::AudioStreamInteractive;

// Every effect file the sound service plays, by table, in index order (a name in two tables is one
// file). The names are the game's: ".ogg" and ".mp3" names hold WAV data.
const std::map<std::string, std::vector<std::string>>& sound_tables() {
    static const std::map<std::string, std::vector<std::string>> tables = {
        {"ABILITY_SFX", {"atk_sword_2.wav",   "atk_sword_2.wav",     "atk_sword_3.wav",   "atk_sword_4.wav",
                         "atk_sword_5.wav",   "atk_sword_6.wav",     "buff.wav",          "charge_1.wav",
                         "charge_2.wav",      "def_up.wav",          "heal.wav",          "magic_strike.wav",
                         "punch.wav",         "regen.wav",           "shimmer.wav",       "shield.wav",
                         "special_atk_1.wav", "special_atk_2.wav",   "special_atk_3.wav", "speed_up.wav",
                         "sword_shine.wav",   "bow_shot.wav",        "crossbow_shot.wav", "dome_shield.wav",
                         "electric.wav",      "fireball.wav",        "firewall.wav",      "gunshot.wav",
                         "magic_smash.wav",   "quick_lightning.wav", "magic_sword.wav",   "blast.wav",
                         "slam.wav",          "blast.wav",           "vines2.wav"}},
        {"MAGIC_SFX",
         {"comet.wav", "heal_magic.wav", "short_lit1.wav", "frost_nova.wav", "entangle_spell.wav",
          "haste_spell.wav", "invlun_shield.wav", "lightning_storm_spell.wav", "chain_lightning_spell.wav",
          "insant_ult_spell.wav", "mind_control_spell.wav", "simulacrum_spell.wav", "confusion_spell.wav"}},
        {"BUTTON_SFX",
         {"ui_sfx/small_click.wav", "ui_sfx/select_007.ogg", "ui_sfx/switch_007.ogg", "ui_sfx/switch_005.ogg",
          "hero_get.wav", "ui_sfx/glass_006.ogg", "travel.wav", "ui_sfx/select_001.ogg",
          "ui_sfx/pause_sfx.wav", "ui_sfx/switch_003.ogg", "ui_sfx/button_mouseover.wav",
          "ui_sfx/confirm_ascend.wav"}},
        {"COIN_SFX",
         {"coin1.wav", "coin2.wav", "coin3.wav", "coin4.wav", "coin5.wav", "coin6.wav", "coin7.wav",
          "coin8.wav", "coin9.wav", "coin10.wav"}},
        {"BOSS_SFX",
         {"boss_intro.wav", "boss_point.wav", "boss_fadeout.wav", "boss_fadein.wav", "rumble.wav",
          "final_boss_white_flash.wav", "final_boss_explosion.wav", "final_boss_scream.wav"}},
        {"IMPACT_SFX",
         {"impact-001.wav", "impact-002.wav", "impact-003.wav", "impact-004.wav", "impact-005.wav",
          "impact-006.wav"}},
        {"DIE_BOUNCE_SFX", {"die1.wav", "die2.wav", "die3.wav", "die4.wav", "die5.wav", "die6.wav"}},
        {"SPEED_SFX", {"speed1.wav", "speed2.wav", "speed3.wav", "speed4.wav", "speed5.wav"}},
        {"LOOT_LAND_SFX", {"loot_land.wav", "loot_land2.wav", "loot_land3.wav", "loot_land4.wav"}},
        {"RESOURCE_SFX",
         {"rations_acquired.wav", "rations_eaten.wav", "fatigue_added.wav", "fatigue_removed.wav"}},
        {"ULT_SFX", {"ult_sword.wav", "rain_of_arrows.wav", "anvil_fall.wav", "anvil_hit.wav"}},
        {"LOOT_GRAB_SFX", {"loot_grab.wav", "loot_grab2.wav", "loot_grab3.wav"}},
        {"THUNDER_SFX", {"thunder_1.wav", "thunder_2.wav", "thunder_3.wav"}},
        {"BUILD_SFX", {"build.wav", "upgrade.wav", "fatigue_added.wav"}},
        {"MOB_DAMAGE_SFX", {"mob_damage_1.wav", "mob_damage_2.wav", "mob_damage_3.wav"}},
        {"SHORT_LIT_SFX", {"short_lit1.wav", "short_lit2.wav", "short_lit3.wav"}},
        {"ROCKET_SFX", {"rocket_explode1.wav", "rocket_explode2.wav", "rocket_explode3.wav"}},
        {"DIE_IMPACT_SFX", {"dice_hit1.wav", "dice_hit2.wav", "dice_hit3.wav"}},
        {"WAVE_SFX", {"waves.wav", "waves2.wav", "waves3.wav"}},
        {"TALK_SFX", {"talk2.wav", "SFX_RetroSinglev4.wav"}},
        {"DEBUG_SFX", {"debug_cue1.wav", "debug_cue2.wav"}},
        {"single sounds", {"potion.wav",         "tankard.wav",          "bats.wav",
                           "teleport.wav",       "skill_unlocked.mp3",   "get-skill.wav",
                           "syn_ready.mp3",      "evolve.wav",           "notify_negative.wav",
                           "notify_neutral.mp3", "notify_positive.mp3",  "achievement-sound.wav",
                           "hero_get.wav",       "tiny_land.wav",        "mob_land.wav",
                           "boss_die.wav",       "notify.wav",           "boss_beam.wav",
                           "boss_bomb.wav",      "human_death_spin.wav", "sword_land.wav",
                           "level_up.wav",       "ui_sfx/tick_001.ogg",  "purchase.wav",
                           "idol_get.wav",       "plinth_land.wav",      "ascend.wav",
                           "combine_success.wav"}},
    };
    return tables;
}

// The clips the game asks for by name, and the stream's fixed position of "Final Victory".
const std::vector<std::string> MUSIC_CLIPS = {
    "Main Menu",      "Main Menu Relaxed", "Forest Theme",  "Canyon Theme",  "Cave Theme",    "Temple Theme",
    "Fortress Theme", "Burning Fortress",  "Debug Theme",   "Boss Intro1",   "Boss Intro2",   "Boss Intro3",
    "Boss Intro4",    "Boss Battle1",      "Boss Battle2",  "Victory Music", "Final Victory", "Game Over",
    "Map Screen",     "Traverse Theme",    "Night Ambience"};

struct Wav {
    bool valid = false;
    int rate = 0;
    std::string data; // the PCM bytes
};

std::string read_bytes(const fs::path& path) {
    std::ifstream file(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

uint32_t le32(const std::string& b, size_t at) {
    return static_cast<uint32_t>(static_cast<unsigned char>(b[at])) |
           static_cast<uint32_t>(static_cast<unsigned char>(b[at + 1])) << 8 |
           static_cast<uint32_t>(static_cast<unsigned char>(b[at + 2])) << 16 |
           static_cast<uint32_t>(static_cast<unsigned char>(b[at + 3])) << 24;
}

uint16_t le16(const std::string& b, size_t at) {
    return static_cast<uint16_t>(static_cast<unsigned char>(b[at]) | static_cast<unsigned char>(b[at + 1])
                                                                         << 8);
}

// A canonical 16-bit mono PCM WAV whose sizes agree with the file.
Wav read_wav(const fs::path& path) {
    const std::string b = read_bytes(path);
    Wav wav;
    if (b.size() < 44 || b.compare(0, 4, "RIFF") != 0 || b.compare(8, 8, "WAVEfmt ") != 0) return wav;
    if (le32(b, 4) != b.size() - 8 || le16(b, 20) != 1 || le16(b, 22) != 1 || le16(b, 34) != 16) return wav;
    if (b.compare(36, 4, "data") != 0 || le32(b, 40) != b.size() - 44 || b.size() == 44) return wav;
    wav.rate = static_cast<int>(le32(b, 24));
    wav.data = b.substr(44);
    wav.valid = true;
    return wav;
}

// The tools are built beside the test programs.
fs::path tool_path() {
    const char* dir = std::getenv("ROWGUARD_TEST_BINARY_DIR");
    const fs::path folder =
        dir != nullptr && *dir != 0 ? fs::path(dir) : fs::read_symlink("/proc/self/exe").parent_path();
    return folder / "tool_sfx_baker";
}

int run_baker(const fs::path& out, const fs::path& src = {}) {
    std::vector<std::string> args = {tool_path().string(), "--data", ROWGUARD_DATA_DIR, "--out",
                                     out.string()};
    if (!src.empty()) {
        args.push_back("--src");
        args.push_back(src.string());
    }
    const pid_t pid = fork();
    if (pid == 0) {
        std::vector<char*> argv;
        for (std::string& a : args)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        if (freopen("/dev/null", "w", stderr) == nullptr) _exit(126);
        execv(argv[0], argv.data());
        _exit(127);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

class SfxBaker : public audio_test::AudioFixture {
protected:
    // The build bakes into the generated folder before the tests run; these tests read that bake
    // (a program built by hand bakes into a temporary folder instead).
    static void SetUpTestSuite() {
        root_ = fs::temp_directory_path() / ("rowguard_sfx_baker_" + std::to_string(getpid()));
        fs::remove_all(root_);
        const fs::path generated = ROWGUARD_GENERATED_DIR;
        if (fs::exists(generated / "assets/music/music_clips.txt")) {
            baked_ = generated;
            first_status_ = 0;
        } else {
            baked_ = root_ / "first";
            first_status_ = run_baker(baked_);
        }
    }
    static void TearDownTestSuite() { fs::remove_all(root_); }

    static fs::path sfx(const std::string& name) { return baked_ / "assets/sfx" / name; }
    static fs::path music_dir() { return baked_ / "assets/music"; }

    static inline fs::path root_;
    static inline fs::path baked_;
    static inline int first_status_ = -1;
};

TEST_F(SfxBaker, EveryEffectTheGameNamesIsAValidWav) {
    ASSERT_TRUE(fs::exists(tool_path())) << tool_path();
    ASSERT_EQ(first_status_, 0);
    for (const auto& [table, names] : sound_tables()) {
        for (const std::string& name : names) {
            const Wav wav = read_wav(sfx(name));
            EXPECT_TRUE(wav.valid) << table << ": " << name;
            EXPECT_EQ(wav.rate, 22050) << name;
            // Effects stay under a second.
            EXPECT_LT(wav.data.size(), 22050u * 2u) << name;
        }
    }
}

TEST_F(SfxBaker, EffectsOfOneTableAllSoundDifferent) {
    ASSERT_EQ(first_status_, 0);
    for (const auto& [table, names] : sound_tables()) {
        std::map<std::string, std::string> by_data;
        for (const std::string& name : std::set<std::string>(names.begin(), names.end())) {
            const auto [it, added] = by_data.emplace(read_wav(sfx(name)).data, name);
            EXPECT_TRUE(added) << table << ": " << name << " sounds like " << it->second;
        }
    }
}

TEST_F(SfxBaker, SameSourcesGiveTheSameBytes) {
    ASSERT_EQ(first_status_, 0);
    const fs::path again = root_ / "again";
    ASSERT_EQ(run_baker(again), 0);
    size_t files = 0;
    for (const auto& entry : fs::recursive_directory_iterator(again)) {
        if (!entry.is_regular_file()) continue;
        const fs::path twin = baked_ / fs::relative(entry.path(), again);
        EXPECT_TRUE(read_bytes(entry.path()) == read_bytes(twin)) << twin;
        ++files;
    }
    EXPECT_EQ(files, 158u + 29u + 1u); // effects, music clips and the clip list
}

TEST_F(SfxBaker, MusicClipsLoadInStreamOrder) {
    ASSERT_EQ(first_status_, 0);
    auto music = AudioStreamInteractive::load_clip_list((music_dir() / "music_clips.txt").string());
    ASSERT_NE(music, nullptr);
    for (const std::string& name : MUSIC_CLIPS) {
        const int index = music->find_clip(name);
        ASSERT_GE(index, 0) << name;
        const auto* clip = music->get_clip(index);
        ASSERT_NE(clip->stream, nullptr) << name;
        EXPECT_TRUE(read_wav(music_dir() / fs::path(clip->stream->get_path()).filename()).valid) << name;
        const double length = clip->stream->get_length();
        if (name.rfind("Boss Intro", 0) == 0) {
            EXPECT_FALSE(clip->loop) << name;
            EXPECT_LT(length, 8.0) << name;
        } else {
            EXPECT_TRUE(clip->loop) << name;
            EXPECT_GE(length, 3.9) << name;
            EXPECT_LE(length, 20.5) << name;
        }
    }
    EXPECT_EQ(music->get_clip_name(20), "Final Victory");
    // The intros move on to their battle loops by themselves.
    EXPECT_EQ(music->get_clip(music->find_clip("Boss Intro1"))->next, "Boss Battle1");
    EXPECT_EQ(music->get_clip(music->find_clip("Boss Intro2"))->next, "Boss Battle1");
    EXPECT_EQ(music->get_clip(music->find_clip("Boss Intro3"))->next, "Boss Battle2");
    EXPECT_EQ(music->get_clip(music->find_clip("Boss Intro4"))->next, "Boss Battle2");
    // Pausing a battle finds a relaxed variant of its music; a relaxed clip has none of its own.
    for (const char* base : {"Forest Theme", "Cave Theme", "Burning Fortress", "Boss Battle2"}) {
        EXPECT_GE(music->find_clip(std::string(base) + " Relaxed"), 0) << base;
    }
    for (const std::string& name : music->get_clip_names()) {
        EXPECT_LT(music->find_clip(name + " Relaxed Relaxed"), 0);
    }
}

TEST_F(SfxBaker, EveryEffectLoadsThroughTheServerUnderItsGameName) {
    ASSERT_EQ(first_status_, 0);
    for (const auto& [table, names] : sound_tables()) {
        for (const std::string& name : names) {
            auto stream = server().load_stream(sfx(name).string());
            ASSERT_NE(stream, nullptr) << name;
            EXPECT_GT(stream->get_length(), 0.0) << name;
        }
    }
}

TEST_F(SfxBaker, BadSourcesFailWithoutWriting) {
    const fs::path src = root_ / "bad_src";
    fs::create_directories(src);
    struct Case {
        const char* sounds;
        const char* music;
    };
    const char* good_music = "clip \"A\" file=a.wav loop\ninst i wave=sine\ntrack i C4\nend\n";
    const Case cases[] = {
        {"a.wav wave=buzz\n", good_music},                                          // unknown wave
        {"a.wav f=abc\n", good_music},                                              // bad number
        {"../a.wav f=440\n", good_music},                                           // escapes the folder
        {"a.wav vol=3\n", good_music},                                              // out of range
        {"a.wav like=b.wav\n", good_music},                                         // unknown base
        {"a.wav\na.wav\n", good_music},                                             // listed twice
        {"a.wav\n", "clip \"A\" file=a.wav\ninst i\ntrack i H4\nend\n"},            // bad note
        {"a.wav\n", "clip \"A\" file=a.wav next=\"B\"\ninst i\ntrack i C4\nend\n"}, // unknown next clip
        {"a.wav\n", "clip \"A\" file=a.wav\ninst i\ntrack i C4\n"},                 // no end
        {"a.wav\n", "clip \"A\" file=a.wav\ntrack j C4\nend\n"},                    // unknown instrument
    };
    int n = 0;
    for (const Case& c : cases) {
        std::ofstream(src / "sounds.txt") << c.sounds;
        std::ofstream(src / "music.txt") << c.music;
        const fs::path out = root_ / ("bad_out" + std::to_string(n++));
        EXPECT_EQ(run_baker(out, src), 1) << c.sounds << c.music;
        EXPECT_FALSE(fs::exists(out)) << c.sounds << c.music;
    }
    std::ofstream(src / "sounds.txt") << "a.wav wave=square f=440\n";
    std::ofstream(src / "music.txt") << good_music;
    EXPECT_EQ(run_baker(root_ / "good_out", src), 0);
    EXPECT_TRUE(read_wav(root_ / "good_out/assets/sfx/a.wav").valid);
}

} // namespace
