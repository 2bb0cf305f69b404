/*
 * Turns the arguments of the process into a CommandLine, or into one sentence that says why they
 * are refused. Tables of Flag entries hold the rules: the kind of value, its range, the help text,
 * the flags it needs or excludes and the function that stores it. parse() looks up each argument
 * and has take_value() check and store it; once all are read, it compares the given flags with
 * each other. usage() prints from the same tables, so a new entry reaches the parser and the help
 * together.
 */
#include "engine/app/command_line.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <set>

#include <fmt/format.h>

namespace engine {

namespace {

using Flag = CommandLine::Flag;
using Value = CommandLine::Value;

// Accepts the text only when the whole of it is one number that fits T. std::from_chars skips no
// leading space and takes no plus sign, and for an unsigned T it takes no minus either, so "-1"
// fails for --seed.
template <typename T> bool parse_number(const std::string& text, T& out) {
    if (text.empty()) return false;
    const char* first = text.data();
    const char* last = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(first, last, out);
    // The first test catches text that is no number or overflows T; the second catches leftovers,
    // as in "12x", where reading stops at the x.
    return ec == std::errc() && ptr == last;
}

// The words of a space-separated list.
std::vector<std::string_view> words(std::string_view list) {
    // The views point into the caller's text and hold no copy, so that text must outlive the
    // result.
    std::vector<std::string_view> out;
    size_t start = 0;
    while (start < list.size()) {
        size_t end = list.find(' ', start);
        if (end == std::string_view::npos) end = list.size();
        // Leaves out the empty piece between two spaces. An empty list gives no words at all, so a
        // flag without excludes passes through the loops of its callers untouched.
        if (end > start) out.push_back(list.substr(start, end - start));
        start = end + 1;
    }
    return out;
}

// "--battle or --adventure" for a list of flags.
std::string either(std::string_view list) {
    std::string out;
    for (std::string_view w : words(list))
        out += (out.empty() ? "" : " or ") + std::string(w);
    return out;
}

std::string number_text(double v) {
    // An infinite bound has no useful digits, so it is put into words before the formatting below,
    // which would write a bound of 1000.0 as "1000".
    if (std::isinf(v)) return v > 0 ? "any size" : "-any size";
    return fmt::format("{:g}", v);
}

// "a whole number from 1 to 5", "'battle' or 'endless'", ...
std::string what_it_takes(const Flag& f) {
    // An entry's own wording wins over the generated one: --battle answers with "a map: 1-5 or
    // 7-11" instead of listing ten quoted choices.
    if (!f.takes.empty()) return std::string(f.takes);
    switch (f.value) {
        case Value::WHOLE:
            // A maximum of WHOLE_MAX means no real upper end, so --frames is described as "a whole
            // number of at least 0" rather than with a number of 19 digits.
            if (f.max >= static_cast<double>(std::numeric_limits<int64_t>::max()))
                return "a whole number of at least " + number_text(f.min);
            return "a whole number from " + number_text(f.min) + " to " + number_text(f.max);
        case Value::UNSIGNED:
            return "a whole number of at least 0";
        case Value::NUMBER:
            if (std::isinf(f.max)) return "a number of at least " + number_text(f.min);
            return "a number from " + number_text(f.min) + " to " + number_text(f.max);
        case Value::CHOICE: {
            const std::vector<std::string_view> options = words(f.choices);
            std::string out;
            for (size_t i = 0; i < options.size(); ++i) {
                // The last option is joined with "or" and those before it with commas: 'items',
                // 'heroes', 'mobs' or 'ascensions'.
                if (i > 0) out += i + 1 == options.size() ? " or " : ", ";
                out += "'" + std::string(options[i]) + "'";
            }
            return out;
        }
        case Value::LIST:
            return "a comma-separated list of names";
        case Value::TEXT:
        case Value::NONE:
            break;
    }
    return "a value";
}

// Checks one value and stores it; the refusal in words otherwise.
std::optional<std::string> take_value(const Flag& f, const std::string& text, CommandLine& cl) {
    // Builds the sentence only when a check fails, for example "--speed takes a whole number from
    // 1 to 5, not '9'".
    const auto refuse = [&] {
        return std::string(f.name) + " takes " + what_it_takes(f) + ", not '" + text + "'";
    };
    // The text is kept for every kind of value, while a number is filled in only by the case that
    // reads it. An apply function may therefore use just the member that matches its flag's kind,
    // or the text.
    CommandLine::Parsed parsed;
    parsed.text = text;
    int64_t& whole = parsed.whole;
    uint64_t& unsigned_value = parsed.unsigned_whole;
    double& number = parsed.number;
    switch (f.value) {
        case Value::NONE:
            break;
        case Value::WHOLE:
            // The number is read first, and the range is looked at only when that worked. For
            // --fixed-fps the range of 1 to 1000 also keeps the later cast to int from losing
            // anything and the frame time from dividing by zero.
            if (!parse_number(text, whole) || static_cast<double>(whole) < f.min ||
                static_cast<double>(whole) > f.max)
                return refuse();
            break;
        case Value::UNSIGNED:
            if (!parse_number(text, unsigned_value)) return refuse();
            break;
        case Value::NUMBER:
            // std::from_chars also reads "inf" and "nan". NaN is neither below the minimum nor
            // above the maximum, so without the isfinite test it would pass as a value.
            if (!parse_number(text, number) || !std::isfinite(number) || number < f.min || number > f.max)
                return refuse();
            break;
        case Value::TEXT:
            // Has its own sentence, since only emptiness can be wrong here: "--screenshot needs
            // FILE, not ''".
            if (text.empty()) return std::string(f.name) + " needs " + std::string(f.value_name) + ", not ''";
            break;
        case Value::CHOICE: {
            bool known = false;
            // Compares whole words exactly, case included, so "Local" is refused for --store.
            for (std::string_view option : words(f.choices))
                known = known || option == text;
            if (!known) return refuse();
            break;
        }
        case Value::LIST: {
            // These tests find an empty name at the start, at the end or in the middle, as in
            // "a,,b". The names themselves are not looked up here, and the list is stored as one
            // text.
            if (text.empty() || text.front() == ',' || text.back() == ',' ||
                text.find(",,") != std::string::npos)
                return std::string(f.name) +
                       " takes a comma-separated list of names, none of them empty, not '" + text + "'";
            break;
        }
    }
    // Reached only by a value that passed its check, so a refused one never gets into cl. Flags
    // without a value come here too, with an empty text, and their function just sets a switch.
    if (f.apply != nullptr) f.apply(cl, parsed);
    return std::nullopt;
}

// Upper end for a NUMBER without a limit; what_it_takes() recognizes it and says "at least"
// instead of giving a range.
constexpr double NO_END = std::numeric_limits<double>::infinity();
// As a double this rounds up to 2^63, so every int64_t that parse_number() can give passes the
// comparison with it.
constexpr double WHOLE_MAX = static_cast<double>(std::numeric_limits<int64_t>::max());

// The flags of any run: the window and sound, the clock, the start scene, the seed, the
// screenshot and the store.
std::vector<Flag> run_flags() {
    using C = CommandLine;
    // Designated initializers must follow the order in which Flag declares its members; those left
    // out keep their defaults. An exclusion needs stating on one flag of the pair only: parse()
    // checks it whatever the order of the arguments, so --scene names --battle and --battle need
    // not name --scene.
    return {
        {.name = "--headless",
         .help = "no window and no sound device (SDL dummy drivers)",
         .apply = [](C& c, const C::Parsed&) { c.headless = true; }},
        {.name = "--fixed-fps",
         .value = Value::WHOLE,
         .value_name = "N",
         .min = 1,
         .max = 1000,
         .help = "step a fixed 1/N second per frame (deterministic runs)",
         .apply = [](C& c, const C::Parsed& v) { c.fixed_fps = static_cast<int>(v.whole); }},
        {.name = "--frames",
         .value = Value::WHOLE,
         .value_name = "N",
         .min = 0,
         .max = WHOLE_MAX,
         .help = "quit after N frames",
         .apply = [](C& c, const C::Parsed& v) { c.frames = v.whole; }},
        {.name = "--seconds",
         .value = Value::NUMBER,
         .value_name = "S",
         .min = 0,
         .max = NO_END,
         .help = "quit after S seconds of game-loop time",
         .apply = [](C& c, const C::Parsed& v) { c.seconds = v.number; }},
        {.name = "--scene",
         .value = Value::TEXT,
         .value_name = "PATH",
         .excludes = "--battle",
         .help = "start in the scene registered under PATH",
         .apply = [](C& c, const C::Parsed& v) { c.scene = v.text; }},
        {.name = "--seed",
         .value = Value::UNSIGNED,
         .value_name = "N",
         .help = "base seed of the game's random streams",
         .apply = [](C& c, const C::Parsed& v) { c.seed = v.unsigned_whole; }},
        {.name = "--screenshot",
         .value = Value::TEXT,
         .value_name = "FILE",
         .help = "write the last frame as a PNG file",
         .apply = [](C& c, const C::Parsed& v) { c.screenshot = v.text; }},
        {.name = "--store",
         .value = Value::CHOICE,
         .value_name = "NAME",
         .choices = "absent local",
         .help = "store backend: absent or local (default local)",
         .apply = [](C& c, const C::Parsed& v) { c.store = v.text; }},
    };
}

// The flags of one whole battle or adventure played from the command line.
std::vector<Flag> play_flags() {
    using C = CommandLine;
    // The flags listed in needs are alternatives: --speed works with --battle or with --adventure
    // and does not ask for both. Speed and difficulty are checked as whole numbers but passed on
    // as text.
    return {
        {.name = "--battle",
         .value = Value::CHOICE,
         .value_name = "MAP",
         .choices = "1 2 3 4 5 7 8 9 10 11",
         .takes = "a map: 1-5 or 7-11",
         .help = "play one whole battle on map MAP (1-5, 7-11)",
         .apply = [](C& c, const C::Parsed& v) { c.battle = v.text; }},
        {.name = "--adventure",
         .excludes = "--battle --scene",
         .help = "play one whole adventure route headless, by --autoplay",
         .apply = [](C& c, const C::Parsed&) { c.adventure = true; }},
        {.name = "--mode",
         .value = Value::CHOICE,
         .value_name = "NAME",
         .choices = "battle endless",
         .needs = "--battle",
         .help = "battle mode of --battle: battle or endless (default battle)",
         .apply = [](C& c, const C::Parsed& v) { c.mode = v.text; }},
        {.name = "--speed",
         .value = Value::WHOLE,
         .value_name = "INDEX",
         .min = 1,
         .max = 5,
         .needs = "--battle --adventure",
         .help = "game speed index of --battle or --adventure, 1 to 5 (default 1)",
         .apply = [](C& c, const C::Parsed& v) { c.speed = v.text; }},
        {.name = "--party",
         .value = Value::TEXT,
         .value_name = "FILE",
         .needs = "--battle",
         .help = "JSON list of hero dictionaries for --battle",
         .apply = [](C& c, const C::Parsed& v) { c.party = v.text; }},
        {.name = "--difficulty",
         .value = Value::WHOLE,
         .value_name = "STEP",
         .min = 1,
         .max = 10,
         .needs = "--battle",
         .help = "difficulty step of --battle, 1 to 5 (endless: 1 to 10; default 1)",
         .apply = [](C& c, const C::Parsed& v) { c.difficulty = v.text; }},
        {.name = "--profile",
         .value = Value::TEXT,
         .value_name = "FILE",
         .needs = "--battle",
         .help = "play --battle on a copy of this profile (the file is never written)",
         .apply = [](C& c, const C::Parsed& v) { c.profile = v.text; }},
        {.name = "--autoplay",
         .needs = "--battle --adventure",
         .help = "--battle or --adventure plays by itself (buys, casts, combines, picks)",
         .apply = [](C& c, const C::Parsed&) { c.autoplay = true; }},
        {.name = "--spells",
         .value = Value::LIST,
         .value_name = "LIST",
         .needs = "--battle",
         .help = "comma-separated spell tags the --battle party starts with",
         .apply = [](C& c, const C::Parsed& v) { c.spells = v.text; }},
    };
}

// The flags of the messages, the developers' tools and the help.
std::vector<Flag> tool_flags() {
    using C = CommandLine;
    // The need of --trailer is met by the mere presence of --scene; the path given there is not
    // compared with anything here.
    return {
        {.name = "--verbose",
         .help = "show the game's messages on stdout (else in rowguard.log of the user folder)",
         .apply = [](C& c, const C::Parsed&) { c.verbose = true; }},
        {.name = "--developer",
         .excludes = "--battle",
         .help = "the main menu offers the developers' debug room",
         .apply = [](C& c, const C::Parsed&) { c.developer = true; }},
        {.name = "--perf-overlay",
         .help = "show the frame-rate overlay on every screen",
         .apply = [](C& c, const C::Parsed&) { c.perf_overlay = true; }},
        {.name = "--trailer",
         .value = Value::CHOICE,
         .value_name = "NAME",
         .choices = "items heroes mobs ascensions",
         .needs = "--scene",
         .help = "sequence of --scene trailer: items, heroes, mobs or ascensions",
         .apply = [](C& c, const C::Parsed& v) { c.trailer = v.text; }},
        {.name = "--help",
         .alias = "-h",
         .help = "show this text",
         .apply = [](C& c, const C::Parsed&) { c.help = true; }},
    };
}

} // namespace

// Every flag of the game binary, in the order the help lists them.
const std::vector<Flag>& CommandLine::flags() {
    // Built once, on the first call, and not changed afterwards, so the pointers that find_flag()
    // returns and the names that parse() collects stay valid.
    static const std::vector<Flag> table = [] {
        std::vector<Flag> all = run_flags();
        // The order of the groups here is the order in the help, after the run flags.
        for (std::vector<Flag> (*group)() : {play_flags, tool_flags}) {
            std::vector<Flag> more = group();
            all.insert(all.end(), more.begin(), more.end());
        }
        return all;
    }();
    return table;
}

// Gives null for an unknown name. Without the test for an empty alias, an empty argument would
// match the first flag that has no alias.
const Flag* CommandLine::find_flag(std::string_view name) {
    for (const Flag& f : flags())
        if (f.name == name || (!f.alias.empty() && f.alias == name)) return &f;
    return nullptr;
}

std::string CommandLine::usage() {
    std::string out = "usage: rowguard [options]\n";
    for (const Flag& f : flags()) {
        std::string left = std::string(f.name);
        if (f.value != Value::NONE) left += " " + std::string(f.value_name);
        // Pads the name and its value to 19 characters so that the help texts line up;
        // "--difficulty STEP" has 17 and gets two more. A longer entry would push its text to the
        // right.
        out += fmt::format("  {:<19} {}", left, f.help);
        if (!f.needs.empty()) {
            const std::vector<std::string_view> needed = words(f.needs);
            // One of the needed names in the help text is enough to leave the addition out.
            bool named = false;
            for (std::string_view n : needed)
                named = named || f.help.find(n) != std::string_view::npos;
            // The help names where the flag works unless its text already says so.
            if (!named) out += " (with " + either(f.needs) + ")";
        }
        // For --adventure this adds "(not with --battle or --scene)".
        if (!f.excludes.empty()) out += " (not with " + either(f.excludes) + ")";
        out += "\n";
    }
    return out;
}

// Stops at the first problem, puts it into error and returns nothing; on success error is left as
// it was. No order of flags matters, because the rules between flags are checked after the last
// argument.
std::optional<CommandLine> CommandLine::parse(const std::vector<std::string>& args, std::string& error) {
    CommandLine cl;
    std::set<std::string_view> given;
    for (size_t i = 0; i < args.size(); ++i) {
        std::string name = args[i];
        std::optional<std::string> inline_value;
        // Splits at the first equals sign only, so "--scene=a=b" gives the value "a=b". A name
        // with a single dash is not split, which makes "-h=1" an unknown option. The name is a
        // copy, so the message can still show the argument as typed.
        if (const size_t eq = name.find('='); name.rfind("--", 0) == 0 && eq != std::string::npos) {
            inline_value = name.substr(eq + 1);
            name.resize(eq);
        }
        const Flag* f = find_flag(name);
        if (f == nullptr) {
            error = "unknown option '" + args[i] + "'";
            return std::nullopt;
        }
        // Records the flag's main name, not what was typed, so "-h --help" counts as the same
        // option given twice.
        if (!given.insert(f->name).second) {
            error = "option " + std::string(f->name) + " is given twice";
            return std::nullopt;
        }
        std::string value;
        if (f->value != Value::NONE) {
            // An inline value wins even when it is empty: "--scene=" is refused as empty and does
            // not reach for the next argument.
            if (inline_value) {
                value = *inline_value;
            } else if (i + 1 < args.size()) {
                // Takes the next argument whatever it looks like and steps over it, so "--speed
                // -1" is answered with the range and not with an unknown option.
                value = args[++i];
            } else {
                error = "option " + std::string(f->name) + " needs a value";
                return std::nullopt;
            }
        } else if (inline_value) {
            error = "option " + std::string(f->name) + " takes no value";
            return std::nullopt;
        }
        if (std::optional<std::string> refused = take_value(*f, value, cl)) {
            error = *refused;
            return std::nullopt;
        }
    }
    // Help needs no partner flags, so the checks below are skipped. Each argument has still been
    // read, and a mistake in one is reported even beside --help.
    if (cl.help) return cl;
    // Every flag either works where it is given or is refused: the flags it needs and those it cannot
    // go with.
    for (const Flag& f : flags()) {
        if (!given.count(f.name)) continue;
        if (!f.needs.empty()) {
            bool found = false;
            // Any one of the needed flags will do, so --autoplay is accepted beside --adventure
            // alone.
            for (std::string_view need : words(f.needs))
                found = found || given.count(need) > 0;
            if (!found) {
                error = "option " + std::string(f.name) + " works only with " + either(f.needs);
                return std::nullopt;
            }
        }
        for (std::string_view other : words(f.excludes)) {
            if (given.count(other)) {
                // Names the one flag that clashes, not the whole list: "--adventure --scene x" is
                // told about --scene only.
                error = "option " + std::string(f.name) + " cannot be used with " + std::string(other);
                return std::nullopt;
            }
        }
    }
    return cl;
}

} // namespace engine
