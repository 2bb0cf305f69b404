// Runs the sound baker into a temporary folder and checks what it writes.
#include "audio_test_support.h"

#include "build_config.h"

#include "engine/audio/audio_stream_interactive.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using engine::AudioStreamInteractive;

// Result of read_wav. The rate and data mean something only while valid is true, because a refused
// file returns the struct with its defaults.
struct Wav {
    bool valid = false;
    int rate = 0;
    std::string data; // the PCM bytes
};

// Reads the whole file in binary. A file that can't be opened gives an empty string rather than an
// error, which read_wav then refuses for its size.
std::string read_bytes(const fs::path& path) {
    std::ifstream file(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

// Builds a little-endian number from four bytes, whatever the byte order of the host. Each char
// goes through unsigned char first, since a signed char of 0x80 or more would spread its sign over
// the higher bits. The hex bytes 22 56 00 00 give 0x5622, which is 22050. The caller makes sure
// that at + 3 lies inside the string.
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
    // The size test has to come first: the header checks read up to offset 43, and compare throws
    // when its start lies past the end of the string.
    if (b.size() < 44 || b.compare(0, 4, "RIFF") != 0 || b.compare(8, 8, "WAVEfmt ") != 0) return wav;
    // The RIFF size leaves out the first 8 bytes of the file. The other fields must say PCM (1),
    // one channel and 16 bits per sample.
    if (le32(b, 4) != b.size() - 8 || le16(b, 20) != 1 || le16(b, 22) != 1 || le16(b, 34) != 16) return wav;
    // The samples must start right after a 44-byte header and run to the end of the file, so
    // further chunks are refused, and so is a file without samples. A file of 1044 bytes has to
    // state 1036 at offset 4 and 1000 at offset 40.
    if (b.compare(36, 4, "data") != 0 || le32(b, 40) != b.size() - 44 || b.size() == 44) return wav;
    wav.rate = static_cast<int>(le32(b, 24));
    wav.data = b.substr(44);
    wav.valid = true;
    return wav;
}

// The tools are built beside the test programs.
fs::path tool_path() {
    const char* dir = std::getenv("ROWGUARD_TEST_BINARY_DIR");
    // An unset or empty variable falls back to the folder of the running test program, found
    // through Linux's /proc/self/exe link.
    const fs::path folder =
        dir != nullptr && *dir != 0 ? fs::path(dir) : fs::read_symlink("/proc/self/exe").parent_path();
    return folder / "tool_sfx_baker";
}

// Runs the tool in a child process and returns its exit code, or -1 if a signal ended it. With an
// empty src the tool gets no --src argument. Codes 126 and 127 come from the child when it can't
// redirect its output or start the tool.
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
        // Drops the tool's error text, which the runs with bad sources could otherwise mix into
        // the test log.
        if (freopen("/dev/null", "w", stderr) == nullptr) _exit(126);
        execv(argv[0], argv.data());
        // Reached only when execv fails. _exit ends the child without running the exit handlers or
        // flushing the stdio buffers copied from the test program.
        _exit(127);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The tests share one bake, found or made once before the first of them, so they treat baked_ as
// read-only and write below root_ instead.
class SfxBaker : public audio_test::AudioFixture {
protected:
    // The build bakes into the generated folder before the tests run; these tests read that bake
    // (a program built by hand bakes into a temporary folder instead).
    static void SetUpTestSuite() {
        root_ = fs::temp_directory_path() / ("rowguard_sfx_baker_" + std::to_string(getpid()));
        fs::remove_all(root_);
        const fs::path generated = ROWGUARD_GENERATED_DIR;
        // The clip list stands for the whole bake. When it exists the tool isn't run here, and a
        // status of 0 then means only that a bake was found.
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
    // The effect files of the bake, by their names below the effects folder ("ui_sfx/tick_001.ogg").
    static std::vector<std::string> baked_effects() {
        std::vector<std::string> names;
        for (const auto& entry : fs::recursive_directory_iterator(baked_ / "assets/sfx"))
            if (entry.is_regular_file())
                names.push_back(fs::relative(entry.path(), baked_ / "assets/sfx").generic_string());
        std::sort(names.begin(), names.end());
        return names;
    }

    static inline fs::path root_;
    static inline fs::path baked_;
    static inline int first_status_ = -1;
};

TEST_F(SfxBaker, EveryBakedEffectIsAValidWav) {
    ASSERT_TRUE(fs::exists(tool_path())) << tool_path();
    ASSERT_EQ(first_status_, 0);
    // Which names the game plays is checked against the sound service's own tables in the game's
    // tests; here every effect the baker writes must be a sound the mixer can take.
    size_t effects = 0;
    for (const std::string& name : baked_effects()) {
        // The check goes by content, not by extension: an entry named .ogg must hold WAV bytes as
        // well.
        const Wav wav = read_wav(sfx(name));
        EXPECT_TRUE(wav.valid) << name;
        EXPECT_EQ(wav.rate, 22050) << name;
        // Effects stay under a second.
        EXPECT_LT(wav.data.size(), 22050u * 2u) << name;
        ++effects;
    }
    // Without the count, an empty effects folder would pass the loop unnoticed. The number has to
    // change when an effect is added or removed.
    EXPECT_EQ(effects, 158u);
}

TEST_F(SfxBaker, SameSourcesGiveTheSameBytes) {
    ASSERT_EQ(first_status_, 0);
    const fs::path again = root_ / "again";
    ASSERT_EQ(run_baker(again), 0);
    size_t files = 0;
    for (const auto& entry : fs::recursive_directory_iterator(again)) {
        if (!entry.is_regular_file()) continue;
        // The file at the same relative path in the shared bake. A twin that doesn't exist reads
        // as empty and so differs from any file with content.
        const fs::path twin = baked_ / fs::relative(entry.path(), again);
        EXPECT_TRUE(read_bytes(entry.path()) == read_bytes(twin)) << twin;
        ++files;
    }
    EXPECT_EQ(files, 158u + 30u + 1u); // effects, music clips and the clip list
}

TEST_F(SfxBaker, MusicClipsLoadInStreamOrder) {
    ASSERT_EQ(first_status_, 0);
    auto music = AudioStreamInteractive::load_clip_list((music_dir() / "music_clips.txt").string());
    ASSERT_NE(music, nullptr);
    // Also keeps index 20, looked up below, inside the list.
    ASSERT_GT(music->get_clip_names().size(), 20u);
    for (const std::string& name : music->get_clip_names()) {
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
        // For "Cave Theme" this looks up "Cave Theme Relaxed Relaxed", the relaxed variant of a
        // relaxed clip.
        EXPECT_LT(music->find_clip(name + " Relaxed Relaxed"), 0);
    }
}

TEST_F(SfxBaker, EveryBakedEffectLoadsThroughTheServer) {
    ASSERT_EQ(first_status_, 0);
    for (const std::string& name : baked_effects()) {
        auto stream = server().load_stream(sfx(name).string());
        ASSERT_NE(stream, nullptr) << name;
        EXPECT_GT(stream->get_length(), 0.0) << name;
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
    // The first six rows spoil the sounds file, the last four the music file.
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
        // Exactly 1 is expected: 126, 127 or -1 from run_baker would mean that the tool never
        // started or was killed.
        EXPECT_EQ(run_baker(out, src), 1) << c.sounds << c.music;
        // The test doesn't create this folder itself, so even an empty one left behind fails the
        // case.
        EXPECT_FALSE(fs::exists(out)) << c.sounds << c.music;
    }
    std::ofstream(src / "sounds.txt") << "a.wav wave=square f=440\n";
    std::ofstream(src / "music.txt") << good_music;
    // Counterpart to the cases above: the same folder and call succeed once both files are well
    // formed.
    EXPECT_EQ(run_baker(root_ / "good_out", src), 0);
    EXPECT_TRUE(read_wav(root_ / "good_out/assets/sfx/a.wav").valid);
}

} // namespace
