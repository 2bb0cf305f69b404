#pragma once

// Shared pieces of the UI kit tests: a silent audio server, a sound service that records its starts,
// and a catalogue that tests fill with their own texts.

#include <memory>
#include <string>
#include <vector>

#include "../../common/ui_test_support.h"
#include "engine/audio/audio_server.h"
#include "engine/i18n/translation_server.h"
#include "engine/random/global_rng.h"
#include "services/audio_manager.h"

namespace game::testing {

struct SoundStart {
    bool small;
    std::string file;
    double db;
    double pitch;
};

// The sound service with its starts recorded instead of played, on a clock the test moves.
class RecordingAudioManager : public AudioManager {
public:
    RecordingAudioManager() {
        clock_msec = [this] { return now; };
    }
    std::vector<SoundStart> starts;
    uint64_t now = 100000;

    std::vector<std::string> files() const {
        std::vector<std::string> out;
        for (const auto& s : starts)
            out.push_back(s.file);
        return out;
    }

protected:
    void start_sound(Target target, std::string_view file, double volume_db, double pitch) override {
        starts.push_back({target == Target::SMALL, std::string(file), volume_db, pitch});
    }
};

class UiKitTest : public engine::testing::UiTest {
protected:
    void SetUp() override {
        engine::AudioServer::Options options;
        options.silent = true;
        server = std::make_unique<engine::AudioServer>(options);
        UiTest::SetUp();
        engine::TranslationServer::singleton().clear();
        engine::TranslationServer::singleton().set_locale("en");
    }
    void TearDown() override {
        UiTest::TearDown();
        engine::TranslationServer::singleton().clear();
        engine::TranslationServer::singleton().set_locale("en");
        server.reset();
    }
    RecordingAudioManager* add_audio() {
        audio = root()->add_child(std::make_unique<RecordingAudioManager>());
        return audio;
    }
    static void text(const char* locale, const char* key, const char* value) {
        engine::TranslationServer::singleton().add_translation(locale, key, value);
    }

    std::unique_ptr<engine::AudioServer> server;
    engine::ScopedGlobalRng rng{99};
    RecordingAudioManager* audio = nullptr;
};

} // namespace game::testing
