/*
 * Turns the text of an event's dialogue into one flat list of steps and plays it back. Loading a
 * folder loads each file, which is parsed statement by statement; a single fault makes that file
 * yield no dialogue, while its faults are all collected for the caller. Blocks and gotos become
 * jumps to step indices, so playback needs no nesting: it walks from a title or an index, tells
 * the host of options and consequences on the way, and stops at the next line to show. That line
 * carries the index to continue from.
 */
#include "resources/dialogue.h"

#include <algorithm>
#include <cctype>

#include "engine/core/string_utils.h"
#include "engine/io/file_system.h"
#include "engine/io/path.h"
#include "resources/mod_loader.h"
#include "resources/portrait_path.h"

namespace game {

namespace {

// Spaces per block level: a statement after 8 spaces is at depth 2.
constexpr int64_t INDENT = 4;

// Words separated by spaces or tabs.
std::vector<std::string> words_of(std::string_view text) {
    std::vector<std::string> out;
    std::string word;
    for (const char c : text) {
        if (c == ' ' || c == '\t') {
            if (!word.empty()) out.push_back(std::move(word));
            // A moved-from string has no specified content, so it is cleared before the next word
            // starts.
            word.clear();
        } else {
            word.push_back(c);
        }
    }
    if (!word.empty()) out.push_back(std::move(word));
    return out;
}

// These three are speaker tags; a condition accepts only "any" of them.
bool is_any_tag(std::string_view tag) {
    return tag == "any" || tag == "any1" || tag == "any2";
}

bool is_title_name(std::string_view name) {
    // Taken as unsigned char because isalnum is undefined for negative values, which bytes above
    // 127 are where char is signed.
    return !name.empty() && std::all_of(name.begin(), name.end(),
                                        [](unsigned char c) { return std::isalnum(c) != 0 || c == '_'; });
}

const Dialogue::ConsequenceRange* consequence_range(std::string_view type) {
    for (const Dialogue::ConsequenceRange& range : Dialogue::CONSEQUENCES)
        if (range.type == type) return &range;
    return nullptr;
}

} // namespace

// Reads a file statement by statement into the dialogue's steps, collecting every fault.
class DialogueParser {
public:
    // Keeps references and a view, so the arguments must outlive run.
    DialogueParser(Dialogue& out, std::string_view path, const Dialogue::Rules& rules,
                   std::vector<std::string>& errors)
        : d_(out), path_(path), rules_(rules), errors_(errors) {}

    void run(std::string_view text) {
        const std::vector<std::string> lines = engine::split(text, "\n");
        for (size_t i = 0; i < lines.size(); ++i) {
            line_no_ = int64_t(i) + 1;
            statement(lines[i]);
        }
        line_no_ = int64_t(lines.size());
        // The order matters: closing the blocks first lets their jumps land on the END step that
        // end_title adds, and the whole-file checks need the finished list of titles, since a goto
        // may name a later one.
        close_blocks(0);
        end_title();
        check_whole();
    }

private:
    // An open block. Its test step has no target until the block ends, so the step is remembered
    // by index while the list keeps growing.
    struct Block {
        int64_t depth;     // the indent of its "if"
        size_t test;       // the IF_PARTY step, or the JUMP past an else block
        size_t first_step; // where its lines begin
        int64_t line;      // its "if" or "else"
        bool is_else = false;
    };
    // What check_whole needs to know of a title once it has ended. The counters matter for outcome
    // titles, which must show one line and run nothing after it.
    struct Title {
        std::string name;
        int64_t line = 0;
        int64_t lines_shown = 0;
        bool outcome = false;
        bool step_after_line = false;
        bool has_option = false;
    };

    // Records the fault under the current line_no_ and returns, so parsing goes on and one run
    // lists many faults. Checks that look back at an earlier line must set line_no_ first.
    void fault(std::string_view field, const std::string& what) {
        errors_.push_back(std::string(path_) + ":" + std::to_string(line_no_) + ": " + std::string(field) +
                          ": " + what);
    }

    void statement(std::string raw) {
        if (!raw.empty() && raw.back() == '\r') raw.pop_back();
        // A "#" inside a line's text is text; only a line that starts with it (after its indent) is a
        // comment.
        const std::string stripped = engine::strip_edges(raw);
        // Blank lines and comments leave before the indent checks, so their own indent is free and
        // closes no block.
        if (stripped.empty() || stripped[0] == '#') return;
        int64_t spaces = 0;
        while (size_t(spaces) < raw.size() && raw[size_t(spaces)] == ' ')
            ++spaces;
        if (size_t(spaces) < raw.size() && raw[size_t(spaces)] == '\t') {
            fault("indent", "indent with spaces, not tabs");
            return;
        }
        // 6 spaces are refused; 4 give depth 1.
        if (spaces % INDENT != 0) {
            fault("indent", "an indent is a multiple of " + std::to_string(INDENT) + " spaces");
            return;
        }
        const int64_t depth = spaces / INDENT;
        const std::string body = engine::strip_edges(raw);
        const std::vector<std::string> words = words_of(body);
        const std::string& head = words.front();

        if (head == "~") {
            if (depth != 0) return fault("title", "a title is not indented");
            // Done before begin_title ends the old title, so an open "if" jumps to the old title's
            // END and not into the new title.
            close_blocks(0);
            return begin_title(words);
        }
        if (head == "picture") {
            if (title_) return fault("picture", "the picture is named before the first title");
            return read_picture(words);
        }
        if (!title_) return fault("title", "a statement outside any title (begin with \"~ start\")");
        // Handled before close_blocks(depth) below, which would close the very "if" this "else"
        // belongs to.
        if (head == "else") {
            if (words.size() != 1) return fault("else", "\"else\" stands alone on its line");
            return begin_else(depth);
        }
        // One level below the innermost open block is the deepest allowed. With an "if" open at
        // depth 0, depth 1 is inside it and depth 2 is refused; with no block open only depth 0
        // passes.
        if (depth > (blocks_.empty() ? 0 : blocks_.back().depth + 1))
            return fault("indent", "indented deeper than its block");
        // A statement at the indent of an open "if" ends that block, so it runs whether or not the
        // test held.
        close_blocks(depth);
        if (head == "if") return begin_if(words, depth);
        if (head == "option") return read_option(body);
        if (head == "consequence") return read_consequence(words);
        if (head == "goto") return read_goto(words);
        // A misspelt keyword lands here as well: "gotto next" is refused because it has no colon.
        return read_line(body);
    }

    // --- Titles and blocks --------------------------------------------------------------------------

    void begin_title(const std::vector<std::string>& words) {
        // Ends the old title even if the new one is refused. No title is open then, so the
        // statements that follow are faulted too.
        end_title();
        if (words.size() != 2 || !is_title_name(words[1]))
            return fault("title", "a title is \"~ name\" with a name of letters, digits and underscores");
        const std::string& name = words[1];
        for (const auto& [known, at] : d_.titles_)
            if (known == name) return fault("title", "\"" + name + "\" is a title already");
        // The title starts at the next step to be pushed. The old title's END is already in the
        // list, so play cannot run from one title into the next.
        d_.titles_.emplace_back(name, int64_t(d_.steps_.size()));
        Title t;
        t.name = name;
        t.line = line_no_;
        // "option_2_success" and "option_2_failed" are outcomes; "option_2" is an ordinary title.
        t.outcome = engine::begins_with(name, "option_") &&
                    (engine::ends_with(name, "_success") || engine::ends_with(name, "_failed"));
        title_ = t;
    }

    // Does nothing when no title is open, as before the first one. END goes straight into the list
    // and not through push, so it does not count as a step after an outcome's line.
    void end_title() {
        if (!title_) return;
        Dialogue::Step end;
        end.op = Dialogue::Op::END;
        end.source_line = line_no_;
        d_.steps_.push_back(end);
        titles_.push_back(*title_);
        title_.reset();
    }

    void begin_if(const std::vector<std::string>& words, int64_t depth) {
        if (words.size() < 3 || words[1] != "party")
            return fault("condition", "a condition is \"if party\" and the members it asks for");
        // A refused "if" opens no block, so lines indented under it are faulted as too deep.
        if (depth + 1 > Dialogue::MAX_DEPTH) return fault("indent", "blocks nest too deep");
        Dialogue::Step step;
        step.op = Dialogue::Op::IF_PARTY;
        step.source_line = line_no_;
        for (size_t i = 2; i < words.size(); ++i) {
            // No return here: each wrong member of the list gets its own fault, and the step is
            // still added so that the block's lines can be checked.
            if (words[i] != "any" && !is_class_key(words[i]))
                fault("condition", "\"" + words[i] + "\" is neither \"any\" nor a hero class key");
            step.tags.push_back(words[i]);
        }
        push(step);
        // The test is the step just pushed, and the block's content begins at the index after it.
        blocks_.push_back({depth, d_.steps_.size() - 1, d_.steps_.size(), line_no_});
    }

    void begin_else(int64_t depth) {
        // Closes only what is nested deeper, which leaves the "if" at this indent as the innermost
        // block.
        close_blocks(depth + 1);
        // A block that is already an "else" is refused, so an "if" has at most one.
        if (blocks_.empty() || blocks_.back().depth != depth || blocks_.back().is_else)
            return fault("else", "an \"else\" follows the lines of an \"if\" at its own indent");
        Block& b = blocks_.back();
        // Must come before the jump is pushed, since that step would make an empty "if" look
        // filled.
        check_filled(b);
        // The if-block jumps past the else-block; a failed test lands inside it.
        Dialogue::Step jump;
        jump.op = Dialogue::Op::JUMP;
        jump.source_line = line_no_;
        // With the "if" at step 5 and its lines at 6 and 7, this jump becomes step 8 and a failed
        // test goes to 9, where the else lines begin. The block then tracks step 8, whose target
        // is set when the "else" closes.
        d_.steps_.push_back(jump);
        d_.steps_[b.test].target = int64_t(d_.steps_.size());
        b.test = d_.steps_.size() - 1;
        b.first_step = d_.steps_.size();
        b.line = line_no_;
        b.is_else = true;
    }

    // Ends the blocks at depth or deeper: their jumps land on the next step.
    void close_blocks(int64_t depth) {
        while (!blocks_.empty() && blocks_.back().depth >= depth) {
            check_filled(blocks_.back());
            // This index need not exist yet. A title's blocks close before its END is pushed, so
            // some step always follows. Nested blocks that end together get the same target.
            d_.steps_[blocks_.back().test].target = int64_t(d_.steps_.size());
            blocks_.pop_back();
        }
    }

    // A block is empty when no step was added since it began, so one holding only comments or
    // refused statements is faulted too. The fault is placed on the line of its "if" or "else",
    // and the current line number is put back afterwards.
    void check_filled(const Block& b) {
        if (d_.steps_.size() != b.first_step) return;
        const int64_t here = line_no_;
        line_no_ = b.line;
        fault("indent", std::string(b.is_else ? "\"else\"" : "\"if\"") + " holds no lines");
        line_no_ = here;
    }

    // --- Statements ---------------------------------------------------------------------------------

    void read_picture(const std::vector<std::string>& words) {
        if (words.size() != 2) return fault("picture", "\"picture\" names one image file");
        if (!d_.picture_.empty()) return fault("picture", "the picture is named twice");
        // Outside the game's and the mods' folders, or not an image: refused.
        if (PortraitPath::loadable(words[1], ModLoader::get_mods_directory()).empty())
            return fault("picture", "\"" + words[1] + "\" is no image file inside the game's folders");
        // Kept as the file writes it; the result of loadable only decides whether it is accepted.
        d_.picture_ = words[1];
    }

    void read_line(const std::string& body) {
        // The first colon splits the line, so later ones belong to the text: "any: at 10:30" says
        // "at 10:30". With nothing before the colon the tag is empty, which passes the speaker
        // checks.
        const size_t colon = body.find(':');
        if (colon == std::string::npos)
            return fault("statement",
                         "\"" + body.substr(0, 24) + "\" is no line (\"speaker: text\") or keyword");
        const std::string tag = engine::strip_edges(std::string_view(body).substr(0, colon));
        std::string text = engine::strip_edges(std::string_view(body).substr(colon + 1));
        if (!tag.empty() && tag.find(' ') != std::string::npos)
            return fault("speaker", "\"" + tag + "\" is no speaker tag (one word before the colon)");
        if (!tag.empty() && !is_any_tag(tag) && !is_class_part(tag))
            fault("speaker", "\"" + tag + "\" is neither any, any1, any2 nor a part of a hero class key");
        std::string time;
        // A closing bracket at the end marks a time, taken from the last "[". "Hello [1.5]" has 11
        // characters and its bracket at 6, so 3 characters from 7 give "1.5" and the text becomes
        // "Hello".
        if (!text.empty() && text.back() == ']') {
            const size_t open = text.rfind('[');
            if (open == std::string::npos)
                return fault("time", "a time is written \"[auto]\" or \"[seconds]\"");
            time = text.substr(open + 1, text.size() - open - 2);
            text = engine::strip_edges(std::string_view(text).substr(0, open));
            const std::optional<double> seconds = engine::parse_float(time);
            // Written as a negated "greater than 0" so that a NaN is refused as well.
            if (time != "auto" && (!seconds || !(*seconds > 0.0) || *seconds > Dialogue::MAX_TIME_SECONDS))
                fault("time", "\"" + time + "\" is neither auto nor a number of seconds above 0 up to " +
                                  std::to_string(int64_t(Dialogue::MAX_TIME_SECONDS)));
        }
        // Tested after the time is cut off, so a line that holds only "[auto]" counts as empty.
        if (text.empty()) return fault("text", "the line says nothing");
        if (text.size() > Dialogue::MAX_TEXT_BYTES)
            fault("text", "longer than " + std::to_string(Dialogue::MAX_TEXT_BYTES) + " bytes");
        Dialogue::Step step;
        step.op = Dialogue::Op::LINE;
        step.source_line = line_no_;
        step.character = tag;
        step.text = text;
        step.time = time;
        push(step);
        // Raised after push, which reads the count to tell whether a step follows a line; raised
        // earlier, an outcome's only line would count as following itself.
        ++title_->lines_shown;
    }

    void read_option(const std::string& body) {
        // The part before the first colon is the option's number, its check and, for a dice roll,
        // the difficulty and any helpers. "option 2 stat_check: Climb" gives number 2, type
        // stat_check and the text "Climb".
        const size_t colon = body.find(':');
        if (colon == std::string::npos) return fault("option text", "an option ends with \": its text\"");
        const std::vector<std::string> words = words_of(std::string_view(body).substr(0, colon));
        const std::string text = engine::strip_edges(std::string_view(body).substr(colon + 1));
        Dialogue::Step step;
        step.op = Dialogue::Op::OPTION;
        step.source_line = line_no_;
        const std::optional<int64_t> number = words.size() > 1 ? engine::parse_int(words[1]) : std::nullopt;
        if (!number || *number < 1 || *number > Dialogue::MAX_OPTIONS)
            return fault("option number", "an option's number is a whole number from 1 to " +
                                              std::to_string(Dialogue::MAX_OPTIONS));
        step.option_number = *number;
        // Numbers are unique across the file, not just within a title, because the outcome titles
        // are found by number alone.
        if (std::find(d_.options_.begin(), d_.options_.end(), *number) != d_.options_.end())
            return fault("option number", "option " + std::to_string(*number) + " is added twice");
        if (words.size() < 3) return fault("check", "an option names its check: dice_roll or stat_check");
        step.type = words[2];
        if (step.type == "dice_roll") {
            const std::optional<int64_t> minimum =
                words.size() > 3 ? engine::parse_int(words[3]) : std::nullopt;
            if (!minimum || *minimum < Dialogue::MIN_DIFFICULTY || *minimum > Dialogue::MAX_DIFFICULTY)
                return fault("minimum", "a dice roll's difficulty is a whole number from " +
                                            std::to_string(Dialogue::MIN_DIFFICULTY) + " to " +
                                            std::to_string(Dialogue::MAX_DIFFICULTY));
            // For a dice roll, amount carries the difficulty and tags the helpers' class keys,
            // which next_line hands to the host.
            step.amount = *minimum;
            for (size_t i = 4; i < words.size(); ++i) {
                if (!is_class_key(words[i])) fault("helpers", "\"" + words[i] + "\" is no hero class key");
                step.tags.push_back(words[i]);
            }
        } else if (step.type == "stat_check") {
            if (words.size() > 3) return fault("check", "a coin flip takes no difficulty and no helpers");
        } else {
            return fault("check", "\"" + step.type + "\" is neither dice_roll nor stat_check");
        }
        if (text.empty()) return fault("option text", "the option has no text");
        if (text.size() > Dialogue::MAX_TEXT_BYTES)
            fault("option text", "longer than " + std::to_string(Dialogue::MAX_TEXT_BYTES) + " bytes");
        step.text = text;
        // Registered only once the option is accepted, so check_whole does not also ask for the
        // outcome titles of a refused one.
        d_.options_.push_back(*number);
        title_->has_option = true;
        push(step);
    }

    void read_consequence(const std::vector<std::string>& words) {
        if (words.size() != 3) return fault("consequence", "a consequence is its type and its amount");
        const Dialogue::ConsequenceRange* range = consequence_range(words[1]);
        if (range == nullptr)
            return fault("consequence type", "\"" + words[1] + "\" is no change an event makes");
        const std::optional<int64_t> amount = engine::parse_int(words[2]);
        // Both ends of the range are allowed.
        if (!amount || *amount < range->low || *amount > range->high)
            return fault("amount", words[1] + " takes a whole number from " + std::to_string(range->low) +
                                       " to " + std::to_string(range->high) + ", not \"" + words[2] + "\"");
        Dialogue::Step step;
        step.op = Dialogue::Op::CONSEQUENCE;
        step.source_line = line_no_;
        step.type = words[1];
        step.amount = *amount;
        push(step);
    }

    void read_goto(const std::vector<std::string>& words) {
        if (words.size() != 2 || !is_title_name(words[1])) return fault("goto", "\"goto\" names one title");
        Dialogue::Step step;
        step.op = Dialogue::Op::JUMP;
        step.source_line = line_no_;
        // Only the name is stored, since the title may come later in the file; check_whole fills
        // in the index.
        step.target_title = words[1];
        push(step);
    }

    // Adds the step of a statement and notes when it comes after an outcome's line. It needs an
    // open title, which statement checks before it calls any reader.
    void push(const Dialogue::Step& step) {
        if (title_->outcome && title_->lines_shown > 0) title_->step_after_line = true;
        d_.steps_.push_back(step);
    }

    // --- The file as a whole ------------------------------------------------------------------------

    void check_whole() {
        const auto at = [this](int64_t line) { line_no_ = line; };
        if (d_.picture_.empty()) {
            at(1);
            fault("picture", "the event names no picture");
        }
        if (!d_.has_title("start")) {
            at(1);
            fault("title", "the event has no title \"start\"");
        }
        for (Dialogue::Step& step : d_.steps_) {
            // Jumps without a title name are those of an "else", whose targets were set when the
            // block closed.
            if (step.op != Dialogue::Op::JUMP || step.target_title.empty()) continue;
            const auto found = std::find_if(d_.titles_.begin(), d_.titles_.end(),
                                            [&](const auto& t) { return t.first == step.target_title; });
            if (found == d_.titles_.end()) {
                at(step.source_line);
                fault("goto", "there is no title \"" + step.target_title + "\"");
            } else {
                step.target = found->second;
            }
        }
        // Each option needs both results: option 3 calls for "option_3_success" and
        // "option_3_failed".
        for (const int64_t n : d_.options_)
            for (const char* end : {"_success", "_failed"}) {
                const std::string name = "option_" + std::to_string(n) + end;
                if (d_.has_title(name)) continue;
                at(option_line(n));
                fault("option number", "option " + std::to_string(n) + " has no title \"" + name + "\"");
            }
        for (const Title& t : titles_) {
            if (!t.outcome) continue;
            at(t.line);
            // The count is tested first because a second line also sets step_after_line; that way
            // it is reported once, as a wrong count.
            if (t.lines_shown != 1)
                fault("title", "the outcome \"" + t.name + "\" shows exactly one line, not " +
                                   std::to_string(t.lines_shown));
            else if (t.step_after_line)
                fault("title",
                      "in the outcome \"" + t.name + "\" nothing runs after its line: put it before");
            if (t.has_option) fault("title", "the outcome \"" + t.name + "\" adds no further options");
        }
        if (d_.options_.empty()) {
            at(1);
            fault("option number", "the event offers no option");
        }
    }

    int64_t option_line(int64_t n) const {
        for (const Dialogue::Step& s : d_.steps_)
            if (s.op == Dialogue::Op::OPTION && s.option_number == n) return s.source_line;
        return 1;
    }

    bool is_class_key(std::string_view key) const {
        return std::find(rules_.class_keys.begin(), rules_.class_keys.end(), key) != rules_.class_keys.end();
    }
    // Any substring of a class key will do. An empty tag would match every key, so read_line does
    // not ask about it.
    bool is_class_part(std::string_view tag) const {
        return std::any_of(rules_.class_keys.begin(), rules_.class_keys.end(),
                           [&](const std::string& key) { return engine::contains(key, tag); });
    }

    Dialogue& d_;
    std::string_view path_;
    const Dialogue::Rules& rules_;
    std::vector<std::string>& errors_;
    // Counts from 1 and goes into both faults and each step's source_line.
    int64_t line_no_ = 0;
    // The title being read; empty before the first one and after a refused one.
    std::optional<Title> title_;
    std::vector<Title> titles_;
    // Works as a stack with the innermost block last, so depths rise from front to back.
    std::vector<Block> blocks_;
};

engine::Ref<Dialogue> Dialogue::parse(std::string_view text, std::string_view path, const Rules& rules,
                                      std::vector<std::string>& errors) {
    auto dialogue = engine::make_ref<Dialogue>();
    dialogue->path_ = std::string(path);
    // The list may already hold faults of earlier files, as it does in load_folder, so only growth
    // during this parse counts as failure.
    const size_t before = errors.size();
    DialogueParser(*dialogue, path, rules, errors).run(text);
    if (errors.size() != before) return {};
    return dialogue;
}

engine::Ref<Dialogue> Dialogue::load(std::string_view path, const Rules& rules,
                                     std::vector<std::string>& errors) {
    std::string text;
    const std::string file =
        engine::path::globalize(std::string(engine::path::RES_PREFIX) + std::string(path));
    const engine::Error read = engine::FileSystem::read_text(file, text, MAX_FILE_BYTES);
    if (read != engine::OK) {
        errors.push_back(std::string(path) + ":0: file: cannot read " + file + " (" +
                         engine::FileSystem::describe_error(read) + ")");
        return {};
    }
    return parse(text, path, rules, errors);
}

std::vector<engine::Ref<Dialogue>> Dialogue::load_folder(const Rules& rules,
                                                         std::vector<std::string>& errors) {
    std::vector<engine::Ref<Dialogue>> out;
    const std::string dir = engine::path::globalize(std::string(engine::path::RES_PREFIX) + FOLDER);
    std::vector<engine::DirEntry> entries;
    if (engine::FileSystem::current().list_dir(dir, entries) != engine::OK) {
        errors.push_back(std::string(FOLDER) + ":0: folder: cannot list " + dir);
        return out;
    }
    std::vector<std::string> names;
    for (const engine::DirEntry& entry : entries)
        if (!entry.is_dir && engine::ends_with(entry.name, EXTENSION)) names.push_back(entry.name);
    // Sorted so the result does not depend on the order in which the folder is listed. The
    // comparison is by characters, so a name with "10" comes before one with "2".
    std::sort(names.begin(), names.end());
    // A file with faults is left out and its faults stay in errors, while the others still load.
    for (const std::string& name : names)
        if (engine::Ref<Dialogue> d = load(std::string(FOLDER) + "/" + name, rules, errors)) out.push_back(d);
    return out;
}

bool Dialogue::has_title(std::string_view title) const {
    return std::any_of(titles_.begin(), titles_.end(), [&](const auto& t) { return t.first == title; });
}

// Makes a readable name from the file name: "old_mill.txt" becomes "Old Mill".
std::string Dialogue::display_name(std::string_view path) {
    if (path.empty()) return "(Unsaved Resource)";
    std::string name = engine::path::get_file(path);
    const size_t dot = name.rfind('.');
    // Only the last extension goes, and a name whose only dot is its first character is kept
    // whole.
    if (dot != std::string::npos && dot > 0) name.erase(dot);
    std::vector<std::string> words;
    for (const std::string& part : engine::split(name, "_", false)) {
        for (const std::string& w : words_of(part)) {
            std::string word = engine::to_lower(w);
            // words_of returns no empty words, so there is a first character to raise.
            word[0] = char(std::toupper(static_cast<unsigned char>(word[0])));
            words.push_back(word);
        }
    }
    return engine::join(words, " ");
}

// Options and consequences reach the host while the walk looks for a line, so asking twice with
// the same id reports them twice. An empty result means the title ended, the id was unknown or the
// step limit was reached; options and consequences met before that have still been reported.
std::optional<DialogueLine> Dialogue::next_line(std::string_view id, DialogueHost& host) const {
    int64_t at = -1;
    // Titles are tried before numbers, so a title named "12" wins over step 12.
    for (const auto& [name, start] : titles_)
        if (name == id) at = start;
    if (at < 0) {
        const std::optional<int64_t> index = engine::parse_int(id);
        if (!index) return std::nullopt;
        at = *index;
    }
    // The limit ends gotos that circle without reaching a line, such as a title whose only
    // statement is a goto to itself.
    for (int64_t steps = 0; steps < MAX_STEPS_PER_LINE; ++steps) {
        // Covers a number given as id as well as jump targets, so "-1" or an index past the end
        // gives no line.
        if (at < 0 || at >= int64_t(steps_.size())) return std::nullopt;
        const Step& step = steps_[size_t(at)];
        switch (step.op) {
            case Op::LINE:
                // The id handed out is the step after this one: a line at step 4 returns "5", and
                // passing that back continues from there.
                return DialogueLine{step.character, step.text, std::to_string(at + 1), step.time};
            case Op::OPTION:
                host.add_option(step.option_number, step.text, step.type, step.tags, step.amount);
                ++at;
                break;
            case Op::CONSEQUENCE:
                host.consequence(step.type, step.amount);
                ++at;
                break;
            case Op::IF_PARTY:
                // A passed test falls into the block; a failed one goes to the "else" lines, or
                // past the block if there are none.
                at = host.has_party_members(step.tags) ? at + 1 : step.target;
                break;
            case Op::JUMP:
                at = step.target;
                break;
            case Op::END:
                return std::nullopt;
        }
    }
    return std::nullopt;
}

} // namespace game
