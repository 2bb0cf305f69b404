#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>

#include "engine/core/dictionary.h"
#include "engine/core/string_name.h"
#include "engine/core/variant.h"
#include "resources/kept_names.h"
#include "resources/tag_parser.h"

namespace game {
namespace {

using engine::Dictionary;
using engine::StringName;
using engine::Variant;

const StringName FIRE{"fire"}, ICE{"ice"}, CRIT_UP{"crit_up"}, AOE{"aoe"};
constexpr uint32_t NAMES = 4;

KeptNames<NAMES> make_kept() {
    return KeptNames<NAMES>({&FIRE, &ICE, &CRIT_UP, &AOE});
}

// What the kept names say agrees with asking the dictionary name by name.
void expect_agrees(const KeptNames<NAMES>& kept, const Dictionary& d, const std::string& what) {
    const std::array<const StringName*, NAMES> names{&FIRE, &ICE, &CRIT_UP, &AOE};
    for (uint32_t i = 0; i < NAMES; ++i) {
        EXPECT_EQ(kept.has(i), d.has(*names[i])) << what << ": " << names[i]->str();
        EXPECT_EQ(kept.number(i, -7.0), TagParser::number(d, *names[i], -7.0))
            << what << ": " << names[i]->str();
    }
}

TEST(KeptNames, TellWhatADictionaryHoldsAsAskingItByNameWould) {
    Dictionary many;
    for (int i = 0; i < 40; ++i) // past the size where each name is looked up rather than walked
        many.set(StringName("other_" + std::to_string(i)), int64_t{i});
    many.set(ICE, "2.5");
    many.set(AOE, true);
    struct Case {
        const char* what;
        Dictionary tags;
    };
    const Case cases[] = {
        {"empty", Dictionary()},
        {"names and others", Dictionary{{Variant(FIRE), Variant(int64_t{3})},
                                        {Variant(StringName("physical")), Variant(true)},
                                        {Variant(CRIT_UP), Variant(0.5)}}},
        {"a key kept as plain text", Dictionary{{Variant(std::string("ice")), Variant("4")}}},
        {"a value that is no number", Dictionary{{Variant(AOE), Variant("wide")}}},
        {"a large dictionary", many},
    };
    KeptNames<NAMES> kept = make_kept();
    for (const Case& c : cases) {
        kept.see(c.tags);
        expect_agrees(kept, c.tags, c.what);
    }
}

TEST(KeptNames, FollowTheDictionaryAsItChanges) {
    KeptNames<NAMES> kept = make_kept();
    Dictionary tags{{Variant(FIRE), Variant(int64_t{1})}};
    kept.see(tags);
    expect_agrees(kept, tags, "at first");

    // A value assigned meanwhile is read where it stands, without seeing the dictionary again.
    tags[FIRE] = Variant(int64_t{9});
    EXPECT_EQ(kept.number(0), 9.0);

    tags.set(CRIT_UP, int64_t{2}); // gained an entry
    kept.see(tags);
    expect_agrees(kept, tags, "an entry added");

    tags.erase(Variant(FIRE)); // lost one
    kept.see(tags);
    expect_agrees(kept, tags, "an entry removed");

    // Another dictionary with the same keys is read for itself.
    Dictionary other = tags.duplicate();
    other[CRIT_UP] = Variant(int64_t{5});
    kept.see(other);
    expect_agrees(kept, other, "another dictionary");
    kept.see(tags);
    expect_agrees(kept, tags, "the first again");

    tags.clear(); // emptied
    kept.see(tags);
    expect_agrees(kept, tags, "emptied");
}

} // namespace
} // namespace game
