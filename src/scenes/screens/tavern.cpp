/*
 * Runs the tavern shop: it builds a board of hero and item cards, fills the cards from weighted
 * random draws, sells refreshes, and saves and restores the whole offer. The constructor makes the
 * nodes and loads the item lists. The first entry into the tree then loads pictures, connects
 * signals, builds the hero list and, outside an adventure, asks refresh for a restored or new
 * offer. A restock is a coroutine that spreads its work over frames and pauses, and a shared token
 * stops an older one as soon as a newer restock or a restore begins. The current layout name
 * decides which five of the seven cards are shown, so drawing, placing and restoring all read it.
 * Two modes run through the code: outside an adventure a countdown and coins drive restocks, while
 * in an adventure the clock stands still and a count of free refreshes is used up.
 */
#include "scenes/screens/tavern.h"

#include "engine/i18n/translation_server.h"
#include "resources/hero_unlock_table.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <utility>

#include "engine/core/log.h"
#include "engine/core/string_name.h"
#include "engine/scene/scene_tree.h"
#include "engine/scene/timer.h"
#include "engine/ui/color_rect.h"
#include "engine/ui/panel.h"
#include "engine/ui/style_box_flat.h"
#include "engine/ui/texture_rect.h"
#include "engine/ui/theme.h"
#include "interfaces/item_manager_interface.h"
#include "interfaces/scene_groups.h"
#include "resources/hero_gen.h"
#include "resources/item_catalog.h"
#include "resources/keys/stat_keys.h"
#include "resources/record_loader.h"
#include "resources/rng.h"
#include "resources/tree_servers.h"
#include "scenes/managers/character_manager.h"
#include "scenes/objects/audio_button.h"
#include "scenes/objects/baked_art.h"
#include "scenes/objects/item_purchase_button.h"
#include "scenes/objects/localized_label.h"
#include "scenes/objects/offer_card_parts.h"
#include "scenes/objects/purchase_button.h"
#include "scenes/screens/battle_scene.h"
#include "services/game_manager.h"

namespace game {

using engine::Array;
using engine::Color;
using engine::Dictionary;
using engine::StringName;
using engine::Variant;
using engine::Vector2;

namespace {

// The battle's top bar (15 pixels) stays over the open tavern, so the header row starts below it.
constexpr float HEADER_TOP = 18.0f;
// The shown cards stand in one row at x = 10 + 93 * slot. A layout shows five cards, so the slots
// run from 0 to 4 and the last card starts at 382 on the 480 pixel board.
constexpr float CARD_TOP = 44.0f;
constexpr float CARD_LEFT = 10.0f;
constexpr float CARD_STEP = 93.0f;

// Reads a whole number out of saved data. A float is cut toward zero, so 7.9 gives 7, while text,
// a missing value, NaN, infinity or a float of 1e15 and beyond gives the fallback. An integer
// passes through unchecked, so callers clamp the result themselves.
int64_t whole(const Variant& v, int64_t fallback) {
    if (v.is_int()) return v.as_int();
    if (v.is_float() && std::isfinite(v.as_float()) && std::fabs(v.as_float()) < 1e15)
        return static_cast<int64_t>(v.as_float());
    return fallback;
}

// A real boolean is required: a saved 1 or "true" counts as unreadable and gives the fallback.
bool flag(const Dictionary& d, const char* key, bool fallback) {
    const Variant v = d.get(key);
    return v.is_bool() ? v.as_bool() : fallback;
}

} // namespace

// The battle director as the hero cards see it.
class Tavern::DirectorHire : public TavernBattleInterface {
public:
    // Held weakly because the battle can end while the tavern lives on. Tavern::card_battle points
    // it at the current director each time it hands this object out, and the methods below treat a
    // director that is gone as no battle.
    engine::WeakRef<CharacterManager> director;

    // Success is judged by whether the director's hero list grew across the spawn call, so a spawn
    // that adds nobody is reported as false.
    bool place_hero(const Dictionary& hero) override {
        CharacterManager* d = director.get();
        if (d == nullptr) return false;
        const size_t before = d->heroes().size();
        d->spawn_hero_from_dict(hero, true);
        return d->heroes().size() > before;
    }
    // Counts zero when the director is gone, the same answer as for a class nobody has placed.
    int64_t get_hero_class_count(std::string_view class_name) const override {
        const CharacterManager* d = director.get();
        return d != nullptr ? d->get_hero_class_count(class_name) : 0;
    }
};

// What the tavern slides when it was made without its roster (an error, logged): a panel that is in or
// out and says so at once.
class Tavern::NullRoster : public engine::Control, public TavernRosterInterface {
public:
    // Ignores the mouse, so this invisible panel does not take clicks meant for the board.
    NullRoster() : engine::Control("RosterNode") { set_mouse_filter(MOUSE_FILTER_IGNORE); }
    const char* get_class_name() const override { return "TavernRosterStandIn"; }
    void slide_in(bool) override {
        // The state changes before the signal goes out, so a listener that asks is_in already gets
        // the new answer. The signal is emitted inside the call, which means callers must finish
        // their preparation before they start a slide.
        in_ = true;
        done_moving.emit();
    }
    void slide_out(bool) override {
        in_ = false;
        done_moving.emit();
    }
    bool is_in() const override { return in_; }

private:
    bool in_ = false;
};

// The records must be in place before build runs, since build loads the item lists and the
// fallback items from them. Work that needs the scene tree, such as pictures, waits for
// _enter_tree.
Tavern::Tavern(std::shared_ptr<RecordLoader> records, engine::TranslationServer& translations)
    : engine::Control("Tavern"), records_(std::move(records)) {
    add_to_group(StringName(GROUP));
    own_adventure_ = std::make_unique<TavernAdventureState>();
    director_hire_ = std::make_unique<DirectorHire>();
    build(translations);
}

// Defined here, where DirectorHire is a complete type, so that the member that owns one can be
// destroyed.
Tavern::~Tavern() = default;

void Tavern::register_scene(engine::SceneRegistry& registry, std::shared_ptr<RecordLoader> records,
                            engine::TranslationServer& translations) {
    // The factory shares ownership of the records but keeps a plain reference to the translations,
    // so the translation server has to outlive the registry's use of this entry.
    registry.register_scene(PATH, [records, &translations] { return create(records, translations); });
}

std::unique_ptr<Tavern> Tavern::create(std::shared_ptr<RecordLoader> records,
                                       engine::TranslationServer& translations) {
    return std::make_unique<Tavern>(std::move(records), translations);
}

// Can come back null, so callers test the result and go on with empty lists.
RecordLoader* Tavern::records() const {
    return RecordLoader::required(records_.get(), "the tavern");
}

engine::Ref<engine::Theme> Tavern::board_theme() {
    engine::Ref<engine::Theme> theme = engine::make_ref<engine::Theme>();
    theme->set_default_font_size(8);
    // Ink on the notes; the board's own captions are light on the wood.
    theme->set_color("font_color", "Label", Color(0.10f, 0.08f, 0.13f));
    return theme;
}

// Lays out the board at fixed pixel positions and fills the card arrays. Later code uses those
// cards, labels and timers without null checks, so every one of them has to be made here.
void Tavern::build(engine::TranslationServer& texts) {
    set_size(Vector2(480, 270));
    set_theme(board_theme());
    const Color light(0.94f, 0.93f, 0.88f);

    auto* backdrop = add_child(std::make_unique<engine::TextureRect>("Backdrop"));
    backdrop->set_size(Vector2(480, 270));
    // The backdrop covers the whole board and stops the mouse, so a click between the cards does
    // not fall through to whatever lies behind the tavern.
    backdrop->set_mouse_filter(MOUSE_FILTER_STOP);
    auto* title =
        OfferCardParts::label(texts, this, "TitleLabel", Vector2(12, HEADER_TOP + 4), Vector2(120, 14));
    title->set_key("TAVERN_TITLE");
    title->add_theme_color_override("font_color", light);
    timer_label =
        OfferCardParts::label(texts, this, "TimerLabel", Vector2(136, HEADER_TOP + 4), Vector2(110, 14));
    timer_label->add_theme_color_override("font_color", light);

    auto* holder = add_child(std::make_unique<engine::Control>("RefreshHolder"));
    holder->set_position(Vector2(250, HEADER_TOP));
    holder->set_size(Vector2(150, 24));
    holder->set_mouse_filter(MOUSE_FILTER_IGNORE);
    refresh_holder = holder;
    auto* refresh = holder->add_child(std::make_unique<AudioButton>(texts, "RefreshButton"));
    refresh->set_size(Vector2(64, 20));
    refresh->set_focus_mode(FOCUS_NONE);
    refresh->set_key("Refresh");
    refresh->pressed.connect(this, [this] { _on_refresh_button_pressed(); });
    refresh_button = refresh;
    // price_box also fills in refresh_cost_label through its last argument, which is why the label
    // can be styled a few lines further down.
    engine::Control* cost_box =
        OfferCardParts::price_box(texts, holder, Vector2(68, 3), 80, refresh_cost_label);
    cost_box->set_name("RefreshCostGolder");
    refresh_cost_golder = cost_box;
    refresh_cost_label->add_theme_color_override("font_color", Color(1.0f, 0.84f, 0.3f));
    // Shares its place with the price box: one shows the coin price, the other the number of free
    // refreshes. It stays hidden until show_free_refreshes is called.
    refresh_available_label =
        OfferCardParts::label(texts, holder, "RefreshAvailableLabel", Vector2(68, 2), Vector2(80, 16));
    refresh_available_label->add_theme_color_override("font_color", light);
    refresh_available_label->hide();

    auto* roster = add_child(std::make_unique<AudioButton>(texts, "RosterButton"));
    roster->set_position(Vector2(404, HEADER_TOP));
    roster->set_size(Vector2(66, 20));
    roster->set_focus_mode(FOCUS_NONE);
    roster->set_key("Roster");
    roster->pressed.connect(this, [this] { _on_roster_button_pressed(); });
    roster_button = roster;

    for (int64_t i = 0; i < HERO_CARDS; ++i) {
        // Node names count from 1 while the arrays count from 0, so PurchaseButton4 is buttons[3].
        // The layout functions use the numbers that start at 1.
        auto* card =
            add_child(std::make_unique<PurchaseButton>(texts, "PurchaseButton" + std::to_string(i + 1)));
        // A plain back pointer is enough, since the card is a child of the tavern.
        card->tavern_node = this;
        buttons[static_cast<size_t>(i)] = card;
    }
    RecordLoader* loader = records();
    // Loaded once and given to all item cards, so the cards share the same records. Without a
    // loader the list is empty.
    const std::vector<engine::Ref<ItemResource>> fallback =
        loader != nullptr ? ItemCatalog::load(*loader, ItemCatalog::fallback_items())
                          : std::vector<engine::Ref<ItemResource>>();
    for (int64_t i = 0; i < ITEM_CARDS; ++i) {
        auto* card = add_child(
            std::make_unique<ItemPurchaseButton>(texts, "ItemPurchaseButton" + std::to_string(i + 1)));
        card->tavern_node = this;
        card->fallback_items = fallback;
        item_buttons[static_cast<size_t>(i)] = card;
    }

    auto* restock = add_child(std::make_unique<engine::Timer>("RestockTimer"));
    // One tick stands for one second of the countdown. new_game_speed shortens the period, so at
    // speed 2 the tick comes every 0.5 seconds while the countdown still drops by one.
    restock->set_wait_time(1.0);
    restock->set_autostart(true);
    restock->timeout.connect(this, [this] { _on_restock_timer_timeout(); });
    restock_timer = restock;
    auto* auto_buy = add_child(std::make_unique<engine::Timer>("AutoPurchaseTimer"));
    auto_buy->set_wait_time(AUTO_PURCHASE_SECONDS);
    auto_buy->set_autostart(true);
    auto_buy->timeout.connect(this, [this] { _on_auto_purchase_timer_timeout(); });
    auto_purchase_timer = auto_buy;
    load_lists();
}

// Fills the four pools that restocks draw from. Purchases and bans later remove entries from them,
// so calling this again brings those entries back. Without a loader the pools are left as they
// are.
void Tavern::load_lists() {
    RecordLoader* loader = records();
    if (loader == nullptr) return;
    item_list = ItemCatalog::load(*loader, ItemCatalog::tavern_consumables());
    endless_item_list = ItemCatalog::load(*loader, ItemCatalog::endless_items(*loader));
    elemental_item_list = ItemCatalog::load(*loader, ItemCatalog::elemental_items());
    idol_item_list = ItemCatalog::load(*loader, ItemCatalog::idol_items());
    // Emptied so that the next evil_classes call reads the classes again.
    evil_list.clear();
}

// Builds the list on first use and then returns the stored one. The result keeps the order of
// EVIL_LIST, and a search that finds nothing leaves the list empty, so the next call searches
// again.
const std::vector<engine::Ref<CharClass>>& Tavern::evil_classes() const {
    if (!evil_list.empty()) return evil_list;
    RecordLoader* loader = records();
    if (loader == nullptr) return evil_list;
    std::vector<std::string> mobs = loader->list_records("resources/mobs", true);
    for (const char* file : EVIL_LIST) {
        // The slash makes the whole file name match and not just its end: "/bat" fits
        // "resources/mobs/cave/bat" but not "resources/mobs/wombat". The size test before the
        // comparison keeps the subtraction of the two lengths from wrapping around on a short
        // path.
        const std::string tail = std::string("/") + file;
        for (const std::string& p : mobs)
            if (p.size() > tail.size() && p.compare(p.size() - tail.size(), tail.size(), tail) == 0) {
                if (engine::Ref<CharClass> c = loader->load<CharClass>(p)) evil_list.push_back(c);
                // The first record with this file name wins, even if it fails to load, so one
                // entry of EVIL_LIST adds at most one class.
                break;
            }
    }
    return evil_list;
}

GameManager* Tavern::gm() const {
    return game_manager_;
}

RNG* Tavern::shop_rng() const {
    return GameManager::rng_of(game_manager_, "the shop");
}

// Without a game manager the shop behaves as outside an adventure.
bool Tavern::in_adventure() const {
    const GameManager* g = gm();
    return g != nullptr && g->run().game_mode == GameManager::ADVENTURE;
}

// Looks for the adventure state in order: the one set directly, then the run's if it still exists,
// then the tavern's own from the constructor. The last one is there from the start, so callers use
// the result without a null check.
TavernAdventureInterface* Tavern::card_adventure() {
    if (adventure_ != nullptr) return adventure_;
    if (TavernAdventureInterface* run = run_adventure_.get()) return run;
    return own_adventure_.get();
}

// Has no effect while no roster is set, so the roster has to be handed over first. The same order
// matters for the roster's share of set_battle.
void Tavern::set_sheet_host(RosterSheetHost* host) {
    if (roster_ != nullptr) roster_->set_sheet_host(host);
}

void Tavern::set_battle(BattleScene* battle) {
    battle_ = engine::WeakRef<BattleScene>(battle);
    if (roster_ != nullptr) roster_->set_battle(battle);
}

// Null tells the callers that heroes cannot be placed on a field now, and refresh and
// load_from_dict then switch to using_dicts. The director is looked up on each call, so the answer
// follows the battle as it starts and ends.
TavernBattleInterface* Tavern::card_battle() {
    if (!is_inside_tree()) return nullptr;
    const BattleScene* battle = battle_.get();
    CharacterManager* director = battle != nullptr ? battle->director() : nullptr;
    if (director == nullptr) return nullptr;
    director_hire_->director = engine::WeakRef<CharacterManager>(director);
    return director_hire_.get();
}

// During a battle the battle's own manager is returned, even when that is null; the screen's
// manager is used when there is no battle.
ItemManagerInterface* Tavern::card_item_manager() {
    if (!is_inside_tree()) return nullptr;
    if (const BattleScene* battle = battle_.get()) return battle->item_manager();
    // Out of battle, the item manager of the screen the tavern is opened on (the route screen's, the
    // base's; a screen without one has no item bar for the cards to fill).
    return screen_items_.get();
}

// ---- set-up -----------------------------------------------------------------------------------

void Tavern::_enter_tree() {
    engine::Control::_enter_tree();
    // Moving with the HUD to the root of the tree enters it again: the shop is set up once.
    if (set_up_done_) return;
    set_up_done_ = true;
    if (auto* backdrop = get_node_as<engine::TextureRect>("Backdrop"))
        backdrop->set_texture(baked_texture(*this, "res://assets/tavern/tavern_board.png"));
    engine::TextureCache* textures = card_textures();
    // The coin picture comes from the tree's texture cache, which is why it is set here and not in
    // build.
    if (refresh_cost_golder != nullptr) OfferCardParts::show_coin(*refresh_cost_golder, textures);
    // The pictures of everything the shop can offer are loaded once here, into the tree's texture
    // cache, so a restock shows its cards from the cache instead of reading files in the middle of a
    // battle.
    for (const auto* list : {&item_list, &endless_item_list, &elemental_item_list, &idol_item_list,
                             &item_buttons[0]->fallback_items})
        for (const engine::Ref<ItemResource>& item : *list)
            if (item) ItemPurchaseButton::picture_of(textures, *item);
    // roster_ must point at something from here on, because the roster button and the slide
    // methods use it unchecked.
    if (roster_ == nullptr) {
        engine::push_error("Tavern: no roster was handed to the tavern '" + get_path() +
                           "'; its Roster buttons show nothing");
        own_roster_ = add_child(std::make_unique<NullRoster>());
        roster_ = own_roster_;
    }
    roster_->done_moving.connect(this, [this] { _on_roster_done_moving(); });
    set_up();
}

engine::TextureCache* Tavern::card_textures() {
    return tree_textures(*this, "the tavern's cards");
}

// Collects the classes the shop may offer. Evil mode replaces the whole list, and a map modifier
// for one stat replaces it with the matching heroes. Otherwise the default heroes are joined by
// unlocked ones and by mod heroes, except in an adventure, which stops at the defaults. The
// restricted flag is set for the stat case alone and makes update_hero_classes keep heroes the
// player has disabled.
std::vector<engine::Ref<CharClass>> Tavern::starting_classes(bool& restricted) const {
    restricted = false;
    const GameManager* g = gm();
    std::vector<engine::Ref<CharClass>> out;
    if (g == nullptr) return out;
    if (g->run().evil_mode) return evil_classes();
    static constexpr std::array<std::pair<const char*, const char*>, 4> ONLY{
        {{"only_def_heroes", keys::DEF},
         {"only_str_heroes", keys::STR},
         {"only_mag_heroes", keys::MAG},
         {"only_dex_heroes", keys::DEX}}};
    // The first active modifier in table order decides and the rest are not looked at: with both
    // only_def_heroes and only_mag_heroes active, the DEF heroes are offered.
    for (const auto& [mod, type] : ONLY) {
        if (!g->run().active_map_mods.has(StringName(mod))) continue;
        restricted = true;
        for (const engine::Ref<CharClass>& c : g->classes().hero_resources)
            if (c && c->char_name != TURRET && HeroGen::compare_chara_type_from_resource(*c, type))
                out.push_back(c);
        return out;
    }
    if (RecordLoader* loader = records())
        for (const char* p : DEFAULT_HEROES)
            if (engine::Ref<CharClass> c = loader->load<CharClass>(p)) out.push_back(c);
    if (g->run().game_mode == GameManager::ADVENTURE) return out;
    for (const HeroUnlockTable::Row& row : HeroUnlockTable::ROWS) {
        if (!HeroUnlockTable::holds(row, g->progress().achievements, g->progress().skill_tags)) continue;
        // get_char_resource is not a const method, while this function holds the manager as const,
        // hence the cast.
        if (engine::Ref<CharClass> c =
                const_cast<GameManager*>(g)->get_char_resource(std::string(row.char_name)))
            out.push_back(c);
    }
    // A daily run leaves mod heroes out.
    if (!g->run().daily_run)
        for (const engine::Ref<CharClass>& c : g->classes().mod_heroes)
            if (c) out.push_back(c);
    return out;
}

// Brings the cards to the default layout, connects the signals, then fills and thins the lists
// before anything is drawn. The order matters, since refresh registers heroes and items from those
// lists right away.
void Tavern::set_up() {
    for (PurchaseButton* card : buttons)
        card->went_away = false;
    for (ItemPurchaseButton* card : item_buttons)
        card->went_away = false;
    // Hero card 4 and item card 3 belong to the two special layouts, so both start put away and a
    // roll of one of those layouts calls them in.
    buttons[3]->went_away = true;
    buttons[3]->hide();
    item_buttons[2]->went_away = true;
    item_buttons[2]->disabled = true;
    item_buttons[2]->hide();
    arrange_cards();

    TavernAdventureInterface* adv = card_adventure();
    // The adventure asks for a save or a load through these signals. to_dict stores its result in
    // the adventure itself, so the returned copy is not needed here.
    adv->saving_game.connect(this, [this] { to_dict(); });
    adv->loading_game.connect(this, [this] { load_from_dict(); });
    if (GameManager* g = gm()) {
        g->game_speed_changed.connect(this, [this](int64_t s) { new_game_speed(s); });
        // The clocks start at the speed the game stands at, not at the first change of it.
        if (g->battle().game_speed > 0) new_game_speed(g->battle().game_speed);
    }

    bool restricted = false;
    std::vector<engine::Ref<CharClass>> list = starting_classes(restricted);
    update_hero_classes(list, restricted);
    // Disabled items are removed as banned, which takes them out even if they could be bought
    // again and again.
    if (const GameManager* g = gm())
        for (const Variant& name : g->setup().disabled_items)
            if (name.is_string()) remove_item_using_name(name.as_string(), true);
    // No restock is started here in an adventure. The names in item_array are removed without a
    // ban, so an item that may be bought more than once stays in its pool.
    if (in_adventure()) {
        for (const std::string& name : adv->item_array())
            remove_item_using_name(name);
    } else {
        refresh();
    }
    show_reroll_cost();
    show_countdown();
}

// Each key is first looked up as a hero name in the game manager and, failing that, loaded as a
// record path. Keys that fit neither are dropped.
void Tavern::update_hero_list(const std::vector<std::string>& keys) {
    std::vector<engine::Ref<CharClass>> list;
    GameManager* g = gm();
    for (const std::string& key : keys) {
        engine::Ref<CharClass> c = g != nullptr ? g->get_char_resource(key) : engine::Ref<CharClass>();
        if (!c)
            if (RecordLoader* loader = records()) c = loader->load<CharClass>(key);
        if (c) list.push_back(c);
    }
    update_hero_classes(list, false);
}

// The entries can be read without a null check because update_hero_classes lets no empty reference
// into the list.
std::vector<std::string> Tavern::hero_list() const {
    std::vector<std::string> out;
    for (const engine::Ref<CharClass>& c : hero_list_)
        out.push_back(c->char_name);
    return out;
}

// Replaces the hero list that the cards draw from, leaving out empty entries, the turret and,
// unless special restrictions apply, the heroes disabled in the setup.
void Tavern::update_hero_classes(const std::vector<engine::Ref<CharClass>>& new_list,
                                 bool special_restrictions) {
    const GameManager* g = gm();
    hero_list_.clear();
    for (const engine::Ref<CharClass>& c : new_list) {
        // The turret is only ever summoned.
        if (!c || c->char_name == TURRET) continue;
        if (!special_restrictions && g != nullptr && g->setup().disabled_heroes.has(Variant(c->char_name)))
            continue;
        hero_list_.push_back(c);
    }
    // With fewer than three heroes left, the default ones are added behind those that passed, so
    // the cards have a list to choose from.
    if (hero_list_.size() < 3)
        if (RecordLoader* loader = records())
            for (const char* p : DEFAULT_HEROES)
                if (engine::Ref<CharClass> c = loader->load<CharClass>(p)) hero_list_.push_back(c);
}

// Searches the pools in order and stops at the first one that holds the name. An item found there
// that is neither banned nor marked buy_once stays, and the later pools are not searched.
void Tavern::remove_item_using_name(const std::string& item_name, bool banned) {
    for (auto* list : {&item_list, &endless_item_list, &elemental_item_list, &idol_item_list}) {
        const auto it = std::find_if(list->begin(), list->end(), [&](const engine::Ref<ItemResource>& i) {
            return i && i->item_name == item_name;
        });
        if (it == list->end()) continue;
        if ((*it)->buy_once || banned) list->erase(it);
        return;
    }
}

// ---- the rules --------------------------------------------------------------------------------

int64_t Tavern::restock_price(int64_t cost, double p) {
    // The price is first raised or lowered by the factor and held within the limits, and the skill
    // discount comes last. A held price of 40 with a skill of 25 becomes 40 * 0.75 = 30. Because
    // the discount follows the clamp, the result can fall below MIN_REROLL_COST, down to 0 at a
    // skill of 100.
    double next = std::clamp(static_cast<double>(cost) * RESTOCK_PRICE_FACTOR,
                             static_cast<double>(MIN_REROLL_COST), static_cast<double>(MAX_REROLL_COST));
    next = std::trunc(next);
    // A budgeting skill of 100 or more would make the price negative, which no one can pay: held at 100.
    if (p != 0.0) next = std::trunc(next * (1.0 - std::clamp(p, 0.0, 100.0) / 100.0));
    return static_cast<int64_t>(next);
}

int64_t Tavern::refresh_price(int64_t cost, double p) {
    // Here the skill lowers the factor itself, by 0.25 for a skill of 25, and the clamp comes
    // afterwards. So, unlike restock_price, the result does not leave the range from
    // MIN_REROLL_COST to MAX_REROLL_COST, even if the factor turns negative.
    const double factor = REFRESH_PRICE_FACTOR - std::clamp(p, 0.0, 100.0) / 100.0;
    return static_cast<int64_t>(
        std::trunc(std::clamp(static_cast<double>(cost) * factor, static_cast<double>(MIN_REROLL_COST),
                              static_cast<double>(MAX_REROLL_COST))));
}

// For an even roll from 0 up to 1 this gives the third item 15 percent, the fourth hero 25 percent
// and the default layout 60 percent. The limits belong to the upper band: exactly 0.15 is a fourth
// hero and exactly 0.4 is the default.
const char* Tavern::layout_for_roll(double r) {
    if (r < 0.15) return SHOP_LAYOUT_THIRD_ITEM;
    if (r < 0.4) return SHOP_LAYOUT_FOURTH_HERO;
    return SHOP_LAYOUT_DEFAULT;
}

// Relative weights, not percentages: in a pool with one item of each rarity from 0 to 3 the sum is
// 11, so the item of rarity 0 is drawn 5 times in 11. The -1 marks an unknown rarity for
// pick_item_weighted.
double Tavern::item_weight(int64_t rarity) {
    switch (rarity) {
        case 0:
            return 5.0;
        case 1:
            return 3.0;
        case 2:
            return 2.0;
        case 3:
            return 1.0;
        default:
            return -1.0;
    }
}

// Draws one item from the shop's random stream, with weights[i] belonging to items[i]. The result
// is empty when the pool is empty, when an entry is null or of unknown rarity, or when the
// generator returns a negative index. In the first two cases nothing is drawn, so the stream does
// not advance.
engine::Ref<ItemResource> Tavern::pick_item_weighted(RNG& rng,
                                                     const std::vector<engine::Ref<ItemResource>>& items) {
    if (items.empty()) return {};
    // Kept between picks: a restock weighs its pool three times.
    thread_local std::vector<double> weights;
    weights.clear();
    for (const engine::Ref<ItemResource>& it : items) {
        const double w = it ? item_weight(it->rarity) : -1.0;
        // An item of no known rarity gets no weight: the weights no longer match the pool.
        if (w < 0.0) return {};
        weights.push_back(w);
    }
    const int64_t at = rng.pick_weighted_index(RNG::SHOP, weights);
    return at < 0 ? engine::Ref<ItemResource>() : items[static_cast<size_t>(at)];
}

// Cards count from 1 here. Together with layout_shows_item this gives five cards in each layout:
// three heroes and two items by default, two and three with a third item, four and one with a
// fourth hero.
bool Tavern::layout_shows_hero(const std::string& layout, int64_t card) {
    if (card == 2) return layout != SHOP_LAYOUT_THIRD_ITEM;
    if (card == 4) return layout == SHOP_LAYOUT_FOURTH_HERO;
    return card == 1 || card == 3;
}

bool Tavern::layout_shows_item(const std::string& layout, int64_t card) {
    if (card == 2) return layout != SHOP_LAYOUT_FOURTH_HERO;
    if (card == 3) return layout == SHOP_LAYOUT_THIRD_ITEM;
    return card == 1;
}

// The skill value as a percentage. A missing tag, a value that is not a number, NaN or infinity
// counts as 0, so the price formulas receive a finite number.
double Tavern::proper_budgeting() const {
    const GameManager* g = gm();
    if (g == nullptr) return 0.0;
    const Variant v = g->progress().active_skill_tags.get(StringName("skill_proper_budgeting"));
    return v.is_num() && std::isfinite(v.as_float()) ? v.as_float() : 0.0;
}

// ---- restocks ---------------------------------------------------------------------------------

void Tavern::refresh() {
    // A stored shop takes precedence: when one is restored, nothing new is drawn.
    if (load_from_dict()) return;
    // With no battle to place heroes in, purchases go straight into the run's party; see
    // bought_hero.
    if (card_battle() == nullptr) using_dicts = true;
    // In an adventure the count of free refreshes replaces the price and the clock, so the button
    // works while at least one is left.
    if (in_adventure()) {
        free_refreshes = card_adventure()->free_refreshes();
        show_free_refreshes();
        refresh_cost_golder->hide();
        restock_timer->stop();
        refresh_button->set_disabled(free_refreshes <= 0);
    }
    new_heroes();
}

std::string Tavern::_roll_shop_layout() {
    // Without a generator the roll counts as 0.0, which layout_for_roll turns into the layout with
    // a third item.
    RNG* rng = shop_rng();
    return layout_for_roll(rng != nullptr ? rng->randf(RNG::SHOP) : 0.0);
}

// Refills the given pool from scratch. A consumable enters while its slot is not yet owned, so
// without a game manager no consumable does; endless items enter unconditionally, elemental items
// on request and idols during an idol sale.
void Tavern::item_pool(bool with_elemental, std::vector<engine::Ref<ItemResource>>& pool) const {
    pool.clear();
    const GameManager* g = gm();
    for (const engine::Ref<ItemResource>& it : item_list) {
        const int64_t slot = it ? ItemCatalog::consumable_slot(*it) : -1;
        if (slot >= 0 && g != nullptr && !g->run().owned_consumables[static_cast<size_t>(slot)])
            pool.push_back(it);
    }
    pool.insert(pool.end(), endless_item_list.begin(), endless_item_list.end());
    if (with_elemental && GameManager::ELEMENTAL_UPDATE_ENABLED)
        pool.insert(pool.end(), elemental_item_list.begin(), elemental_item_list.end());
    if (g != nullptr && g->run().active_map_mods.has(StringName("idol_sale")))
        pool.insert(pool.end(), idol_item_list.begin(), idol_item_list.end());
}

void Tavern::new_heroes() {
    // Raising the token first makes a restock that is still waiting give up at its next check, so
    // two of them do not go on filling the same cards.
    start_task(restock(++restock_token_));
}

engine::Task Tavern::restock(int64_t token) {
    restocking_ = true;
    current_shop_layout = _roll_shop_layout();
    // The pool and the picks are kept between restocks. A restock started while another waits on a
    // card makes that one stop at its next step, before it reads them again.
    std::vector<engine::Ref<ItemResource>>& pool = restock_pool_;
    item_pool(true, pool);
    const bool third = current_shop_layout == SHOP_LAYOUT_THIRD_ITEM;
    const bool fourth = current_shop_layout == SHOP_LAYOUT_FOURTH_HERO;
    // Cards that the new layout does not use leave first; the ones it needs come in later, once
    // the heroes are registered.
    if (third) {
        if (!buttons[1]->went_away) buttons[1]->go_away();
    } else if (!item_buttons[2]->went_away) {
        item_buttons[2]->go_away();
    }
    if (fourth) {
        if (!item_buttons[1]->went_away) item_buttons[1]->go_away();
    } else if (!buttons[3]->went_away) {
        buttons[3]->go_away();
    }
    for (PurchaseButton* card : buttons) {
        card->register_hero(hero_list_);
        // One hero card is registered per frame, which spreads the work. The token is checked
        // after each wait, because that is when another restock or a restore can have begun.
        // Leaving early keeps restocking_ as it is, since whoever raised the token sets it.
        co_await engine::next_frame();
        if (token != restock_token_) co_return;
    }
    // These cards come in after the loop above, so they already carry their new hero when they
    // appear.
    if (buttons[1]->went_away && !third) buttons[1]->come_in();
    if (buttons[3]->went_away && fourth) buttons[3]->come_in();
    arrange_cards();
    // Every card's item is drawn at once; only their showing is spread out. The pauses between the
    // cards run on the engine clock, and a draw made after one would land at another moment of the
    // battle at another game speed, between other draws of the shop's stream. A shop nobody sees
    // (closed, or autoplay buying from it) shows its cards without the pauses, as its offer cards do,
    // so what can be bought does not depend on the game speed.
    std::vector<engine::Ref<ItemResource>>& picks = restock_picks_;
    picks.clear();
    RNG* rng = shop_rng();
    for (size_t i = 0; i < item_buttons.size(); ++i) {
        engine::Ref<ItemResource> item = rng != nullptr ? pick_item_weighted(*rng, pool) : nullptr;
        // A drawn item leaves the pool, so the next card draws from what remains. A draw without a
        // result still takes its place in picks, which keeps picks[i] in step with card i.
        if (item) pool.erase(std::find(pool.begin(), pool.end(), item));
        picks.push_back(item);
    }
    for (size_t i = 0; i < item_buttons.size(); ++i) {
        item_buttons[i]->register_item(picks[i]);
        if (item_buttons[1]->went_away && !fourth) {
            item_buttons[1]->come_in();
            arrange_cards();
        }
        if (!item_buttons[i]->is_on_screen()) continue;
        co_await engine::wait_seconds(ITEM_CARD_WAIT);
        if (token != restock_token_) co_return;
    }
    // The third item card returns last, after the loop has given it its item.
    if (item_buttons[2]->went_away && third) {
        item_buttons[2]->come_in();
        arrange_cards();
    }
    // Reached by a restock that no newer one has overtaken.
    restocking_ = false;
}

// The slot number grows for shown cards alone, heroes first and items after them, so the row has
// no gaps. With a third item, heroes 1 and 3 stand at x 10 and 103 and the items at 196, 289 and
// 382.
void Tavern::arrange_cards() {
    int64_t slot = 0;
    for (size_t i = 0; i < buttons.size(); ++i)
        if (layout_shows_hero(current_shop_layout, static_cast<int64_t>(i) + 1))
            buttons[i]->set_position(Vector2(CARD_LEFT + CARD_STEP * static_cast<float>(slot++), CARD_TOP));
    for (size_t i = 0; i < item_buttons.size(); ++i)
        if (layout_shows_item(current_shop_layout, static_cast<int64_t>(i) + 1))
            item_buttons[i]->set_position(
                Vector2(CARD_LEFT + CARD_STEP * static_cast<float>(slot++), CARD_TOP));
    // Moved to other places, the cards turn again clear of their new neighbours.
    buttons[0]->untangle_row();
}

void Tavern::_on_restock_timer_timeout() {
    if (in_adventure()) return;
    // new_time reports the seconds passed since the last restock. It is sent before the countdown
    // is reset, so the last tick reports the full RESTOCK_SECONDS and not 0.
    --seconds_to_go;
    new_time.emit(RESTOCK_SECONDS - seconds_to_go);
    if (seconds_to_go <= 0) {
        seconds_to_go = RESTOCK_SECONDS;
        reroll_cost = restock_price(reroll_cost, proper_budgeting());
        show_reroll_cost();
        new_heroes();
    }
    show_countdown();
}

void Tavern::_on_refresh_button_pressed() {
    if (in_adventure()) {
        TavernAdventureInterface* adv = card_adventure();
        // The adventure keeps the real count, so it is read back after the attempt whether or not
        // a refresh was spent. With none left the button is locked and the cards stay as they are.
        const bool took = adv->spend_free_refresh();
        free_refreshes = adv->free_refreshes();
        show_free_refreshes();
        if (!took) {
            refresh_button->set_disabled(true);
            return;
        }
    } else {
        GameManager* g = gm();
        // Payment comes first: if the coins are not spent, the price, the countdown and the cards
        // stay unchanged.
        if (g == nullptr || !g->spend_resource("coins", reroll_cost)) return;
        // Starting the timer again gives the new countdown a full first second.
        restock_timer->start();
        reroll_cost = refresh_price(reroll_cost, proper_budgeting());
        show_reroll_cost();
        seconds_to_go = RESTOCK_SECONDS;
        new_time.emit(0);
        show_countdown();
    }
    new_heroes();
    // Locked for a moment after each refresh, so quick clicks do not pay for several restocks in a
    // row.
    refresh_button->set_disabled(true);
    start_task(unlock_refresh_later(++refresh_lock_token_));
}

engine::Task Tavern::unlock_refresh_later(int64_t token) {
    co_await engine::wait_seconds(REFRESH_LOCK_SECONDS);
    // Of several waits still running, the one from the latest lock alone may unlock the button.
    if (token != refresh_lock_token_) co_return;
    // In an adventure the button stays locked if that was the last free refresh.
    refresh_button->set_disabled(in_adventure() && free_refreshes <= 0);
}

// Takes an index into GAME_SPEEDS, not the speed itself, and pulls an index outside the table to
// its nearest end. A speed of 0 pauses both timers instead of being divided by, and the lower
// limit of 0.01 bounds the longest period.
void Tavern::new_game_speed(int64_t new_speed) {
    const size_t index =
        static_cast<size_t>(std::clamp<int64_t>(new_speed, 0, GameManager::GAME_SPEEDS.size() - 1));
    const double speed = GameManager::GAME_SPEEDS[index];
    if (speed == 0.0) {
        pause_timer(true);
        return;
    }
    restock_timer->set_wait_time(1.0 / std::max(speed, 0.01));
    auto_purchase_timer->set_wait_time(AUTO_PURCHASE_SECONDS / std::max(speed, 0.01));
}

// Both timers are paused together, so automatic purchases do not go on while the restock countdown
// stands still.
void Tavern::pause_timer(bool paused) {
    restock_timer->set_paused(paused);
    auto_purchase_timer->set_paused(paused);
}

// ---- labels -----------------------------------------------------------------------------------

void Tavern::show_free_refreshes() {
    // The count goes in front of the translated text, so three refreshes give the prefix "3x ".
    refresh_available_label->prefix = std::to_string(free_refreshes) + "x ";
    refresh_available_label->set_key("Refresh Available");
    refresh_available_label->show();
}

void Tavern::show_reroll_cost() {
    refresh_cost_label->set_key(std::to_string(reroll_cost));
}

void Tavern::show_countdown() {
    static const std::string KEY = "TAVERN_REFRESH";
    // The countdown changes once a second under the same key: only the number is written again,
    // into the texts the label already holds.
    std::string& suffix = timer_label->suffix;
    // assign reuses the memory of the suffix, so the update made each second need not allocate.
    suffix.assign(" ");
    // Large enough for any 64-bit number, which takes at most 20 characters with its sign.
    // to_chars writes no terminating zero, so the digits are appended by their end pointer.
    char digits[24];
    const auto written = std::to_chars(digits, digits + sizeof digits, seconds_to_go);
    suffix.append(digits, written.ptr);
    suffix += tree_texts(*this, "the tavern").translate("SECOND_SIGN");
    // The key is set again when the label holds another key, shows a name or carries arguments.
    // Otherwise a refresh is enough, and a label that is not ready yet just keeps the new suffix.
    if (timer_label->get_tr_key() != KEY || timer_label->shows_name() || !timer_label->get_tr_args().empty())
        timer_label->set_key(KEY);
    else if (timer_label->is_label_ready())
        timer_label->refresh();
}

// ---- sales ------------------------------------------------------------------------------------

void Tavern::bought_hero(const Dictionary& char_dict, int64_t) {
    // Outside a battle the hero joins the run's party at once; in a battle it is kept in
    // temp_purchased_heroes, which is saved with the shop and emptied by hide_tavern. The copies
    // are deep, so later changes to the card's record do not reach the bought hero.
    if (using_dicts) {
        if (GameManager* g = gm()) g->run().party_array.push_back(Variant(char_dict.duplicate(true)));
        return;
    }
    temp_purchased_heroes.push_back(Variant(char_dict.duplicate(true)));
}

void Tavern::remove_item(const engine::Ref<ItemResource>& target) {
    if (!target) return;
    const auto drop = [&](std::vector<engine::Ref<ItemResource>>& list) {
        const auto it = std::find(list.begin(), list.end(), target);
        if (it == list.end()) return false;
        list.erase(it);
        return true;
    };
    drop(item_list);
    drop(endless_item_list);
    // The idols are searched only when the item was not among the elementals.
    if (!drop(elemental_item_list)) drop(idol_item_list);
    // Outside an adventure only the pools change here; the cards keep their offers until the next
    // restock.
    if (!in_adventure()) return;
    std::vector<engine::Ref<ItemResource>> pool;
    item_pool(false, pool);
    RNG* rng = shop_rng();
    for (ItemPurchaseButton* card : item_buttons) {
        // In an adventure the shown cards that still offer the removed item get a new one at once.
        // The pool was built after the removal, and hidden or disabled cards are left alone.
        if (!card->is_visible() || card->disabled || card->current_item_resource != target) continue;
        card->register_item(rng != nullptr ? pick_item_weighted(*rng, pool) : nullptr);
    }
}

// ---- the roster -------------------------------------------------------------------------------

void Tavern::_on_roster_button_pressed() {
    // The button is locked before the slide starts, because a roster may report done_moving inside
    // the call, as NullRoster does. Locking it afterwards would then leave it locked.
    roster_button->set_disabled(true);
    roster_showing = !roster_->is_in();
    if (roster_showing)
        roster_->slide_in(false);
    else
        roster_->slide_out(false);
}

void Tavern::_on_roster_done_moving() {
    roster_button->set_disabled(false);
}

void Tavern::skip_to_roster() {
    roster_->slide_in(true);
    roster_showing = true;
}

void Tavern::only_show_roster() {
    refresh_holder->hide();
    roster_->slide_in(true);
    // Comes after the slide for the opposite reason: a done_moving sent during slide_in unlocks
    // the button, and here it has to end up locked. left_battle undoes this state.
    roster_button->set_disabled(true);
    roster_showing = true;
}

void Tavern::left_battle() {
    refresh_holder->show();
    roster_->slide_out(true);
    roster_showing = false;
    roster_button->set_disabled(false);
}

void Tavern::hide_tavern() {
    // Heroes bought in the battle are forgotten when the tavern is put away, so whoever needs the
    // list has to read it before this call.
    temp_purchased_heroes = Array();
    if (roster_->is_in()) {
        roster_button->set_disabled(true);
        roster_showing = false;
        roster_->slide_out(false);
    }
}

void Tavern::update_refreshes(int64_t amount) {
    if (in_adventure()) {
        // In an adventure the amount is booked there and the total read back, so both counts
        // agree; outside one the tavern counts for itself.
        TavernAdventureInterface* adv = card_adventure();
        adv->add_free_refreshes(amount);
        free_refreshes = adv->free_refreshes();
    } else {
        free_refreshes += amount;
    }
    show_free_refreshes();
    if (free_refreshes > 0) refresh_button->set_disabled(false);
}

// ---- save and restore -------------------------------------------------------------------------

Dictionary Tavern::to_dict() {
    // Besides returning the record, this stores it in the adventure state, where a later refresh
    // or load_from_dict without an argument finds it. The cards write their own records in array
    // order, and the restore relies on that order.
    Dictionary d;
    d.set("reroll_cost", reroll_cost);
    d.set("roster_showing", roster_showing);
    d.set("using_dicts", using_dicts);
    d.set("seconds_to_go", seconds_to_go);
    d.set("auto_buy_heroes", auto_buy_heroes);
    d.set("auto_buy_items", auto_buy_items);
    d.set("current_shop_layout", current_shop_layout);
    d.set("temp_purchased_heroes", temp_purchased_heroes.duplicate(true));
    Array heroes, items;
    for (const PurchaseButton* card : buttons)
        heroes.push_back(Variant(card->to_dict()));
    for (const ItemPurchaseButton* card : item_buttons)
        items.push_back(Variant(card->to_dict()));
    d.set("hero_buttons", heroes);
    d.set("item_buttons", items);
    card_adventure()->set_tavern_dict(d);
    return d;
}

bool Tavern::load_from_dict(const Dictionary& given) {
    TavernAdventureInterface* adv = card_adventure();
    // An empty argument means the record stored in the adventure state. It is copied and then
    // cleared, so it is restored once; with nothing stored the result is false and refresh draws a
    // new offer.
    Dictionary data = given;
    if (data.is_empty()) {
        data = adv->tavern_dict().duplicate(true);
        if (data.is_empty()) return false;
        adv->set_tavern_dict(Dictionary());
    }
    // A restock still running would overwrite the restored cards.
    ++restock_token_;
    restocking_ = false;
    const bool adventure = in_adventure();
    free_refreshes =
        adventure ? adv->free_refreshes() : std::max<int64_t>(0, whole(data.get("free_refreshes"), 0));
    // Zero is allowed as the lower limit, since a full discount in restock_price can bring the
    // price there.
    reroll_cost = std::clamp<int64_t>(whole(data.get("reroll_cost"), START_REROLL_COST), 0, MAX_REROLL_COST);
    roster_showing = flag(data, "roster_showing", false);
    using_dicts = flag(data, "using_dicts", false);
    // At least 1, so that the next tick brings the countdown to exactly 0 and starts a restock.
    seconds_to_go =
        std::clamp<int64_t>(whole(data.get("seconds_to_go"), RESTOCK_SECONDS), 1, RESTOCK_SECONDS);
    auto_buy_heroes = flag(data, "auto_buy_heroes", false);
    auto_buy_items = flag(data, "auto_buy_items", false);
    const Variant layout = data.get("current_shop_layout");
    const std::string name = layout.is_string() ? layout.as_string() : std::string();
    // Any name other than the two special layouts, including a missing one, becomes the default
    // layout.
    current_shop_layout =
        name == SHOP_LAYOUT_THIRD_ITEM || name == SHOP_LAYOUT_FOURTH_HERO ? name : SHOP_LAYOUT_DEFAULT;
    const Variant saved_heroes = data.get("temp_purchased_heroes");
    temp_purchased_heroes = Array();
    if (saved_heroes.is_array())
        for (const Variant& h : saved_heroes.as_array())
            if (h.is_dictionary())
                temp_purchased_heroes.push_back(Variant(h.as_dictionary().duplicate(true)));
    show_reroll_cost();
    show_countdown();
    if (adventure) {
        show_free_refreshes();
        refresh_button->set_disabled(free_refreshes <= 0);
    }
    const Variant hero_records = data.get("hero_buttons");
    if (hero_records.is_array()) {
        const Array& list = hero_records.as_array();
        // The smaller of the two counts is used: surplus records are ignored, and cards without a
        // record keep what they have.
        for (int64_t i = 0; i < std::min<int64_t>(HERO_CARDS, list.size()); ++i)
            if (list[i].is_dictionary())
                buttons[static_cast<size_t>(i)]->load_from_dict(list[i].as_dictionary(), hero_list_);
    }
    // Every pool is searched, so a saved elemental item or idol comes back as itself too.
    std::vector<engine::Ref<ItemResource>> offered = endless_item_list;
    offered.insert(offered.end(), elemental_item_list.begin(), elemental_item_list.end());
    offered.insert(offered.end(), idol_item_list.begin(), idol_item_list.end());
    const Variant item_records = data.get("item_buttons");
    if (item_records.is_array()) {
        const Array& list = item_records.as_array();
        for (int64_t i = 0; i < std::min<int64_t>(ITEM_CARDS, list.size()); ++i)
            if (list[i].is_dictionary())
                item_buttons[static_cast<size_t>(i)]->load_from_dict(list[i].as_dictionary(), item_list,
                                                                     offered);
    }
    // Follows the loading of the cards, so the saved layout has the last word on which of them are
    // shown.
    _sync_layout_visibility();
    // Overrides the saved flag: a shop saved during a battle but restored outside one has no field
    // to place heroes on.
    if (card_battle() == nullptr) using_dicts = true;
    // Outside an adventure the shop keeps its timed restock and its paid refresh.
    if (adventure) adventure_presentation();
    // Clears the stored record in the case of a given one too, so an older shop is not restored by
    // a later refresh.
    adv->set_tavern_dict(Dictionary());
    return true;
}

void Tavern::adventure_presentation() {
    show_free_refreshes();
    refresh_cost_golder->hide();
    restock_timer->stop();
    refresh_button->set_disabled(free_refreshes <= 0);
}

// Brings the cards in line with the layout without drawing anything, unlike restock. The went_away
// tests limit each move to cards that are on the wrong side, so a card already in place is not
// sent in or out again.
void Tavern::_sync_layout_visibility() {
    const bool third = current_shop_layout == SHOP_LAYOUT_THIRD_ITEM;
    const bool fourth = current_shop_layout == SHOP_LAYOUT_FOURTH_HERO;
    if (third) {
        if (!buttons[1]->went_away) buttons[1]->go_away();
        if (item_buttons[2]->went_away) item_buttons[2]->come_in();
    } else {
        if (buttons[1]->went_away) buttons[1]->come_in();
        if (!item_buttons[2]->went_away) item_buttons[2]->go_away();
    }
    if (fourth) {
        if (!item_buttons[1]->went_away) item_buttons[1]->go_away();
        if (buttons[3]->went_away) buttons[3]->come_in();
    } else {
        if (item_buttons[1]->went_away) item_buttons[1]->come_in();
        if (!buttons[3]->went_away) buttons[3]->go_away();
    }
    arrange_cards();
}

} // namespace game
