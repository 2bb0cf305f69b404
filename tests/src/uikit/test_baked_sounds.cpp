// The sound service names every effect file and music clip the game plays; the build bakes them with
// our own tool into the generated folder. These checks read the service's own tables, so the list of
// names lives in one place.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "../../common/data_test_support.h"
#include "engine/audio/audio_stream.h"
#include "engine/audio/audio_stream_interactive.h"
#include "engine/audio/music_player.h"
#include "engine/io/path.h"
#include "uikit_test_support.h"

namespace game {
namespace {

namespace fs = std::filesystem;
namespace path = engine::path;

std::string effect_path(std::string_view file) {
    return std::string(AudioManager::SFX_FOLDER) + std::string(file);
}

class BakedSoundsTest : public testing::UiKitTest {};

TEST_F(BakedSoundsTest, EveryTabledEffectIsBakedAndLoads) {
    const std::string baked = path::join(path::generated_dir(), "assets/sfx");
    size_t checked = 0;
    for (const AudioManager::SoundTable& table : AudioManager::sound_tables()) {
        ASSERT_FALSE(table.files.empty()) << table.name;
        for (std::string_view file : table.files) {
            SCOPED_TRACE(std::string(table.name) + ": " + std::string(file));
            // The game's path reaches the baked file, not a stray copy in the data folder.
            EXPECT_EQ(path::globalize(effect_path(file)), path::join(baked, std::string(file)));
            ASSERT_TRUE(fs::is_regular_file(path::join(baked, std::string(file))));
            const auto stream = server->load_stream(effect_path(file));
            ASSERT_NE(stream, nullptr);
            EXPECT_GT(stream->get_length(), 0.0);
            EXPECT_LT(stream->get_length(), 1.0); // effects stay short
            ++checked;
        }
    }
    EXPECT_EQ(checked, 35u + 13u + 12u + 10u + 8u + 6u + 6u + 5u + 4u * 3u + 3u * 8u + 2u * 2u + 28u);
}

TEST_F(BakedSoundsTest, EffectsOfOneTableAllSoundDifferent) {
    for (const AudioManager::SoundTable& table : AudioManager::sound_tables()) {
        std::map<std::string, std::string> by_bytes; // the file's bytes as the key
        for (std::string_view file : std::set<std::string_view>(table.files.begin(), table.files.end())) {
            const std::vector<uint8_t> bytes = file_bytes(path::globalize(effect_path(file)));
            ASSERT_FALSE(bytes.empty()) << file;
            const auto [it, added] =
                by_bytes.emplace(std::string(bytes.begin(), bytes.end()), std::string(file));
            EXPECT_TRUE(added) << table.name << ": " << file << " sounds like " << it->second;
        }
    }
}

TEST_F(BakedSoundsTest, EveryClipTheGameAsksForIsInTheBakedStream) {
    EXPECT_TRUE(fs::is_regular_file(path::join(path::generated_dir(), "assets/music/music_clips.txt")));
    auto* service = add_audio(); // loads the baked stream by itself
    ASSERT_NE(service->music_player->get_stream(), nullptr);
    const auto& stream = service->music_player->get_stream();
    for (std::string_view clip : AudioManager::MUSIC_CLIPS) {
        SCOPED_TRACE(std::string(clip));
        const int index = stream->find_clip(std::string(clip));
        ASSERT_GE(index, 0);
        ASSERT_NE(stream->get_clip(index)->stream, nullptr);
        EXPECT_GT(stream->get_clip(index)->stream->get_length(), 0.0);
        EXPECT_NE(std::find(service->clip_names.begin(), service->clip_names.end(), clip),
                  service->clip_names.end());
    }
    ASSERT_GT(service->clip_names.size(), size_t(AudioManager::FINAL_VICTORY_CLIP));
    EXPECT_EQ(service->clip_names[AudioManager::FINAL_VICTORY_CLIP], "Final Victory");
    // Every clip the game asks for plays under its own name.
    for (std::string_view clip : AudioManager::MUSIC_CLIPS) {
        if (clip.starts_with("Boss Intro")) continue; // recorded as its battle clip
        service->play_music(clip);
        EXPECT_EQ(service->music_player->get_current_clip_name(), clip);
        EXPECT_EQ(service->current_playing, clip);
    }
}

} // namespace
} // namespace game
