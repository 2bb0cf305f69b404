#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/ref_counted.h"

namespace game {

// What a dialogue's calls and conditions reach while it runs: the event window that shows it.
class DialogueHost {
public:
    virtual ~DialogueHost() = default;
    // A choice: its number, its button text, its check ("dice_roll" or "stat_check"), the hero
    // classes whose party members help a dice roll, and the difficulty of the roll.
    virtual void add_option(int64_t option_number, const std::string& option_text, const std::string& type,
                            const std::vector<std::string>& helpers, int64_t minimum) = 0;
    // A change the event makes when its window closes.
    virtual void consequence(const std::string& type, int64_t amount) = 0;
    // Whether two party members can be matched to the list ("any", or a hero class key).
    virtual bool has_party_members(const std::vector<std::string>& target_heroes) = 0;
};

// One line of a dialogue as the event window shows it: its speaker tag (empty for narration), its
// text, the id of the line after it, and its time ("", "auto", or a number of seconds as text).
struct DialogueLine {
    std::string character;
    std::string text;
    std::string next_id;
    std::string time;
};

// An event of the node map, written in the game's small dialogue format and checked as it is read.
// A file is a list of statements, one a line; "#" starts a comment, blank lines are skipped, and the
// lines of an "if" or "else" block are indented four spaces deeper than it:
//
//     picture assets/events/lost_cart.png                 the event's picture (before the first title)
//     ~ start                                             a title: where the event (or an outcome) begins
//     : The road bends past a cart.                        narration
//     any: Someone left in a hurry. [auto]                a speaker's line; [auto] or [2.5]: moves on itself
//     if party any WIZARD_CLASS_NAME                      the lines below run when two members match
//         any1: We could mend it.
//     else
//         any: There is little to be done.
//     option 1 dice_roll 7 SMITH_CLASS_NAME: Mend it      a choice: number, check, minimum, helpers: text
//     option 2 stat_check: Walk on                        a coin flip
//     consequence add_rations 6                           a change made when the window closes
//     goto start                                          the lines go on at a title
//
// Speaker tags are "any", "any1", "any2" or a part of a hero class key. Every option has the titles
// "option_N_success" and "option_N_failed"; an outcome title shows one line, so its changes stand
// before that line. Amounts, minimums and times are range-checked: a file with any fault is refused
// whole, each fault named with its file, line and field.
class Dialogue : public engine::RefCounted {
public:
    const char* get_class_name() const override { return "Dialogue"; }

    static constexpr const char* FOLDER = "resources/events";
    static constexpr const char* EXTENSION = ".dialogue";
    static constexpr int64_t MAX_OPTIONS = 8;
    static constexpr int64_t MIN_DIFFICULTY = 2;
    static constexpr int64_t MAX_DIFFICULTY = 20;
    static constexpr double MAX_TIME_SECONDS = 30.0;
    static constexpr size_t MAX_TEXT_BYTES = 400;
    static constexpr int64_t MAX_DEPTH = 8;
    static constexpr uint64_t MAX_FILE_BYTES = uint64_t{64} * 1024;
    // More steps than this between two lines means a loop of gotos without a line.
    static constexpr int64_t MAX_STEPS_PER_LINE = 10000;

    // The changes an event may make, with the range of their amounts.
    struct ConsequenceRange {
        std::string_view type;
        int64_t low;
        int64_t high;
    };
    static constexpr ConsequenceRange CONSEQUENCES[] = {
        {"add_rations", 1, 100}, {"lose_rations", 1, 100}, {"add_fatigue", 1, 10},
        {"lose_fatigue", 1, 10}, {"add_gold", 1, 99999},   {"lose_gold", 1, 99999},
    };

    // What a file is checked against: the hero class keys that speaker tags, helpers and conditions may
    // name, and whether the picture must be loadable from the game's folders.
    struct Rules {
        std::vector<std::string> class_keys;
    };

    // Reads a dialogue file by its path under the data folder ("resources/events/lost_cart.dialogue");
    // null with every fault in `errors` ("<path>:<line>: <field>: <what>") when it cannot be used.
    static engine::Ref<Dialogue> load(std::string_view path, const Rules& rules,
                                      std::vector<std::string>& errors);
    // The same for a text already read; `path` names it in the faults and gives its title.
    static engine::Ref<Dialogue> parse(std::string_view text, std::string_view path, const Rules& rules,
                                       std::vector<std::string>& errors);
    // Every dialogue file of the events folder, in name order; the files with faults are left out, each
    // fault in `errors`.
    static std::vector<engine::Ref<Dialogue>> load_folder(const Rules& rules,
                                                          std::vector<std::string>& errors);
    // The title of a dialogue file: its name without the extension, underscores as spaces, each word
    // capitalised; "(Unsaved Resource)" for no path.
    static std::string display_name(std::string_view path);

    const std::string& resource_path() const { return path_; }
    // The event's picture ("assets/events/lost_cart.png").
    const std::string& picture() const { return picture_; }
    // The options the file can add, by number (for the checks of its readers).
    const std::vector<int64_t>& option_numbers() const { return options_; }
    bool has_title(std::string_view title) const;

    // The line at a title or line id, running the conditions and calls met on the way against the
    // host; nothing at the end of the dialogue (or for an unknown id).
    std::optional<DialogueLine> next_line(std::string_view id, DialogueHost& host) const;

    // --- The compiled statements (tests and readers) ----------------------------------------------
    enum class Op { LINE, OPTION, CONSEQUENCE, IF_PARTY, JUMP, END };
    struct Step {
        Op op = Op::END;
        int64_t source_line = 0;
        // LINE
        std::string character;
        std::string text;
        std::string time;
        // OPTION
        int64_t option_number = 0;
        std::string type;
        std::vector<std::string> tags; // OPTION helpers, IF_PARTY members
        int64_t amount = 0;            // OPTION minimum, CONSEQUENCE amount
        // IF_PARTY (where a failed test goes), JUMP
        int64_t target = -1;
        std::string target_title; // JUMP by goto, resolved once every title is known
    };
    const std::vector<Step>& steps() const { return steps_; }

private:
    friend class DialogueParser;
    std::string path_;
    std::string picture_;
    std::vector<Step> steps_;
    std::vector<std::pair<std::string, int64_t>> titles_;
    std::vector<int64_t> options_;
};

} // namespace game
