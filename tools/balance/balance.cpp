// The balance simulator: plays a grid of seeded headless autoplay battles of the game binary, several at
// once, and prints how far they get.
//
//   tool_balance [--game PATH] [--jobs N] [--seeds N] [--maps LIST] [--steps LIST] [--profiles LIST]
//                [--parties LIST] [--class-table on|off|only] [--class-profile NAME] [--speed INDEX]
//                [--max-seconds S] [--out DIR]
//
// The grid is maps x difficulty steps x reference profiles x parties, each over the seeds 1..N; every
// cell prints the waves reached (mean, lowest, highest), the share of battles won (the final boss
// beaten) and the mean battle length in game minutes. The class table plays knight, paladin and cleric
// with five heroes of one class, for every hero class, on map 1 at step 1, and sets each class's mean
// waves against the median of all classes and against the default party.
//
// The reference profiles are built from the recipes in tests/profiles and the game's skill records
// (see reference_profiles.h); the profiles, the party files and every battle's summary are kept in the
// --out folder (by default a fresh folder in the temporary folder, named at the end).
#include <sys/wait.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <numeric>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <fcntl.h>
#include <spawn.h>
#include <unistd.h>

#include "build_config.h"
#include "engine/core/array.h"
#include "engine/io/file_system.h"
#include "engine/io/json.h"
#include "engine/io/path.h"
#include "reference_profiles.h"

// The POSIX environment of this process, handed to each battle so that the game runs under the
// same settings.
extern char** environ;

namespace {

using game::ProfileRecipe;
using game::ReferenceProfiles;

// The defaults describe a run without options: 10 maps, 1 step, 3 profiles and 2 parties over 5
// seeds make 300 battles, and the class table comes on top.
struct Options {
    // Empty means the "rowguard" binary next to this tool; main() fills it in.
    std::string game;
    int jobs = 4;
    int seeds = 5;
    // Map 6 is not in the default list, though --maps accepts it.
    std::vector<int> maps{1, 2, 3, 4, 5, 7, 8, 9, 10, 11};
    std::vector<int> steps{1};
    std::vector<std::string> profiles{"new_player", "ten_runs", "late_game"};
    std::vector<std::string> parties{"starters", "default"};
    std::string class_table = "on";
    std::string class_profile = "ten_runs";
    int speed = 1;
    // A battle's limit in game seconds (0: the game's own).
    int max_seconds = 0;
    // Empty makes main() create a new temporary folder.
    std::string out;
};

// One battle to play and what came of it.
struct Battle {
    // The first entry is the program itself, as posix_spawn expects.
    std::vector<std::string> args;
    std::string summary_file;
    std::string log_file;
    // The grid cell or class-table row it belongs to.
    std::string cell;
    // Results.
    bool played = false;
    // The game reported an error (a record that did not load, ...): its numbers are not to be trusted.
    bool errors = false;
    // These stay at zero until a summary has been read, so look at played before using them.
    double waves = 0.0;
    bool won = false;
    double seconds = 0.0;
};

// Drops empty items: "1,,2," gives 1 and 2. Text without any item gives an empty list, which
// leaves the grid empty.
std::vector<std::string> split(const std::string& text) {
    std::vector<std::string> out;
    size_t start = 0;
    while (start <= text.size()) {
        size_t end = text.find(',', start);
        if (end == std::string::npos) end = text.size();
        if (end > start) out.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return out;
}

// Accepts the text if strtol consumes all of it and the value is in range. Empty text needs its
// own test, because end then already points at the terminator. Huge numbers are clamped by strtol
// to the limits of long and fail the range test. On failure out keeps its value, so an option's
// default survives.
bool whole(const std::string& text, int low, int high, int& out) {
    char* end = nullptr;
    const long v = std::strtol(text.c_str(), &end, 10);
    if (text.empty() || end == nullptr || *end != '\0' || v < low || v > high) return false;
    out = static_cast<int>(v);
    return true;
}

// Returns 2 for a run that could not start, which keeps it apart from the 1 that main() returns
// when battles went wrong.
int fail(const std::string& message) {
    std::fprintf(stderr, "tool_balance: %s\n", message.c_str());
    return 2;
}

// An empty result means "stop and print error". Asking for help takes the same path, with the
// usage text as the message.
std::optional<Options> parse(int argc, char** argv, std::string& error) {
    Options o;
    auto bad = [&error](const std::string& message) -> std::optional<Options> {
        error = message;
        return std::nullopt;
    };
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        auto value = [&]() -> std::optional<std::string> {
            if (i + 1 >= argc) {
                error = a + " needs a value";
                return std::nullopt;
            }
            // Stepping i here consumes the value, so the loop's own step moves on to the next
            // option.
            return std::string(argv[++i]);
        };
        std::optional<std::string> v;
        if (a == "--help" || a == "-h") {
            error = "usage: tool_balance [--game PATH] [--jobs N] [--seeds N] [--maps LIST] [--steps LIST] "
                    "[--profiles LIST] [--parties LIST] [--class-table on|off|only] [--class-profile NAME] "
                    "[--speed INDEX] [--max-seconds S] [--out DIR]";
            return std::nullopt;
        }
        // The value is fetched before the option is recognized. An unknown option at the very end
        // is therefore reported as lacking a value, not as unknown.
        if (!(v = value())) return std::nullopt;
        if (a == "--game") {
            o.game = *v;
        } else if (a == "--jobs") {
            if (!whole(*v, 1, 64, o.jobs)) return bad("--jobs takes 1 to 64");
        } else if (a == "--seeds") {
            if (!whole(*v, 1, 1000, o.seeds)) return bad("--seeds takes 1 to 1000");
        } else if (a == "--max-seconds") {
            if (!whole(*v, 1, 100000, o.max_seconds)) return bad("--max-seconds takes 1 to 100000");
        } else if (a == "--speed") {
            if (!whole(*v, 1, 5, o.speed)) return bad("--speed takes 1 to 5");
        } else if (a == "--maps" || a == "--steps") {
            std::vector<int>& list = a == "--maps" ? o.maps : o.steps;
            // A given list replaces the default one. Maps and steps share the range 1 to 11.
            list.clear();
            for (const std::string& item : split(*v)) {
                int n = 0;
                if (!whole(item, 1, 11, n)) return bad(a + " takes a list of numbers");
                list.push_back(n);
            }
        } else if (a == "--profiles") {
            o.profiles = split(*v);
        } else if (a == "--parties") {
            o.parties = split(*v);
        } else if (a == "--class-table") {
            if (*v != "on" && *v != "off" && *v != "only") return bad("--class-table takes on, off or only");
            o.class_table = *v;
        } else if (a == "--class-profile") {
            o.class_profile = *v;
        } else if (a == "--out") {
            o.out = *v;
        } else {
            error = "unknown option '" + a + "'";
            return std::nullopt;
        }
    }
    return o;
}

// A party file: heroes of the given classes at a level.
bool write_party(const std::string& path, const std::vector<std::string>& classes, int level,
                 std::string& error) {
    engine::Array party;
    for (const std::string& cls : classes)
        party.push_back(engine::Dictionary{{"hero_class", cls}, {"level", int64_t{level}}});
    if (engine::FileSystem::write_text(path, engine::JSON::stringify(engine::Variant(party), 2)) !=
        engine::OK) {
        error = "cannot write the party file " + path;
        return false;
    }
    return true;
}

// Every hero class a party may hold, by record name (the summon-only turret is no class to field).
std::vector<std::string> hero_classes() {
    // The set removes duplicates and sorts the names, which gives the class table a stable
    // alphabetical order.
    std::set<std::string> names;
    const std::filesystem::path heroes =
        std::filesystem::path(engine::path::data_dir()) / "resources" / "heroes";
    // With an error code in the constructor and in increment(), a missing or unreadable folder
    // ends the loop instead of throwing, and the list holds what was found until then.
    std::error_code ec;
    for (auto it = std::filesystem::recursive_directory_iterator(heroes, ec);
         !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
        if (!it->is_regular_file() || it->path().extension() != ".json") continue;
        std::string text;
        // Files that cannot be read or parsed, or that hold no dictionary, are passed over without
        // a message.
        if (engine::FileSystem::read_text(it->path().string(), text) != engine::OK) continue;
        const std::optional<engine::Variant> record = engine::JSON::parse(text);
        if (!record || !record->is_dictionary()) continue;
        const std::string name = record->as_dictionary().get("char_name", "").as_string();
        // "_CLASS_NAME" has 11 characters, so the length test drops a bare suffix, for which
        // short_name() would return nothing.
        if (name.size() > 11 && name.ends_with("_CLASS_NAME") && name != "TURRET_CLASS_NAME")
            names.insert(name);
    }
    return {names.begin(), names.end()};
}

// Expects a name ending in "_CLASS_NAME", which hero_classes() ensures: "KNIGHT_CLASS_NAME"
// becomes "knight".
std::string short_name(const std::string& record_name) {
    std::string s = record_name.substr(0, record_name.size() - std::string("_CLASS_NAME").size());
    for (char& c : s)
        c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    return s;
}

// Plays the battles, at most `jobs` at once.
void play(std::vector<Battle>& battles, int jobs) {
    // Process id to index in battles. The vector must not change size while battles run.
    std::map<pid_t, size_t> running;
    size_t next = 0, done = 0;
    // Collects the result of a process that has already been reaped, so its output files are
    // complete.
    auto finish = [&](pid_t pid) {
        const auto it = running.find(pid);
        if (it == running.end()) return;
        Battle& b = battles[it->second];
        running.erase(it);
        // Counted before the files are read: a battle without a usable summary must still count,
        // or the outer loop would not reach its end.
        ++done;
        std::string log;
        // The log is examined first, so errors are noted even if the summary turns out to be
        // missing.
        if (engine::FileSystem::read_text(b.log_file, log) == engine::OK)
            b.errors = log.find("ERROR: ") != std::string::npos;
        std::string text;
        // Leaving early keeps played false, which excludes the battle from the averages and makes
        // main() count it as broken.
        if (engine::FileSystem::read_text(b.summary_file, text) != engine::OK) return;
        const std::optional<engine::Variant> parsed = engine::JSON::parse(text);
        if (!parsed || !parsed->is_dictionary()) return;
        const engine::Dictionary d = parsed->as_dictionary();
        b.played = true;
        b.waves = d.get("wave_reached", 0.0).as_float();
        b.won = d.get("success", false).as_bool();
        b.seconds = d.get("game_seconds", 0.0).as_float();
        if (done % 20 == 0 || done == battles.size())
            std::fprintf(stderr, "tool_balance: %zu of %zu battles played\n", done, battles.size());
    };
    // Fills the free slots, then blocks until one battle ends. A slot is thus reused at once,
    // however uneven the battle lengths are.
    while (done < battles.size()) {
        while (next < battles.size() && static_cast<int>(running.size()) < jobs) {
            Battle& b = battles[next];
            posix_spawn_file_actions_t actions;
            posix_spawn_file_actions_init(&actions);
            // The game's standard output becomes the summary file and its standard error the log.
            // Truncating keeps results from an earlier run in the same folder from mixing in.
            posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, b.summary_file.c_str(),
                                             O_WRONLY | O_CREAT | O_TRUNC, 0644);
            posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, b.log_file.c_str(),
                                             O_WRONLY | O_CREAT | O_TRUNC, 0644);
            std::vector<char*> argv;
            // The pointers lead into b.args, so those strings must stay put until posix_spawn
            // returns. The list has to end with a null pointer.
            for (std::string& arg : b.args)
                argv.push_back(arg.data());
            argv.push_back(nullptr);
            pid_t pid = 0;
            // The path is used as given, without a search through PATH. Errors come back as the
            // return value, not through errno.
            const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
            posix_spawn_file_actions_destroy(&actions);
            if (spawned != 0) {
                std::fprintf(stderr, "tool_balance: cannot start %s\n", argv[0]);
                // A battle that did not start produces no process to wait for, so it is counted
                // here.
                ++done;
            } else {
                running[pid] = next;
            }
            // Advances after a failed start as well, so a battle is tried once.
            ++next;
        }
        // Nothing is left to wait for when the last starts have all failed.
        if (running.empty()) break;
        int status = 0;
        // Waits for whichever child ends first. The exit status is not used: a battle is judged by
        // its summary and log. An interrupted wait returns -1 and the loop simply tries again.
        const pid_t pid = waitpid(-1, &status, 0);
        if (pid > 0) finish(pid);
    }
}

struct Stats {
    int played = 0;
    // waves, wins and seconds are sums while battles are added and means afterwards. low starts
    // very high so that the first battle replaces it.
    double waves = 0.0, low = 1e9, high = 0.0, wins = 0.0, seconds = 0.0;
};

// Takes the battles of one cell that gave a summary, including those whose log holds errors. wins
// ends as a share from 0 to 1: 3 wins in 5 battles give 0.6.
Stats stats_of(const std::vector<Battle>& battles, const std::string& cell) {
    Stats s;
    for (const Battle& b : battles) {
        if (b.cell != cell || !b.played) continue;
        ++s.played;
        s.waves += b.waves;
        s.low = std::min(s.low, b.waves);
        s.high = std::max(s.high, b.waves);
        s.wins += b.won ? 1.0 : 0.0;
        s.seconds += b.seconds;
    }
    if (s.played > 0) {
        s.waves /= s.played;
        s.wins /= s.played;
        s.seconds /= s.played;
    } else {
        // Without this a cell with no played battle would print the starting value of 1e9 as its
        // lowest wave.
        s.low = 0.0;
    }
    return s;
}

} // namespace

int main(int argc, char** argv) {
    std::string error;
    const std::optional<Options> parsed = parse(argc, argv, error);
    if (!parsed) return fail(error);
    Options o = *parsed;
    // When the tool is started through PATH, argv[0] may carry no folder, and the game is then
    // looked for in the current directory.
    if (o.game.empty()) o.game = (std::filesystem::path(argv[0]).parent_path() / "rowguard").string();
    if (!std::filesystem::exists(o.game)) return fail("no game binary at " + o.game + " (--game PATH)");
    if (o.out.empty()) {
        // mkdtemp replaces the X's in place, so it needs a writable string, and pattern holds the
        // real folder name afterwards.
        std::string pattern = (std::filesystem::temp_directory_path() / "rowguard-balance-XXXXXX").string();
        if (mkdtemp(pattern.data()) == nullptr) return fail("cannot make a folder for the results");
        o.out = pattern;
    }
    std::error_code ec;
    // Creates missing parents too and leaves an existing folder with its contents.
    std::filesystem::create_directories(o.out, ec);

    // The reference profiles, from their recipes and the skill tree.
    const std::string recipes = std::string(ROWGUARD_SOURCE_DIR) + "/tests/profiles";
    std::map<std::string, std::string> profile_files;
    // The class table's profile is added even if the grid does not use it. If it is in both, the
    // check in the loop writes it once.
    std::vector<std::string> wanted = o.profiles;
    if (o.class_table != "off") wanted.push_back(o.class_profile);
    for (const std::string& name : wanted) {
        if (profile_files.count(name)) continue;
        ProfileRecipe recipe;
        if (!ProfileRecipe::load(recipes + "/" + name + ".json", recipe, error)) return fail(error);
        const std::string file = o.out + "/" + name + ".save";
        if (!ReferenceProfiles::write(recipe, file, error)) return fail(error);
        // battle() looks profiles up with at(), which throws for an unknown name, so every profile
        // has to be entered here first.
        profile_files[name] = file;
    }

    // The parties: a new player's five starting classes at the starting level, and the game's default
    // party of eight at level 5.
    const std::map<std::string, std::pair<std::vector<std::string>, int>> party_kinds{
        {"starters", {{"warrior", "wizard", "rogue", "ranger", "cleric"}, 3}},
        {"default", {{"knight", "warrior", "ranger", "wizard", "cleric", "rogue", "paladin", "druid"}, 5}},
    };
    std::map<std::string, std::string> party_files;
    for (const std::string& name : o.parties) {
        const auto kind = party_kinds.find(name);
        // Party names are checked before any battle starts, so a typing error costs no playing
        // time.
        if (kind == party_kinds.end()) return fail("unknown party '" + name + "' (starters or default)");
        const std::string file = o.out + "/party_" + name + ".json";
        if (!write_party(file, kind->second.first, kind->second.second, error)) return fail(error);
        party_files[name] = file;
    }

    // Describes one battle without starting it. The cell text serves both as the key for
    // stats_of() and as the base of the file names.
    auto battle = [&](int map, int step, const std::string& profile, const std::string& party_file, int seed,
                      const std::string& cell) {
        Battle b;
        b.cell = cell;
        // Cell "map3 step1 ten_runs default" with seed 2 gives the file name
        // "map3_step1_ten_runs_default_seed2.json".
        b.summary_file = o.out + "/" + cell + "_seed" + std::to_string(seed) + ".json";
        for (char& c : b.summary_file)
            if (c == ' ') c = '_';
        // Cuts the 5 characters of ".json", so summary and log differ in their extension alone.
        b.log_file = b.summary_file.substr(0, b.summary_file.size() - 5) + ".log";
        b.args = {o.game,
                  "--battle",
                  std::to_string(map),
                  "--headless",
                  "--autoplay",
                  "--seed",
                  std::to_string(seed),
                  "--difficulty",
                  std::to_string(step),
                  "--speed",
                  std::to_string(o.speed),
                  "--profile",
                  profile_files.at(profile),
                  "--party",
                  party_file};
        if (o.max_seconds > 0) {
            b.args.push_back("--seconds");
            b.args.push_back(std::to_string(o.max_seconds));
        }
        return b;
    };

    std::vector<Battle> battles;
    std::vector<std::string> cells;
    if (o.class_table != "only") {
        for (int map : o.maps)
            for (int step : o.steps)
                for (const std::string& profile : o.profiles)
                    for (const std::string& party : o.parties) {
                        // The four parts are separated by single spaces because the report below
                        // takes them apart again with sscanf. A profile name must therefore
                        // contain no space.
                        const std::string cell = "map" + std::to_string(map) + " step" +
                                                 std::to_string(step) + " " + profile + " " + party;
                        cells.push_back(cell);
                        for (int seed = 1; seed <= o.seeds; ++seed)
                            battles.push_back(battle(map, step, profile, party_files.at(party), seed, cell));
                    }
    }
    std::vector<std::string> classes;
    if (o.class_table != "off") {
        classes = hero_classes();
        // Building the rows in a lambda that is called on the spot lets the finished list be
        // const.
        const std::vector<std::pair<std::string, std::vector<std::string>>> rows = [&] {
            std::vector<std::pair<std::string, std::vector<std::string>>> r;
            // The baseline of the table, played here even if --parties leaves the default party
            // out of the grid.
            r.push_back({"class default", party_kinds.at("default").first});
            for (const std::string& cls : classes) {
                // Three fixed members and five of the class make eight heroes, as many as the
                // default party has.
                std::vector<std::string> members{"knight", "paladin", "cleric"};
                for (int i = 0; i < 5; ++i)
                    members.push_back(cls);
                r.push_back({"class " + short_name(cls), members});
            }
            return r;
        }();
        for (const auto& [row, members] : rows) {
            // substr(6) drops "class ". The baseline row thus writes "party_default.json", the
            // name the grid uses for its default party. Both hold the same classes at level 5, so
            // the rewrite changes nothing; give one of them another level and the grid would play
            // the changed file, since battles start later.
            const std::string file = o.out + "/party_" + row.substr(6) + ".json";
            if (!write_party(file, members, 5, error)) return fail(error);
            for (int seed = 1; seed <= o.seeds; ++seed)
                battles.push_back(battle(1, 1, o.class_profile, file, seed, row));
        }
    }
    std::fprintf(stderr, "tool_balance: %zu battles, %d at a time; results in %s\n", battles.size(), o.jobs,
                 o.out.c_str());
    // Runs after all files are written and the list is complete, and returns when every battle is
    // accounted for.
    play(battles, o.jobs);

    if (!cells.empty()) {
        std::printf(
            "| map | step | profile | party | waves (mean) | lowest-highest | won | length (game min) |\n");
        std::printf("|---|---|---|---|---|---|---|---|\n");
        for (const std::string& cell : cells) {
            const Stats s = stats_of(battles, cell);
            char map[8], step[8], profile[32], party[32];
            // Splits the cell text back into columns. The widths match the buffers less the
            // terminator, so map and step may have 7 characters and the names 31.
            std::sscanf(cell.c_str(), "map%7s step%7s %31s %31s", map, step, profile, party);
            std::printf("| %s | %s | %s | %s | %.1f | %.0f-%.0f | %.0f%% | %.1f |\n", map, step, profile,
                        party, s.waves, s.low, s.high, s.wins * 100.0, s.seconds / 60.0);
        }
    }
    if (!classes.empty()) {
        std::vector<double> means;
        for (const std::string& cls : classes)
            means.push_back(stats_of(battles, "class " + short_name(cls)).waves);
        // Sorted apart from means, which keeps the order of classes.
        std::vector<double> sorted = means;
        std::sort(sorted.begin(), sorted.end());
        // An even count takes the mean of the two middle values: 10, 12, 14 and 20 give 13. A
        // class without played battles enters with 0 and pulls the median down.
        const double median = sorted.empty() ? 0.0
                              : sorted.size() % 2 == 1
                                  ? sorted[sorted.size() / 2]
                                  : (sorted[sorted.size() / 2 - 1] + sorted[sorted.size() / 2]) / 2.0;
        const Stats base = stats_of(battles, "class default");
        std::printf("\nClass table: knight, paladin, cleric and five of the class, level 5, map 1, step 1, "
                    "profile %s, %d seeds. Default party: %.1f waves; median of the classes: %.1f.\n",
                    o.class_profile.c_str(), o.seeds, base.waves, median);
        std::printf("| class | waves (mean) | lowest-highest | x median | x default party |\n");
        std::printf("|---|---|---|---|---|\n");
        for (size_t i = 0; i < classes.size(); ++i) {
            const Stats s = stats_of(battles, "class " + short_name(classes[i]));
            // Ratios to the median and the baseline: 15 waves against a median of 12 print 1.25. A
            // reference of zero prints 0.00 instead of dividing by it.
            std::printf("| %s | %.1f | %.0f-%.0f | %.2f | %.2f |\n", short_name(classes[i]).c_str(), s.waves,
                        s.low, s.high, median > 0.0 ? s.waves / median : 0.0,
                        base.waves > 0.0 ? s.waves / base.waves : 0.0);
        }
    }
    std::fprintf(stderr, "tool_balance: profiles, parties, summaries and logs kept in %s\n", o.out.c_str());
    // Battles with logged errors are counted here although their numbers went into the tables, so
    // the exit status of 1 tells a script not to rely on the output alone.
    const auto broken =
        std::count_if(battles.begin(), battles.end(), [](const Battle& b) { return b.errors || !b.played; });
    if (broken > 0) {
        std::fprintf(stderr,
                     "tool_balance: %ld battles reported errors or gave no summary (see their logs)\n",
                     static_cast<long>(broken));
        return 1;
    }
    return 0;
}
