// The events' dialogue format: a file runs line by line through its conditions and calls, and a bad
// file is refused whole with every fault named by its file, line and field (amounts, difficulties
// and times range-checked, pictures only from the game's folders).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "resources/dialogue.h"

namespace game {
namespace {

// Parses small dialogue texts and steps through them with next_line, comparing the lines returned
// and the calls made on the way. Good texts run against a recording Host, since options,
// consequences and party questions reach the window as calls and not as lines. Bad texts must
// yield no dialogue and at least one error that starts with the path and names the line and field.
// The class names in RULES are the ones the parser accepts as helpers, speakers and conditions, so
// BARD serves as the unknown one.
const Dialogue::Rules RULES{{"WARRIOR_CLASS_NAME", "WIZARD_CLASS_NAME", "SMITH_CLASS_NAME"}};
constexpr const char* PATH = "resources/events/lost_cart.dialogue";

// Records what the dialogue asks of its window; the party condition answers as told.
class Host : public DialogueHost {
public:
    // The answer given to every party condition, whatever classes it names. A test sets it to
    // false to take the else branch.
    bool party = true;
    std::vector<std::string> calls;
    void add_option(int64_t n, const std::string& text, const std::string& type,
                    const std::vector<std::string>& helpers, int64_t minimum) override {
        // Writes the call back in nearly the form of the file, with the minimum always present: an
        // option without a difficulty is recorded with 0, as in "option 2 stat_check 0: Toss a
        // coin for the cargo".
        std::string call = "option " + std::to_string(n) + " " + type + " " + std::to_string(minimum);
        for (const std::string& h : helpers)
            call += " " + h;
        calls.push_back(call + ": " + text);
    }
    void consequence(const std::string& type, int64_t amount) override {
        calls.push_back("consequence " + type + " " + std::to_string(amount));
    }
    bool has_party_members(const std::vector<std::string>& targets) override {
        std::string call = "party?";
        for (const std::string& t : targets)
            call += " " + t;
        // The question is recorded before it is answered, so a test can see which classes were
        // asked for as well as the branch that followed.
        calls.push_back(call);
        return party;
    }
};

// Covers the format in one file: a comment, the picture ahead of the first title, a branch
// indented by four spaces, and a success and a failed title for each option. The parser refuses an
// option whose outcomes are missing, so a new option here needs both.
const char* GOOD = R"(# A cart on the road.
picture assets/events/lost_cart.png

~ start
: The road bends past a cart with a broken wheel.
any: Someone left in a hurry. [auto]
if party any WIZARD_CLASS_NAME
    WIZARD: The axle is still warm. [1.5]
else
    any: Nobody is here to help.
option 1 dice_roll 7 SMITH_CLASS_NAME WARRIOR_CLASS_NAME: Mend the wheel
option 2 stat_check: Toss a coin for the cargo
~ option_1_success
consequence add_rations 6
consequence lose_fatigue 1
any1: The wheel holds, and the carter shares his bread.
~ option_1_failed
consequence add_fatigue 2
any: The spokes snap; we lose the afternoon.
~ option_2_success
consequence add_gold 40
: Heads. The crate holds a purse.
~ option_2_failed
consequence lose_gold 25
: Tails. The carter comes back and wants paying.
)";

// Follows a dialogue from a title to its end. The id is first the title and then each line's
// next_id. Each entry is speaker, text and time joined by bars, so a line without speaker or time
// reads "|The road bends past a cart with a broken wheel.|".
std::vector<std::string> lines_from(const Dialogue& d, Host& host, std::string id) {
    std::vector<std::string> shown;
    // Each fetch also runs the statements that lie before the next line. The last one returns
    // nothing, yet it is the one that records the options standing after the final line.
    while (std::optional<DialogueLine> line = d.next_line(id, host)) {
        shown.push_back(line->character + "|" + line->text + "|" + line->time);
        id = line->next_id;
    }
    return shown;
}

TEST(Dialogue, AGoodFileRunsItsLinesConditionsAndCalls) {
    std::vector<std::string> errors;
    const engine::Ref<Dialogue> d = Dialogue::parse(GOOD, PATH, RULES, errors);
    // The list of errors may be empty even when parsing failed, so its first entry is read only
    // after a check.
    ASSERT_TRUE(d) << (errors.empty() ? "" : errors[0]);
    EXPECT_EQ(d->picture(), "assets/events/lost_cart.png");
    EXPECT_EQ(d->option_numbers(), (std::vector<int64_t>{1, 2}));

    Host helped;
    EXPECT_EQ(lines_from(*d, helped, "start"),
              (std::vector<std::string>{"|The road bends past a cart with a broken wheel.|",
                                        "any|Someone left in a hurry.|auto",
                                        "WIZARD|The axle is still warm.|1.5"}));
    // Both options are recorded and nothing after them, so the run stops at the next title and
    // does not flow on into option_1_success.
    EXPECT_EQ(helped.calls, (std::vector<std::string>{
                                "party? any WIZARD_CLASS_NAME",
                                "option 1 dice_roll 7 SMITH_CLASS_NAME WARRIOR_CLASS_NAME: Mend the wheel",
                                "option 2 stat_check 0: Toss a coin for the cargo"}));
    Host alone;
    alone.party = false;
    // Only the third line depends on the party. The first two stand before the condition and are
    // the same in both runs.
    EXPECT_EQ(lines_from(*d, alone, "start")[2], "any|Nobody is here to help.|");

    // An outcome: its changes run as its one line is fetched, and the dialogue ends after it.
    Host outcome;
    const std::optional<DialogueLine> line = d->next_line("option_1_success", outcome);
    ASSERT_TRUE(line);
    EXPECT_EQ(line->character, "any1");
    EXPECT_EQ(outcome.calls,
              (std::vector<std::string>{"consequence add_rations 6", "consequence lose_fatigue 1"}));
    EXPECT_FALSE(d->next_line(line->next_id, outcome));
    // An id that matches nothing, whether a name or a number, ends the dialogue quietly, so a
    // caller needs no check of its own.
    EXPECT_FALSE(d->next_line("no_such_title", outcome));
    EXPECT_FALSE(d->next_line("99999", outcome));
}

TEST(Dialogue, GotoCarriesTheLinesOnAndALoopWithoutLinesEnds) {
    // The title start holds nothing but a goto, so the first fetch has to pass through it to reach
    // "Here." in middle. The next fetch enters spin, which only jumps to itself and would never
    // return without a stop.
    const std::string text =
        std::string("picture assets/events/lost_cart.png\n~ start\ngoto middle\n") +
        "~ middle\nany: Here.\ngoto spin\n~ spin\ngoto spin\n" +
        "option 1 stat_check: Go\n~ option_1_success\n: Yes.\n~ option_1_failed\n: No.\n";
    std::vector<std::string> errors;
    const engine::Ref<Dialogue> d = Dialogue::parse(text, PATH, RULES, errors);
    ASSERT_TRUE(d) << (errors.empty() ? "" : errors[0]);
    Host host;
    const std::optional<DialogueLine> first = d->next_line("start", host);
    ASSERT_TRUE(first);
    EXPECT_EQ(first->text, "Here.");
    EXPECT_FALSE(d->next_line(first->next_id, host)) << "a goto loop without a line ends the dialogue";
}

TEST(Dialogue, ABadFileNamesItsFileLineAndField) {
    const std::string head = "picture assets/events/lost_cart.png\n~ start\n";
    const std::string tail =
        "option 1 stat_check: Go\n~ option_1_success\n: Yes.\n~ option_1_failed\n: No.\n";
    struct Case {
        const char* what;
        std::string text;
        // Searched for inside the error, so ":3: amount:" matches the path followed by that text.
        // Cases whose fault lies further down leave the line out and give only ": title:".
        std::string fault; // "line: field"
    };
    const Case cases[] = {
        {"an amount out of range", head + "consequence add_rations 500\n" + tail, ":3: amount:"},
        {"a negative amount", head + "consequence lose_gold -5\n" + tail, ":3: amount:"},
        {"an amount that is no number", head + "consequence add_fatigue lots\n" + tail, ":3: amount:"},
        {"an unknown change", head + "consequence add_wood 5\n" + tail, ":3: consequence type:"},
        {"a difficulty out of range", head + "option 2 dice_roll 40: Jump\n" + tail, ":3: minimum:"},
        {"a dice roll without difficulty", head + "option 2 dice_roll: Jump\n" + tail, ":3: minimum:"},
        {"an unknown helper", head + "option 2 dice_roll 7 BARD_CLASS_NAME: Sing\n" + tail, ":3: helpers:"},
        {"an unknown check", head + "option 2 sing_check: Sing\n" + tail, ":3: check:"},
        {"an option number out of range", head + "option 9 stat_check: Run\n" + tail, ":3: option number:"},
        {"an option without outcomes", head + "option 2 stat_check: Run\n" + tail, ":3: option number:"},
        {"an unknown speaker", head + "BARD: La la.\n" + tail, ":3: speaker:"},
        {"a time out of range", head + "any: Wait. [90]\n" + tail, ":3: time:"},
        {"a time that is no number", head + "any: Wait. [soon]\n" + tail, ":3: time:"},
        {"an empty line", head + "any:\n" + tail, ":3: text:"},
        {"a condition on an unknown class", head + "if party any BARD_CLASS_NAME\n    any: Hm.\n" + tail,
         ":3: condition:"},
        {"an empty if", head + "if party any any\nany: Hm.\n" + tail, ":3: indent:"},
        {"an indent too deep", head + "        any: Hm.\n" + tail, ":3: indent:"},
        {"an else without if", head + "else\n" + tail, ":3: else:"},
        {"a goto nowhere", head + "goto nowhere\n" + tail, ":3: goto:"},
        {"a picture outside the game", "picture ../../etc/passwd.png\n~ start\n" + tail, ":1: picture:"},
        {"an absolute picture", "picture /tmp/evil.png\n~ start\n" + tail, ":1: picture:"},
        {"a picture that is no image", "picture resources/events/lost_cart.dialogue\n~ start\n" + tail,
         ":1: picture:"},
        {"no picture", "~ start\n" + tail, ":1: picture:"},
        {"no start", "picture assets/events/lost_cart.png\n~ begin\n" + tail, ":1: title:"},
        {"an outcome with two lines",
         head + tail + "~ option_2_success\n: a.\n: b.\n~ option_2_failed\n: c.\n", ": title:"},
        {"a change after an outcome's line",
         head + "option 2 stat_check: Go\n" + tail +
             "~ option_2_success\n: a.\nconsequence add_gold 5\n"
             "~ option_2_failed\n: c.\n",
         ": title:"},
        {"a title twice", head + tail + "~ start\n: again.\n", ": title:"},
        {"a statement before any title", "picture assets/events/lost_cart.png\nany: Hi.\n~ start\n" + tail,
         ":2: title:"},
        {"a keyword that is none", head + "jump over\n" + tail, ":3: statement:"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> errors;
        EXPECT_FALSE(Dialogue::parse(c.text, PATH, RULES, errors)) << c.what;
        // Stops here when there are no errors, because the message further down reads the first
        // one.
        ASSERT_FALSE(errors.empty()) << c.what;
        bool named = false;
        // One text can break several rules, as option 2 with a difficulty of 40 also has no
        // outcomes. Any of the errors may therefore be the expected one; rfind with position 0
        // asks whether it begins with the path.
        for (const std::string& e : errors)
            named = named || (e.rfind(PATH, 0) == 0 && e.find(c.fault) != std::string::npos);
        EXPECT_TRUE(named) << c.what << ": " << errors[0];
    }
}

TEST(Dialogue, TheTitleComesFromTheFileName) {
    struct Case {
        const char* path;
        const char* title;
    };
    // Folder and extension are dropped, underscores become spaces, and each word gets one capital
    // with the rest in lower case, so OLD becomes Old. Two underscores in a row leave a single
    // space, and an empty path gives a fixed text.
    const Case cases[] = {
        {"resources/events/lost_cart.dialogue", "Lost Cart"},
        {"resources/events/the_OLD_mill.dialogue", "The Old Mill"},
        {"resources/events/bridge.dialogue", "Bridge"},
        {"resources/events/two__gaps.dialogue", "Two Gaps"},
        {"", "(Unsaved Resource)"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Dialogue::display_name(c.path), c.title) << c.path;
}

TEST(Dialogue, AMissingFileIsReportedByItsPath) {
    std::vector<std::string> errors;
    EXPECT_FALSE(Dialogue::load("resources/events/no_such_event.dialogue", RULES, errors));
    // Exactly one error is expected, and the assertion also protects the access to errors[0]
    // below. That error must begin with the path and a colon, the same opening that parse faults
    // have.
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].rfind("resources/events/no_such_event.dialogue:", 0), 0u);
}

} // namespace
} // namespace game
