// The developer's locale screenshots: one picture of the running game per locale, taken with the game
// stopped, each after the texts have had time to change.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <regex>
#include <string>
#include <string_view>
#include <vector>

#include <fmt/format.h>

#include "common/io_test_support.h"
#include "engine/core/log_capture.h"
#include "engine/core/rect2.h"
#include "engine/i18n/translation_server.h"
#include "engine/nodes2d/node2d.h"
#include "engine/render/image.h"
#include "engine/testing/harness.h"
#include "services/file_manager.h"

namespace game {
namespace {

using engine::Color;

// A patch of colour that changes with the locale, as every translated text of the game does.
class LocaleFlag : public engine::Node2D {
public:
    static Color color_of(const std::string& locale) {
        static const std::map<std::string, Color> colors{
            {"en", Color(1, 0, 0, 1)}, {"ja", Color(0, 1, 0, 1)}, {"de", Color(0, 0, 1, 1)}};
        const auto it = colors.find(locale);
        return it != colors.end() ? it->second : Color(1, 1, 1, 1);
    }
    LocaleFlag() : engine::Node2D("Flag") {
        connection_ =
            engine::TranslationServer::singleton().locale_changed.connect(this, [this] { queue_redraw(); });
    }
    ~LocaleFlag() override { connection_.disconnect(); }

protected:
    void _draw(engine::CanvasDrawer& drawer) override {
        drawer.draw_rect(engine::Rect2(0, 0, 40, 40),
                         color_of(engine::TranslationServer::singleton().get_locale()));
    }

private:
    engine::Connection connection_;
};

class LocaleScreenshotTest : public ::testing::Test {
protected:
    void SetUp() override {
        harness = std::make_unique<engine::testing::Harness>();
        engine::TranslationServer::singleton().set_locale("fr");
        harness->set_scene(std::make_unique<LocaleFlag>());
        files = harness->tree().get_root()->create_child<FileManager>();
        harness->tree().set_time_scale(1.5);
    }
    void TearDown() override {
        harness.reset();
        engine::TranslationServer::singleton().set_locale("en");
    }
    std::vector<std::filesystem::path> shots() const {
        std::vector<std::filesystem::path> out;
        const std::filesystem::path folder = std::filesystem::path(dir.path()) / "screenshots";
        if (!std::filesystem::exists(folder)) return out;
        for (const auto& entry : std::filesystem::directory_iterator(folder))
            out.push_back(entry.path());
        std::sort(out.begin(), out.end());
        return out;
    }

    static constexpr std::array<std::string_view, 3> LOCALES{"en", "ja", "de"};
    TempUserDir dir;
    std::unique_ptr<engine::testing::Harness> harness;
    FileManager* files = nullptr;
};

// One press: the game stops, each locale in turn is shown and saved as run_<stamp>_<locale>.png, then
// the player's locale and game speed come back. A second press meanwhile starts nothing.
TEST_F(LocaleScreenshotTest, OnePicturePerLocaleWithTheGameStopped) {
    if (!harness->is_rendering()) GTEST_SKIP() << "no off-screen renderer";
    files->enable_locale_screenshots(LOCALES);
    harness->press_action(engine::StringName("take_locale_screenshots"));
    EXPECT_TRUE(files->is_taking_locale_screenshots());
    EXPECT_DOUBLE_EQ(harness->tree().get_time_scale(), 0.0);
    harness->advance_frames(3);
    harness->press_action(engine::StringName("take_locale_screenshots"));
    harness->advance_frames(40);
    EXPECT_FALSE(files->is_taking_locale_screenshots());
    EXPECT_DOUBLE_EQ(harness->tree().get_time_scale(), 1.5);
    EXPECT_EQ(engine::TranslationServer::singleton().get_locale(), "fr");

    const std::vector<std::filesystem::path> taken = shots();
    ASSERT_EQ(taken.size(), LOCALES.size()) << "the press during the capture is ignored";
    const std::regex name(R"(run_\d{4}-\d{2}-\d{2}T\d{2}-\d{2}-\d{2}_(en|ja|de)\.png)");
    std::string stamp;
    for (const std::string_view locale : LOCALES) {
        SCOPED_TRACE(std::string(locale));
        const std::string suffix = fmt::format("_{}.png", locale);
        const auto it = std::find_if(taken.begin(), taken.end(), [&](const std::filesystem::path& p) {
            return p.filename().string().ends_with(suffix);
        });
        ASSERT_NE(it, taken.end());
        const std::string file = it->filename().string();
        EXPECT_TRUE(std::regex_match(file, name)) << file;
        const std::string its_stamp = file.substr(4, file.size() - 4 - locale.size() - 5);
        if (stamp.empty()) stamp = its_stamp;
        EXPECT_EQ(its_stamp, stamp) << "one stamp for the whole set";
        const engine::Image image = engine::Image::load_from_file(it->string());
        ASSERT_FALSE(image.is_empty());
        if (const char* out = std::getenv("ROWGUARD_SCREENSHOT_DIR"))
            (void)image.save_png(std::string(out) + "/locale_shot_" + std::string(locale) + ".png");
        const Color c = image.get_pixel(20, 20);
        const Color want = LocaleFlag::color_of(std::string(locale));
        EXPECT_NEAR(c.r, want.r, 0.02f);
        EXPECT_NEAR(c.g, want.g, 0.02f);
        EXPECT_NEAR(c.b, want.b, 0.02f);
    }
}

// Without the developer switch the key does nothing.
TEST_F(LocaleScreenshotTest, IgnoredUnlessEnabled) {
    harness->press_action(engine::StringName("take_locale_screenshots"));
    harness->advance_frames(20);
    EXPECT_FALSE(files->is_taking_locale_screenshots());
    EXPECT_TRUE(shots().empty());
    EXPECT_DOUBLE_EQ(harness->tree().get_time_scale(), 1.5);
}

// A picture that cannot be saved is reported by name and the rest go on.
TEST_F(LocaleScreenshotTest, AFailedSaveIsReportedAndTheRestGoOn) {
    if (!harness->is_rendering()) GTEST_SKIP() << "no off-screen renderer";
    std::filesystem::create_directories(std::filesystem::path(dir.path()) / "screenshots");
    files->enable_locale_screenshots(LOCALES);
    engine::LogCapture log;
    harness->press_action(engine::StringName("take_locale_screenshots"));
    // Once the English picture is there, a folder where the Japanese one should go makes its save fail.
    for (int i = 0; i < 20 && shots().empty(); ++i)
        harness->advance_frames(1);
    const std::vector<std::filesystem::path> first = shots();
    ASSERT_EQ(first.size(), 1u);
    std::string ja = first[0].string();
    ja.replace(ja.size() - std::string("en.png").size(), 2, "ja");
    std::filesystem::create_directories(ja);
    harness->advance_frames(30);
    EXPECT_TRUE(log.has_warning("Failed to save screenshot: " + ja));
    EXPECT_EQ(shots().size(), 3u); // en and de saved, the ja folder in place
    EXPECT_DOUBLE_EQ(harness->tree().get_time_scale(), 1.5);
}

} // namespace
} // namespace game
