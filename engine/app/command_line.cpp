#include "engine/app/command_line.h"

#include <charconv>
#include <cmath>
#include <limits>

namespace engine {

namespace {

template <typename T> bool parse_number(const std::string& text, T& out) {
    if (text.empty()) return false;
    const char* first = text.data();
    const char* last = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(first, last, out);
    return ec == std::errc() && ptr == last;
}

} // namespace

std::string CommandLine::usage() {
    return "usage: rowguard [options]\n"
           "  --headless          no window and no sound device (SDL dummy drivers)\n"
           "  --fixed-fps N       step a fixed 1/N second per frame (deterministic runs)\n"
           "  --frames N          quit after N frames\n"
           "  --seconds S         quit after S seconds of game-loop time\n"
           "  --scene PATH        start in the scene registered under PATH\n"
           "  --seed N            base seed of the game's random streams\n"
           "  --screenshot FILE   write the last frame as a PNG file\n"
           "  --store NAME        store backend: absent or local (default local)\n"
           "  --battle MAP        play one whole battle on map MAP (1-5, 7-11)\n"
           "  --mode NAME         battle mode of --battle: battle or endless (default battle)\n"
           "  --speed INDEX       game speed index of --battle, 1 to 5 (default 1)\n"
           "  --party FILE        JSON list of hero dictionaries for --battle\n"
           "  --autoplay          --battle plays by itself (buys, casts, combines)\n"
           "  --spells LIST       comma-separated spell tags the --battle party starts with\n"
           "  --adventure         play a whole adventure route; with --autoplay it picks by itself\n"
           "  --help              show this text\n";
}

std::optional<CommandLine> CommandLine::parse(const std::vector<std::string>& args, std::string& error) {
    CommandLine cl;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        auto value = [&](const char* flag) -> const std::string* {
            if (i + 1 >= args.size()) {
                error = std::string("option ") + flag + " needs a value";
                return nullptr;
            }
            return &args[++i];
        };
        if (a == "--headless") {
            cl.headless = true;
        } else if (a == "--help" || a == "-h") {
            cl.help = true;
        } else if (a == "--fixed-fps") {
            const std::string* v = value("--fixed-fps");
            if (!v) return std::nullopt;
            int fps = 0;
            if (!parse_number(*v, fps) || fps < 1 || fps > 1000) {
                error = "--fixed-fps takes a whole number from 1 to 1000, not '" + *v + "'";
                return std::nullopt;
            }
            cl.fixed_fps = fps;
        } else if (a == "--frames") {
            const std::string* v = value("--frames");
            if (!v) return std::nullopt;
            int64_t n = 0;
            if (!parse_number(*v, n) || n < 0) {
                error = "--frames takes a whole number of at least 0, not '" + *v + "'";
                return std::nullopt;
            }
            cl.frames = n;
        } else if (a == "--seconds") {
            const std::string* v = value("--seconds");
            if (!v) return std::nullopt;
            double s = 0;
            if (!parse_number(*v, s) || !std::isfinite(s) || s < 0) {
                error = "--seconds takes a number of at least 0, not '" + *v + "'";
                return std::nullopt;
            }
            cl.seconds = s;
        } else if (a == "--scene") {
            const std::string* v = value("--scene");
            if (!v) return std::nullopt;
            cl.scene = *v;
        } else if (a == "--seed") {
            const std::string* v = value("--seed");
            if (!v) return std::nullopt;
            uint64_t s = 0;
            if (!parse_number(*v, s)) {
                error = "--seed takes a whole number of at least 0, not '" + *v + "'";
                return std::nullopt;
            }
            cl.seed = s;
        } else if (a == "--screenshot") {
            const std::string* v = value("--screenshot");
            if (!v) return std::nullopt;
            if (v->empty()) {
                error = "--screenshot needs a file name";
                return std::nullopt;
            }
            cl.screenshot = *v;
        } else if (a == "--store") {
            const std::string* v = value("--store");
            if (!v) return std::nullopt;
            if (*v != "absent" && *v != "local") {
                error = "--store takes 'absent' or 'local', not '" + *v + "'";
                return std::nullopt;
            }
            cl.store = *v;
        } else if (a == "--autoplay") {
            cl.autoplay = true;
        } else if (a == "--adventure") {
            cl.adventure = true;
        } else if (a == "--spells") {
            const std::string* v = value("--spells");
            if (!v) return std::nullopt;
            cl.spells = *v;
        } else if (a == "--battle" || a == "--mode" || a == "--speed" || a == "--party") {
            const std::string* v = value(a.c_str());
            if (!v) return std::nullopt;
            std::string& field = a == "--battle"  ? cl.battle
                                 : a == "--mode"  ? cl.mode
                                 : a == "--speed" ? cl.speed
                                                  : cl.party;
            field = *v;
        } else {
            error = "unknown option '" + a + "'";
            return std::nullopt;
        }
    }
    return cl;
}

} // namespace engine
