/*
 * Builds, fills, sells and stores one hero offer card. refresh_offer draws a class and a level
 * from the shop's random streams into character_dict and current_resource, and show_texts turns
 * those into labels and a price; purchase then trades coins and a supply place for the hero, or
 * only the place for a free one. An empty character_dict means there is no offer, and purchase
 * refuses it. The generate_ascended and generate_evolved flags steer the draw, the price and the
 * saved record. load_from_dict brings a card back without drawing anything, and calls show_texts
 * in its restored mode so that the saved price stands.
 */
#include "scenes/objects/purchase_button.h"
#include "resources/keys/stat_keys.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <limits>
#include <map>

#include "engine/core/log.h"
#include "engine/core/string_name.h"
#include "engine/i18n/translation_server.h"
#include "engine/io/path.h"
#include "engine/random/global_rng.h"
#include "engine/render/font.h"
#include "engine/ui/button.h"
#include "engine/ui/color_rect.h"
#include "engine/ui/texture_rect.h"
#include "interfaces/tavern_services_interface.h"
#include "resources/connection_faults.h"
#include "resources/data_catalog.h"
#include "resources/hero_gen.h"
#include "resources/keys/unit_keys.h"
#include "resources/rng.h"
#include "resources/tree_servers.h"
#include "scenes/objects/audio_button.h"
#include "scenes/objects/baked_art.h"
#include "scenes/objects/char_icon.h"
#include "scenes/objects/localized_label.h"
#include "scenes/objects/offer_card_parts.h"
#include "services/audio_manager.h"
#include "services/game_manager.h"

namespace game {

using engine::Array;
using engine::Color;
using engine::Dictionary;
using engine::StringName;
using engine::Variant;
using engine::Vector2;

namespace {

// The index is shared: entry i here, caption i, stat_labels[i], the result of displayed_stats and
// grade i of a hero's scaling array must all mean the same stat. Reordering one of them alone puts
// numbers under the wrong captions.
constexpr std::array<const char*, 6> STAT_ORDER = keys::STAT_KEYS;
constexpr std::array<const char*, 6> STAT_CAPTIONS{"STR", "CON", "DEX", "MAG", "DEF", "MDF"};

// A missing or non-numeric entry counts as 0, so an incomplete hero dictionary still gives stats
// and a price.
double number(const Variant& v) {
    return v.is_num() ? v.as_float() : 0.0;
}

// The text under key where it stands when it is a text, else what stands there written into room.
const std::string& text_in(const Dictionary& d, const StringName& key, std::string& room) {
    const Variant* value = d.getptr(key);
    if (value != nullptr)
        if (const std::string* text = value->get_if<std::string>()) return *text;
    // The caller gets a reference either into d or to room. It holds only until that entry changes
    // or room is written again, so finish with it before reusing the same room.
    room = value != nullptr ? value->as_string() : std::string();
    return room;
}

} // namespace

PurchaseButton::PurchaseButton(engine::TranslationServer& translations, std::string name)
    : OfferCard(translations, std::move(name)) {
    build();
}

PurchaseButton::~PurchaseButton() = default;

const engine::TranslationServer& PurchaseButton::offer_texts() const {
    return texts();
}

void PurchaseButton::build() {
    sheet_sprite = add_board("SheetSprite");
    auto* pin_rect = add_child(std::make_unique<engine::ColorRect>("Pin", Color(1, 0, 0)));
    // Pinned through the card's top edge, clear of the name under it.
    pin_rect->set_position(Vector2(WIDTH / 2.0f - 2.0f, -2.0f));
    pin_rect->set_size(Vector2(4, 4));
    pin_rect->set_mouse_filter(MOUSE_FILTER_IGNORE);
    pin = pin_rect;

    // The card body turns the card between its sides.
    add_body();

    // The name keeps clear of the inspect button in the top corner, with a gap: a long name takes two
    // lines, also in the wide font of ja, ko and zh, and a smaller size where two are not enough.
    name_label =
        OfferCardParts::label(texts(), this, "NameLabel", Vector2(4, HEADER_TOP), Vector2(NAME_WIDTH, 24));
    name_label->set_autowrap_mode(engine::AutowrapMode::WORD_SMART);
    class_label = OfferCardParts::label(texts(), this, "ClassLabel", Vector2(4, 28), Vector2(WIDTH - 8, 10));
    class_label->set_autowrap_mode(engine::AutowrapMode::WORD_SMART);
    level_label = OfferCardParts::label(texts(), this, "LevelLabel", Vector2(4, 38), Vector2(WIDTH - 8, 10));
    // Connected only now that all three header labels exist, because stack_header reads the name,
    // the class and the level label whichever of the two reports a new fit.
    for (LocalizedLabel* label : {name_label, class_label})
        label->text_fitted.connect(this, [this] { stack_header(); });

    preview_box = OfferCardParts::box(this, "PreviewBox", Vector2(0, PREVIEW_TOP), Vector2(WIDTH, 64));
    auto* icon = preview_box->add_child(std::make_unique<CharIcon>("CharIcon"));
    icon->set_position(Vector2(WIDTH / 2.0f - 16.0f, 0));
    icon->set_size(Vector2(32, 32));
    icon->set_mouse_filter(MOUSE_FILTER_IGNORE);
    char_icon = icon;
    auto* type =
        preview_box->add_child(std::make_unique<engine::ColorRect>("CharTypeIndic", Color(1, 1, 1, 0.8f)));
    type->set_position(Vector2(8, 4));
    type->set_size(Vector2(8, 8));
    char_type_indic = type;
    speed_label =
        OfferCardParts::label(texts(), preview_box, "SpeedLabel", Vector2(4, 34), Vector2(WIDTH - 8, 10));
    synergy_label =
        OfferCardParts::label(texts(), preview_box, "SynergyLabel", Vector2(4, 46), Vector2(WIDTH - 8, 10));

    // Takes the same place and size as the preview box, so only one of the two can be readable at
    // a time. The card starts on the preview side, with this box hidden below.
    stats_box = OfferCardParts::box(this, "StatsBox", Vector2(0, PREVIEW_TOP), Vector2(WIDTH, 64));
    for (size_t i = 0; i < stat_labels.size(); ++i) {
        // Two columns; a caption has room for two glyphs of the wide font of ja, ko and zh.
        const float x = 4.0f + static_cast<float>(i % 2) * 42.0f,
                    y = 2.0f + static_cast<float>(i / 2) * 14.0f;
        auto* caption =
            OfferCardParts::label(texts(), stats_box, (std::string(STAT_CAPTIONS[i]) + "Caption").c_str(),
                                  Vector2(x, y), Vector2(STAT_CAPTION_WIDTH, 10));
        // Captions get their key once, here; the value labels beside them are written anew by
        // show_texts for each offer. For i = 3 the caption stands in column 1, row 1, at x 4 + 42
        // = 46 and y 2 + 14 = 16.
        caption->set_key(STAT_CAPTIONS[i]);
        stat_labels[i] =
            OfferCardParts::label(texts(), stats_box, (std::string(STAT_CAPTIONS[i]) + "Label").c_str(),
                                  Vector2(x + STAT_CAPTION_WIDTH, y), Vector2(19, 10));
    }
    stats_box->hide();

    count_badge = OfferCardParts::box(this, "ClassCount", Vector2(WIDTH - 22, PREVIEW_TOP), Vector2(18, 10));
    count_label = OfferCardParts::label(texts(), count_badge, "CountLabel", Vector2(0, 0), Vector2(18, 10));
    count_badge->hide();

    add_price_box();
    purchased_label = OfferCardParts::label(texts(), this, "PurchasedLabel", Vector2(4, HEIGHT - 44),
                                            Vector2(WIDTH - 8, 14));
    purchased_label->set_key("HERO_HIRED");
    purchased_label->hide();
    full_label =
        OfferCardParts::label(texts(), this, "FullLabel", Vector2(4, HEIGHT - 58), Vector2(WIDTH - 8, 12));
    full_label->set_key("PARTY_FULL");
    full_label->hide();
    disable_sprite = add_cover("DisableSprite", 0.45f, HEIGHT - 24, MOUSE_FILTER_IGNORE);
    free_hero_supply_full = add_cover("FreeHeroSupplyFull", 0.6f, HEIGHT, MOUSE_FILTER_IGNORE);

    // Hiring goes through this button to purchase, while a press on the card body only turns the
    // card over.
    hire_button = add_action_button("HireButton", "Hire");
    hire_button->pressed.connect(this, [this] { _on_hire_button_pressed(); });
    // The inspect button is the glossary's door to the class.
    auto* inspect = add_child(std::make_unique<AudioButton>(texts(), "InspectButton"));
    // Room for the "?" at the card's size also in the wide font of ja, ko and zh.
    inspect->set_position(Vector2(INSPECT_LEFT, 3));
    inspect->set_size(Vector2(16, 16));
    inspect->set_focus_mode(FOCUS_NONE);
    inspect->set_text("?");
    inspect->pressed.connect(this, [this] {
        // Without a game state or with no class on offer, the press does nothing. The class is
        // read when the button is pressed, so the glossary opens on the offer then on show.
        if (GameManager* g = gm(); g && current_resource) g->show_glossary(Variant(current_resource));
    });
    inspect_button = inspect;
}

bool PurchaseButton::in_adventure() const {
    const GameManager* g = gm();
    return g != nullptr && g->run().game_mode == GameManager::ADVENTURE;
}

// Decides the card's look once, from free_hero and the two generate flags, so whoever makes a free
// hero card has to set these before it enters the tree. When both generate flags are set, the
// ascended gold wins over the evolved sky blue.
void PurchaseButton::_first_enter_tree() {
    if (GameManager* g = gm()) {
        g->supply_changed.connect(this, [this](int64_t cur, int64_t max) { supply_update(cur, max); });
    }
    if (free_hero) {
        const Color gold(1.0f, 0.84f, 0.0f), sky(0.53f, 0.81f, 0.92f);
        if (generate_ascended)
            purchase_button->set_modulate(gold);
        else if (generate_evolved)
            purchase_button->set_modulate(sky);
        // A free hero has no notice board, pin or price, and its button asks to select instead of
        // hire. refresh_offer skips random_sheet for the same reason.
        sheet_sprite->hide();
        pin->hide();
        price_box->hide();
        hire_button->set_key("Select");
    } else {
        random_sheet();
    }
}

// Reads the card's place in its row from the digits of its node name, joined in order: "Card2"
// gives 2, "A1B2" gives 12. A name without digits gives 0, which the slide timings treat as no
// delay.
int64_t PurchaseButton::card_number() const {
    int64_t n = 0;
    bool any = false;
    for (char c : std::string(get_name())) {
        if (std::isdigit(static_cast<unsigned char>(c))) {
            n = n * 10 + (c - '0');
            any = true;
            // Ends the reading of a long run of digits well before n could overflow.
            if (n > 1000) break;
        }
    }
    return any ? n : 0;
}

void PurchaseButton::random_sheet() {
    // Looks only: the process-wide generator, never a seeded stream.
    engine::RandomNumberGenerator& rng = engine::global_rng();
    static constexpr std::array<std::string_view, 3> BOARDS{"res://assets/tavern/hero_board_1.png",
                                                            "res://assets/tavern/hero_board_2.png",
                                                            "res://assets/tavern/hero_board_3.png"};
    // Both ends of the range can be drawn: 1 to 3 becomes index 0 to 2 here, and 0 to 4 covers the
    // five pin colours below. Adding a board or a pin means widening its range as well.
    const int64_t picture = rng.randi_range(1, 3);
    sheet_sprite->set_texture(baked_texture(textures(), BOARDS[static_cast<size_t>(picture - 1)]));
    tilt(rng.randf_range(-7.0, 7.0));
    static const std::array<Color, 5> PINS{Color(1, 0, 0), Color(0, 0, 1), Color(0, 0.5f, 0),
                                           Color(0.54f, 0.17f, 0.89f), Color(1, 0.65f, 0)};
    pin->set_color(PINS[static_cast<size_t>(rng.randi_range(0, 4))]);
}

// ---- the rules --------------------------------------------------------------------------------

double PurchaseButton::apply_stat_price_soft_cap(double value) {
    return OfferCardParts::soft_cap(value, STAT_PRICE_SOFT_CAP, STAT_PRICE_HARD_CAP, STAT_PRICE_SOFTNESS);
}

// The fraction is cut off, not rounded, when the capped price becomes whole coins.
int64_t PurchaseButton::apply_coin_soft_cap(double value) {
    return static_cast<int64_t>(
        OfferCardParts::soft_cap(value, static_cast<double>(GameManager::PURCHASE_SOFT_CAP),
                                 static_cast<double>(GameManager::PURCHASE_HARD_CAP), COIN_SOFTNESS));
}

// The share by which offer_level pulls a roll towards the party average. It grows with the fourth
// root of the level: 0 at level 0, about 0.33 at 1000, and held at 0.9 from roughly 53000 on, so
// the roll keeps at least a tenth of its weight.
double PurchaseButton::level_blend(double average_level) {
    return std::clamp(std::pow(std::max(0.0, average_level) / 1000.0, 0.25) / 3.0, 0.0, 0.9);
}

// For an average of 30, adventure rolls from 28.5 to 31.5, around the average, while the other
// modes roll from 26 to 28, wholly below it.
void PurchaseButton::level_roll_range(double a, bool adventure, double& low, double& high) {
    if (adventure) {
        low = a - a / 20.0;
        high = a + a / 20.0;
    } else {
        low = a - 2.0 * a / 15.0;
        high = a - a / 15.0;
    }
}

int64_t PurchaseButton::offer_level(double a, double roll) {
    const double t = level_blend(a);
    // With an average of 1000 and a roll of 900, the blend is a third, so the level is 900 + 100 /
    // 3, rounded to 933.
    const double level = std::round(roll + (a - roll) * t);
    if (!std::isfinite(level)) return 1;
    // The upper bound is applied while the level is still a double, because converting a value
    // beyond the int64_t range is undefined. The result is at least 1, which is also the answer
    // for a level that is not finite.
    return std::max<int64_t>(1, static_cast<int64_t>(std::min(level, 1e15)));
}

// 0.1 up to level 1000, then rising evenly to 0.5 at level 5000: a level of 3000 gives 0.3.
double PurchaseButton::ascended_chance(double level) {
    return std::clamp(level / 10000.0, 0.1, 0.5);
}

// 0.1 up to level 100, then rising evenly to 0.25 at level 250: a level of 200 gives 0.2.
double PurchaseButton::synergy_chance(double level) {
    return std::clamp(level / 1000.0, 0.1, 0.25);
}

std::array<double, 6> PurchaseButton::displayed_stats(const Dictionary& hero, bool ascended, bool synergy) {
    std::array<double, 6> out{};
    const Dictionary stats = hero.get(StringName(keys::STATS)).as_dictionary();
    const Array grades = hero.get(StringName(keys::SCALING_ARRAY)).as_array();
    for (size_t i = 0; i < out.size(); ++i) {
        double v = number(stats.get(StringName(STAT_ORDER[i])));
        // A scaling array shorter than six leaves the remaining grades at 0. The index is compared
        // as int64_t, the type the array is indexed with.
        const double grade =
            static_cast<int64_t>(i) < grades.size() ? number(grades[static_cast<int64_t>(i)]) : 0.0;
        // Being ascended takes precedence, and the two bonuses are not added together. Grade 4
        // gives 1.5 times the stat when ascended and 1.2 times with the synergy; grade 0 still
        // gives 1.1 when ascended but nothing with the synergy.
        if (ascended)
            v *= 1.0 + 0.1 * (grade + 1.0);
        else if (synergy)
            v *= 1.0 + 0.05 * grade;
        out[i] = v;
    }
    return out;
}

int64_t PurchaseButton::price_of(const Dictionary& hero, int64_t head_count, bool adventure, bool ascended,
                                 bool synergy) {
    // A larger party pays more, but a small one gets no discount: the factor stays at 1 up to 15
    // heroes in adventure and 18 elsewhere. Thirty heroes in adventure double the price, and an
    // ascended offer brings that to 2 * 1.4 = 2.8.
    double mult = std::max(static_cast<double>(head_count) / (adventure ? 15.0 : 18.0), 1.0);
    if (ascended)
        mult *= 1.4;
    else if (synergy)
        mult *= 1.2;
    double highest = 0.0;
    const Dictionary stats = hero.get(StringName(keys::STATS)).as_dictionary();
    for (const char* key : STAT_ORDER)
        highest = std::max(highest, number(stats.get(StringName(key))));
    // Only the highest of the six raw stats counts, without the bonuses displayed_stats adds. The
    // level adds 12 coins each, so level 10 adds 120, before the factor is applied and the whole
    // is capped.
    const double raw = apply_stat_price_soft_cap(highest) + number(hero.get(StringName(keys::LEVEL))) * 12.0;
    return apply_coin_soft_cap(raw * mult);
}

// The bounds belong to the faster side: 0.3 is "Slow" and 0.8 is "Very Fast". "Average" is the
// single value 0.5, and anything just above it is already "Fast". A missing speed reads as 0 and
// so shows "Very Slow".
const char* PurchaseButton::speed_key(double charge_speed) {
    if (charge_speed < 0.3) return "Very Slow";
    if (charge_speed < 0.5) return "Slow";
    if (charge_speed == 0.5) return "Average";
    if (charge_speed < 0.8) return "Fast";
    return "Very Fast";
}

// ---- offers -----------------------------------------------------------------------------------

void PurchaseButton::register_hero(const std::vector<engine::Ref<CharClass>>& possible_heroes,
                                   bool force_evolved, bool force_ascended) {
    // The new list is taken in every case, but the flags only after the sliding check. Until then
    // they still describe the offer on show, which to_dict saves along with them.
    current_possible_heroes = possible_heroes;
    if (went_away) {
        // Mid-slide the card keeps what it shows; otherwise it rolls out of sight.
        if (sliding_) return;
        generate_evolved = force_evolved;
        generate_ascended = force_ascended;
        refresh_offer();
        return;
    }
    generate_evolved = force_evolved;
    generate_ascended = force_ascended;
    show();
    // The cards of a row slide one after another.
    const int64_t n = card_number();
    // Cards 1 and 2 wait 0.4 and 0.2 seconds and the others start at once; the second value
    // differs by card too, so a change to the row's rhythm has to look at both.
    const double delay = n == 2 ? 0.2 : n == 1 ? 0.4 : 0.0;
    const double settle = n == 2 ? 0.4 : n == 3 ? 0.8 : n == 4 ? 0.6 : 0.0;
    show_next_offer(delay, settle);
}

// The badge of how many of the class the party has (hidden at none).
void PurchaseButton::show_class_count(const engine::Ref<CharClass>& cls) {
    const GameManager* g = gm();
    int64_t count = 0;
    if (TavernBattleInterface* battle = tavern_node != nullptr ? tavern_node->card_battle() : nullptr) {
        // During a battle the battle is asked for the count; otherwise the party is searched for
        // heroes whose class has this name. Without a class the count stays 0 and the badge is
        // hidden.
        count = cls ? battle->get_hero_class_count(cls->char_name) : 0;
    } else if (g != nullptr && cls) {
        for (const Variant& h : g->run().party_array)
            if (h.is_dictionary() &&
                h.as_dictionary().get(StringName(keys::HERO_CLASS)).as_string() == cls->char_name)
                ++count;
    }
    if (count > 0) {
        count_label->set_key("x" + std::to_string(count));
        offer_texts().translate_into(count_tip_, "HERO_COUNT_DESC");
        LocalizedLabel::replace_placeholders_in(count_tip_, text_room_, count, 0, 0, 0);
        count_badge->set_tooltip_text(count_tip_);
        count_badge->show();
    } else {
        count_badge->hide();
    }
}

// The offer's hero type (its best-graded stat) as the indicator's colour and tooltip.
void PurchaseButton::show_hero_type(const CharClass& cls) {
    // Needs character_dict filled first, since the type comes from the new hero's grades together
    // with the class's preferred stat.
    char_type = HeroGen::determine_chara_type(character_dict.get(StringName(keys::SCALING_ARRAY)).as_array(),
                                              cls.growth.preferred_stat);
    static const std::map<std::string, Color> TYPE_COLOURS{{keys::STR, Color(1.0f, 0.27f, 0.0f, 0.8f)},
                                                           {keys::DEX, Color(0.0f, 0.5f, 0.0f, 0.8f)},
                                                           {keys::MAG, Color(0.0f, 1.0f, 1.0f, 0.8f)},
                                                           {keys::DEF, Color(0.48f, 0.41f, 0.93f, 0.8f)}};
    const auto colour = TYPE_COLOURS.find(char_type);
    // A type outside the four in the map gets a neutral grey instead of failing the lookup.
    char_type_indic->set_color(colour != TYPE_COLOURS.end() ? colour->second : Color(0.5f, 0.5f, 0.5f, 0.8f));
    const std::string type_key = char_type == keys::DEF ? "DEFENSE_CHAR_TITLE" : [&] {
        std::string up = char_type;
        for (char& c : up)
            c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        return up;
    }();
    offer_texts().translate_into(type_tip_, type_key);
    type_tip_ += ' ';
    // text_room_ is scratch shared with show_texts and the class count, so its content is appended
    // to the tip right away and not kept.
    offer_texts().translate_into(text_room_, "Hero");
    type_tip_ += text_room_;
    char_type_indic->set_tooltip_text(type_tip_);
}

// Draws a new offer in a fixed order: class, level roll, the special chances, then an ascended
// pair. The draws come from shared streams, so adding, removing or reordering one changes all that
// follow on that stream.
void PurchaseButton::refresh_offer() {
    GameManager* g = gm();
    if (!free_hero) random_sheet();
    set_stats_side(false);
    hired = false;
    // A card that is away stays unhirable while it gets its new offer; come_in enables the button
    // again when there is room.
    hire_button->set_disabled(went_away);
    purchased_label->hide();
    price_box->hide();
    if (g != nullptr && g->check_resource("supply_current", 1))
        hide_full();
    else
        show_full();
    // With nothing to choose from, the last offer is wiped, and the empty character_dict is what
    // makes purchase refuse. It also keeps draw_class from drawing out of an empty list.
    if (current_possible_heroes.empty()) {
        hero_prio_names.clear();
        character_dict = Dictionary();
        current_resource = engine::Ref<CharClass>();
        return;
    }
    RNG* streams = shop_rng();
    if (streams == nullptr) return;
    RNG& rng = *streams;
    const auto draw_class = [&](const std::vector<engine::Ref<CharClass>>& from) {
        return from[static_cast<size_t>(
            rng.randi_range(RNG::SHOP, 0, static_cast<int64_t>(from.size()) - 1))];
    };
    engine::Ref<CharClass> cls = draw_class(current_possible_heroes);
    // The party average has a floor, which also stands in for it when there is no game state.
    const double a =
        std::max(g != nullptr ? g->get_party_average_level() : MIN_AVERAGE_LEVEL, MIN_AVERAGE_LEVEL);

    show_class_count(cls);

    double low = 0.0, high = 0.0;
    level_roll_range(a, in_adventure(), low, high);
    // The level comes from the STATS stream while the class and the special chances use SHOP, so
    // this roll does not shift those draws.
    const double roll = rng.randf_range(RNG::STATS, low, high);
    double level = static_cast<double>(offer_level(a, roll));

    // Special offers are rolled only if the caller forced neither kind, and not for free heroes or
    // in evil mode.
    if (level > SPECIAL_LEVEL && !generate_evolved && !generate_ascended && !free_hero && g != nullptr &&
        !g->run().evil_mode) {
        if (level > ASCENDED_LEVEL && !g->run().active_map_mods.has(StringName("no_ascensions")) &&
            rng.randf(RNG::SHOP) < ascended_chance(level))
            generate_ascended = true;
        // The synergy gets its chance only if the ascension missed, and only for a class whose
        // synergy the player already knows, so one roll never sets both flags.
        if (!generate_ascended && cls && g->progress().known_synergies.has(Variant(cls->char_name)) &&
            rng.randf(RNG::SHOP) < synergy_chance(level))
            generate_evolved = true;
    }

    if (generate_ascended) {
        // An ascended hero gets the party average itself as its level, and the blended roll above
        // is dropped.
        level = a;
        std::vector<engine::Ref<CharClass>> rest = current_possible_heroes;
        engine::Ref<CharClass> first = draw_class(rest);
        // Removes one entry only, so a class listed twice can still be paired with itself. The
        // search cannot miss, because first was drawn from this very list.
        rest.erase(std::find(rest.begin(), rest.end(), first));
        engine::Ref<CharClass> second = first;
        // A peasant drawn first is paired with itself. Any other first class needs a partner that
        // is not a peasant.
        if (!first || first->char_name != PEASANT) {
            second = engine::Ref<CharClass>();
            // A list of peasants alone leaves nothing else to draw: the pair is then made with itself.
            const bool any_other = std::any_of(rest.begin(), rest.end(), [](const engine::Ref<CharClass>& c) {
                return c && c->char_name != PEASANT;
            });
            if (!any_other) second = first;
            // Draws again until the pick is no peasant. This ends because any_other has shown that
            // such a class is in the list, and it also means rest is not empty here.
            while (!second) {
                engine::Ref<CharClass> pick = draw_class(rest);
                if (pick && pick->char_name != PEASANT) second = pick;
            }
        }
        const HeroGen::Sources* sources = g != nullptr ? &g->heroes().sources() : nullptr;
        engine::Ref<CharClass> ascended = sources != nullptr && sources->build_ascended_charclass
                                              ? sources->build_ascended_charclass(first, second)
                                              : engine::Ref<CharClass>();
        if (ascended)
            cls = ascended;
        else
            generate_ascended = false;
    }

    if (g == nullptr) ConnectionFaults::missing("game state", "hero card");
    // The offer this one replaces leaves its storage to it.
    if (cls && g != nullptr)
        g->heroes().create_hero_into(character_dict, level, false, cls);
    else
        character_dict = Dictionary();
    current_resource = cls;
    // A null cls has left character_dict empty and ends here, so the code below can dereference
    // cls without a test of its own.
    if (character_dict.is_empty()) {
        hero_prio_names.clear();
        return;
    }
    show_hero_type(*cls);

    // Written over the last offer's names, in their room.
    hero_prio_names.resize(1);
    hero_prio_names.front() = cls->char_name;
    if (generate_ascended) {
        character_dict.set(StringName(keys::IS_ASCENDED), true);
        // An ascended offer lists the classes it was made from in place of its single class name.
        hero_prio_names = cls->saved.ascended_from;
    } else if (generate_evolved) {
        character_dict.set(StringName(keys::HAS_EVOLVED), true);
    }
    show_texts(false);
}

std::string PurchaseButton::card_name(const engine::TranslationServer& texts, const std::string& full_name) {
    return RNG::name_without_titles(texts, full_name);
}

void PurchaseButton::show_texts(bool restored) {
    const bool evolved = character_dict.get(StringName(keys::HAS_EVOLVED), false).as_bool();
    const bool ascended = character_dict.get(StringName(keys::IS_ASCENDED), false).as_bool();
    // full_name may refer to text_room_, so both of its uses come before anything below writes to
    // text_room_ again.
    const std::string& full_name = text_in(character_dict, StringName(keys::HERO_NAME), text_room_);
    // The name is shortened with the texts it was made with: the game state's hero generator's.
    const GameManager* g = gm();
    if (g == nullptr) ConnectionFaults::missing("game state", "a shop card's hero name");
    const engine::TranslationServer* texts = g != nullptr ? g->heroes().texts() : nullptr;
    name_label->set_name(texts != nullptr ? card_name(*texts, full_name) : full_name);
    if (purchase_button != nullptr) purchase_button->set_tooltip_text(full_name);
    if (current_resource) {
        // An evolved hero without a synergy picture falls back to the picture of its base class.
        const std::string& tex = evolved && !current_resource->art.syn_texture.empty()
                                     ? current_resource->art.syn_texture
                                     : current_resource->art.char_texture;
        engine::path::join_into(icon_path_, engine::path::RES_PREFIX, tex);
        char_icon->set_texture(baked_texture(textures(), icon_path_));
        // Cut at once: the whole strip never shows over the card for a frame.
        char_icon->cut();
        // The class's own name: an ascended class is known by its pair key, and named by its parts.
        OfferCardParts::show_key(*class_label,
                                 evolved ? current_resource->synergy_name : current_resource->char_name);
    } else if (restored) {
        // An ascended offer whose class could not be built again: its two parts name it.
        class_label->set_key(
            offer_texts().translate(
                character_dict.get(StringName(keys::ASCENDED_CLASS1), std::string()).as_string()) +
            " / " +
            offer_texts().translate(
                character_dict.get(StringName(keys::ASCENDED_CLASS2), std::string()).as_string()));
    }
    // A restored card shows the level as a plain whole number, a fresh one in the player's number
    // style.
    const double level = number(character_dict.get(StringName(keys::LEVEL)));
    offer_texts().translate_into(level_label->prefix, "LEVEL_SHORT");
    level_label->prefix += ' ';
    level_label->set_key(restored ? std::to_string(static_cast<int64_t>(level))
                                  : DataCatalog::num_to_string(level, GameManager::number_style_of(gm()), 2));
    const std::array<double, 6> shown = displayed_stats(character_dict, ascended, evolved);
    for (size_t i = 0; i < stat_labels.size(); ++i)
        stat_labels[i]->set_key(DataCatalog::num_to_string(shown[i], GameManager::number_style_of(gm())));
    OfferCardParts::show_key(*speed_label,
                             speed_key(number(character_dict.get(StringName(keys::CHARGE_SPEED)))));
    // The base class as it stands when it is a text (a copy of it otherwise).
    const Variant* base = character_dict.getptr(StringName(keys::BASE_CLASS));
    const bool known_base =
        g != nullptr &&
        (base != nullptr && base->is_string()
             ? g->progress().known_synergies.has(*base)
             : g->progress().known_synergies.has(
                   Variant(character_dict.get(StringName(keys::BASE_CLASS), std::string()).as_string())));
    if (known_base) {
        OfferCardParts::show_key(*synergy_label,
                                 text_in(character_dict, StringName(keys::SYNERGY_CLASS), text_room_));
        synergy_label->add_theme_color_override("font_color", Color(1.0f, 0.84f, 0.0f));
    } else {
        OfferCardParts::show_key(*synergy_label, "???");
        synergy_label->add_theme_color_override("font_color", Color(0.66f, 0.66f, 0.66f));
    }
    // A restored card keeps the price it was saved with. Working it out again would use the
    // party's present size and could change what the player was asked to pay.
    if (!restored) {
        price = price_of(character_dict, g != nullptr ? g->get_party_hero_count() : 0, in_adventure(),
                         generate_ascended, generate_evolved);
    }
    price_label->set_key(
        DataCatalog::num_to_string(static_cast<double>(price), GameManager::number_style_of(gm()), 2));
    if (!free_hero) price_box->show();
}

namespace {

void place(LocalizedLabel& label, float top, Vector2 size) {
    // A label already there at that size is left as it is: moving or sizing a label measures its text.
    if (label.get_position().y == top && label.get_size() == size && label.get_custom_minimum_size() == size)
        return;
    label.set_position(Vector2(label.get_position().x, top));
    label.set_custom_minimum_size(size);
    label.set_size(size);
}

// The size of a label's text at its own size broken into lines of width, between words only (a
// word wider than the line runs past it); (0, 0) without a font.
Vector2 whole_word_size(const LocalizedLabel& label, const std::string& text, float width) {
    const engine::Ref<engine::Font> font = label.get_font();
    if (!font) return Vector2();
    return font->get_multiline_string_size(text, static_cast<int>(label.get_base_font_size()), width,
                                           engine::AutowrapMode::WORD, label.get_line_spacing());
}

} // namespace

void PurchaseButton::stack_header() {
    // Moving or sizing a label can make it report a new fit, which leads back here; stacking_
    // turns that inner call away. Both exits have to clear it, or the header would never be laid
    // out again.
    if (stacking_ || !name_label->is_label_ready() || !class_label->is_label_ready() ||
        !level_label->is_label_ready())
        return;
    stacking_ = true;
    const float wide = WIDTH - 8.0f, line = level_label->get_size().y;
    const std::string& class_text = class_label->get_text();
    // Measured from sample text, so that the heights follow the font and line spacing now in use.
    const float one_line = whole_word_size(*class_label, "A", wide).y;
    const float two_lines = whole_word_size(*class_label, "A\nA", wide).y;
    const auto fits = [&](const Vector2& size, float width, float most) {
        // Half a pixel of slack keeps rounding in the measured sizes from pushing a fitting text
        // into the next layout.
        return size.x <= width + 0.5f && size.y <= most + 0.5f;
    };
    // Without a font all measured sizes are zero, so this plain layout is the one used.
    if (fits(whole_word_size(*class_label, class_text, wide), wide, one_line)) {
        // The class on one line: the name has two lines' room beside the inspect button.
        place(*name_label, HEADER_TOP, Vector2(NAME_WIDTH, 24));
        place(*class_label, 28, Vector2(wide, line));
        place(*level_label, 38, Vector2(wide, line));
        stacking_ = false;
        return;
    }
    // The class on two lines: right under a one-line name beside the inspect button where its words
    // break there, else under the inspect button, the name keeping to what room is left above.
    const Vector2 name_size = whole_word_size(*name_label, name_label->get_text(), NAME_WIDTH);
    // Held between one and two lines: an empty name still keeps a line, and a name that would need
    // three gets only two.
    const float name_height = std::clamp(name_size.y, one_line, two_lines);
    // Beside the inspect button the class may come a pixel closer to it than the name.
    const float beside_width = INSPECT_LEFT - 5.0f;
    const Vector2 beside = whole_word_size(*class_label, class_text, beside_width);
    const float beside_top = HEADER_TOP + name_height;
    // Three things must hold: the class starts above the inspect button's lower edge, its words
    // fit the narrower width on two lines, and the level line after it still ends above the
    // preview.
    if (beside_top < INSPECT_BOTTOM && fits(beside, beside_width, two_lines) &&
        beside_top + beside.y + line <= PREVIEW_TOP) {
        place(*name_label, HEADER_TOP, Vector2(NAME_WIDTH, name_height));
        place(*class_label, beside_top, Vector2(beside_width, beside.y));
        place(*level_label, beside_top + beside.y, Vector2(wide, line));
    } else {
        const float class_top = INSPECT_BOTTOM + HEADER_GAP;
        // The class gives up height when space is short, so that the level line below it ends at
        // PREVIEW_TOP at the latest.
        const float class_height = std::min(two_lines, PREVIEW_TOP - line - class_top);
        place(*name_label, HEADER_TOP, Vector2(NAME_WIDTH, class_top - HEADER_TOP));
        place(*class_label, class_top, Vector2(wide, class_height));
        place(*level_label, class_top + class_height, Vector2(wide, line));
    }
    stacking_ = false;
}

// ---- full supply ------------------------------------------------------------------------------

void PurchaseButton::supply_update(int64_t current, int64_t max) {
    // A hired card ignores supply changes, since either branch would bring back its price and hide
    // the note that it was sold.
    if (!hired && current < max)
        hide_full();
    else if (!hired)
        show_full();
}

void PurchaseButton::show_full() {
    purchase_button->set_disabled(true);
    inspect_button->set_disabled(true);
    // A free hero card has only its own cover to show. Returning here keeps the price box, which
    // such a card never uses, hidden.
    if (free_hero) {
        free_hero_supply_full->show();
        return;
    }
    price_box->show();
    purchased_label->hide();
    full_label->show();
    disable_sprite->show();
}

// Undoes show_full, and as there, a free card stops before the price box. It also hides the sold
// note and enables the card body, so it suits only cards that are not hired.
void PurchaseButton::hide_full() {
    purchase_button->set_disabled(false);
    inspect_button->set_disabled(false);
    char_icon->show();
    if (free_hero) {
        free_hero_supply_full->hide();
        return;
    }
    price_box->show();
    purchased_label->hide();
    full_label->hide();
    disable_sprite->hide();
}

// ---- buying -----------------------------------------------------------------------------------

bool PurchaseButton::can_purchase() const {
    const GameManager* g = gm();
    return g != nullptr && !went_away && g->check_resource("coins", price) &&
           g->check_resource("supply_current", 1);
}

bool PurchaseButton::place_in_battle() {
    TavernBattleInterface* battle = tavern_node != nullptr ? tavern_node->card_battle() : nullptr;
    // Without a battle there is nothing to place, which counts as success, so a sale outside
    // battle goes ahead.
    return battle == nullptr || battle->place_hero(character_dict);
}

void PurchaseButton::purchase() {
    GameManager* g = gm();
    // The hired test makes a second press harmless: nothing is paid or added twice.
    if (g == nullptr || hired || character_dict.is_empty()) return;
    if (free_hero) {
        // A free hero still needs a place in the party, and a card set aside is not taken.
        if (hire_button->is_disabled() || !g->spend_resource("supply_current", 1)) return;
        hired = true;
        // The party gets a deep copy, because the next refresh_offer writes its hero into this
        // same character_dict.
        g->run().party_array.push_back(Variant(character_dict.duplicate(true)));
        set_stats_side(false);
        purchase_button->set_disabled(true);
        hire_button->set_disabled(true);
        inspect_button->set_flat(true);
        inspect_button->set_key("Joined!");
        hero_picked.emit();
        return;
    }
    // Supply is only checked here and the coins are spent last, so a refusal for any of the three
    // reasons costs nothing.
    if (went_away || !g->check_resource("supply_current", 1) || !g->spend_resource("coins", price)) return;
    g->spend_resource("supply_current", 1);
    // A hero that finds no place in the battle is not sold: the coins and the place come back.
    if (!place_in_battle()) {
        g->set_coin_balance(Variant(g->resources().coins + price), true);
        // Spending minus one hands the place back. After this the card is as it was before the
        // press, with hired still false, and can be tried again.
        g->spend_resource("supply_current", -1);
        return;
    }
    hired = true;
    // Only paid heroes are recorded as sales; the free branch has returned above. The same goes
    // for the ascension count at the end.
    record_sale(*g, "heroes_recruited");
    set_stats_side(false);
    purchase_button->set_disabled(true);
    hire_button->set_disabled(true);
    price_box->hide();
    purchased_label->show();
    disable_sprite->show();
    if (tavern_node != nullptr) tavern_node->bought_hero(character_dict, char_row);
    if (character_dict.get(StringName(keys::IS_ASCENDED), false).as_bool()) ++g->run().spawned_ascensions[1];
}

void PurchaseButton::_on_hire_button_pressed() {
    purchase();
}

void PurchaseButton::_on_purchase_button_pressed() {
    set_stats_side(!showing_stats);
}

// For a free hero this is what sets the card aside, since purchase reads the disabled state of
// hire_button.
void PurchaseButton::set_disabled() {
    purchase_button->set_disabled(true);
    hire_button->set_disabled(true);
}

// ---- leaving and coming back ------------------------------------------------------------------

void PurchaseButton::go_away() {
    // Hiring is turned off before the slide begins, so the hero cannot be hired from a card on its
    // way out.
    hire_button->set_disabled(true);
    slide_out();
}

void PurchaseButton::come_in() {
    went_away = false;
    stop_sliding();
    const GameManager* g = gm();
    const bool room = g != nullptr && g->check_resource("supply_current", 1);
    // The buttons come back only for a card that is unsold and has room in the party; otherwise
    // they stay as they were.
    if (!hired && room) {
        purchase_button->set_disabled(false);
        hire_button->set_disabled(false);
    }
    // The card is shown while still faded, and slide_in_after lifts the fade. Card 4 waits 0.6
    // seconds, card 2 waits 0.2, the rest none.
    set_faded(true);
    show();
    const int64_t n = card_number();
    start_task(slide_in_after(n == 4 ? 0.6 : n == 2 ? 0.2 : 0.0));
}

engine::Task PurchaseButton::slide_in_after(double delay) {
    // The token is noted before the wait. If slide_token_ has changed by the time the wait is
    // over, another slide has taken over the card and this one ends without touching the fade.
    const int64_t token = slide_token_;
    if (delay > 0.0) co_await engine::wait_seconds(delay);
    if (token != slide_token_) co_return;
    set_faded(false);
}

// ---- save record ------------------------------------------------------------------------------

engine::Ref<CharClass> PurchaseButton::rebuilt_ascended_class() const {
    const GameManager* g = gm();
    const std::string first =
        character_dict.get(StringName(keys::ASCENDED_CLASS1), std::string()).as_string();
    const std::string second =
        character_dict.get(StringName(keys::ASCENDED_CLASS2), std::string()).as_string();
    engine::Ref<CharClass> built;
    // Both functions are tested because either may be unset, and calling an empty std::function
    // throws. The pair is built only if both parts are found; otherwise the error is logged and
    // the result is null, and show_texts then names the card by its two parts.
    if (g != nullptr && g->heroes().sources().get_char_resource &&
        g->heroes().sources().build_ascended_charclass) {
        const HeroGen::Sources& src = g->heroes().sources();
        const engine::Ref<CharClass> a = src.get_char_resource(first), b = src.get_char_resource(second);
        if (a && b) built = src.build_ascended_charclass(a, b);
    }
    if (!built) engine::push_error("PurchaseButton: no ascended class of " + first + " and " + second);
    return built;
}

// The hero is copied deeply, so later changes to the card do not reach the record. The class goes
// in by name only, and load_from_dict has to find or rebuild it.
Dictionary PurchaseButton::to_dict() const {
    Dictionary d;
    d.set("character_dict", character_dict.duplicate(true));
    d.set("price", price);
    d.set("showing_stats", showing_stats);
    d.set("char_row", char_row);
    d.set("hired", hired);
    d.set("went_away", went_away);
    d.set("generate_evolved", generate_evolved);
    d.set("generate_ascended", generate_ascended);
    d.set("current_resource_name", current_resource ? current_resource->char_name : std::string());
    d.set("free_hero", free_hero);
    return d;
}

void PurchaseButton::load_from_dict(const Dictionary& data,
                                    const std::vector<engine::Ref<CharClass>>& possible_heroes) {
    current_possible_heroes = possible_heroes;
    const auto flag = [&](const char* key) { return saved_flag(data, key); };
    // Accepts a whole number stored as a float and drops its fraction, so 12.0 reads as 12. A
    // missing value, another type, a NaN or an infinity gives the fallback.
    const auto whole = [&](const char* key, int64_t fallback) {
        const Variant v = data.get(key);
        if (v.is_int()) return v.as_int();
        if (v.is_float() && std::isfinite(v.as_float())) return static_cast<int64_t>(v.as_float());
        return fallback;
    };
    const Variant saved_hero = data.get("character_dict");
    character_dict = saved_hero.is_dictionary() ? saved_hero.as_dictionary().duplicate(true) : Dictionary();
    // A damaged record can neither make the price negative nor lift it above the cap; without a
    // price it is 1.
    price = std::clamp<int64_t>(whole("price", 1), 0, GameManager::PURCHASE_HARD_CAP);
    showing_stats = flag("showing_stats");
    char_row = whole("char_row", -1);
    hired = flag("hired");
    went_away = flag("went_away");
    generate_evolved = flag("generate_evolved");
    generate_ascended = flag("generate_ascended");
    free_hero = flag("free_hero");
    const Variant name = data.get("current_resource_name");
    const std::string resource_name = name.is_string() ? name.as_string() : std::string();
    current_resource = engine::Ref<CharClass>();
    // An empty saved name matches nothing, so the card keeps no class rather than a chance one.
    for (const engine::Ref<CharClass>& c : possible_heroes)
        if (c && !resource_name.empty() && c->char_name == resource_name) {
            current_resource = c;
            break;
        }
    // An ascended class is built from two others and is normally not among the possible heroes, so
    // it is made again from the parts named in the hero's dictionary.
    if (!current_resource && character_dict.get(StringName(keys::IS_ASCENDED), false).as_bool())
        current_resource = rebuilt_ascended_class();
    set_stats_side(false);
    stop_sliding();
    set_faded(false);
    set_visible(!went_away);
    // A hired card gets its sold look directly, as hide_full and show_full would both put the
    // price back. For the rest, free_hero must already be loaded, because both of them branch on
    // it.
    if (hired) {
        purchase_button->set_disabled(true);
        hire_button->set_disabled(true);
        price_box->hide();
        purchased_label->show();
        disable_sprite->show();
    } else {
        const GameManager* g = gm();
        hire_button->set_disabled(went_away);
        if (g != nullptr && g->check_resource("supply_current", 1))
            hide_full();
        else
            show_full();
    }
    if (character_dict.is_empty()) return;
    show_texts(true);
    // show_texts shows the price box of every card that is not free, so a sold one has to hide it
    // again afterwards.
    if (hired) price_box->hide();
}

} // namespace game
