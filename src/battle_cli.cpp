/*
 * Plays one battle with no player at the controls: settings are checked and turned into a battle
 * scene, the scene tree is stepped at a fixed rate until an end condition holds, and the outcome
 * is given as JSON text. The work goes through BattleSession in order: options_from fills its
 * Options, start builds the party and the scene, run calls step_frame until end_reason_ is set,
 * and summary_json reads the result. Signals connected in start take the wave digests and the end
 * time while frames are stepped. run_battle_command wraps this for a process: it turns signals
 * into a polite stop, keeps stdout for the summary and picks the exit code.
 */
#include "battle_cli.h"

#include <charconv>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <optional>

#include <unistd.h>

#include "battle_census.h"
#include "engine/app/command_line.h"
#include "engine/audio/audio_server.h"
#include "engine/core/deferred_queue.h"
#include "engine/core/string_name.h"
#include "engine/io/file_system.h"
#include "engine/io/json.h"
#include "engine/nodes2d/canvas_renderer.h"
#include "engine/random/global_rng.h"
#include "engine/render/render_server.h"
#include "engine/scene/scene_registry.h"
#include "engine/scene/scene_tree.h"
#include "game_services.h"
#include "interfaces/battle_results_interface.h"
#include "resources/connection_faults.h"
#include "resources/hero_gen.h"
#include "resources/item_resource.h"
#include "resources/keys/profile_keys.h"
#include "resources/keys/unit_keys.h"
#include "resources/record_loader.h"
#include "resources/rng.h"
#include "run_profile.h"
#include "scenes/characters/hero.h"
#include "scenes/characters/mob.h"
#include "scenes/managers/achievement_tracker.h"
#include "scenes/managers/character_manager.h"
#include "scenes/managers/difficulty_manager.h"
#include "scenes/objects/idle_options.h"
#include "scenes/objects/magic_panel.h"
#include "scenes/screens/battle_results.h"
#include "scenes/screens/battle_scene.h"
#include "services/game_manager.h"

namespace game {

using engine::Dictionary;
using engine::StringName;
using engine::Variant;

const std::vector<std::string>& BattleSession::default_party_classes() {
    // Built once, on the first call, and shared by reference afterwards. The order here is the
    // order of the heroes in the default party.
    static const std::vector<std::string> classes{
        "KNIGHT_CLASS_NAME",  "WARRIOR_CLASS_NAME",  "RANGER_CLASS_NAME",  "WIZARD_CLASS_NAME",
        "CLERIC_CLASS_NAME",  "ROGUE_CLASS_NAME",    "PALADIN_CLASS_NAME", "DRUID_CLASS_NAME",
        "GAMBLER_CLASS_NAME", "FISHERMAN_CLASS_NAME"};
    return classes;
}

namespace {

// A hero class by its record name ("KNIGHT_CLASS_NAME") or its short name ("knight"); null when the
// game has no such hero class.
engine::Ref<CharClass> hero_class_named(const HeroGen& heroes, const std::string& name) {
    // Null also comes back when the generator has no source of hero records at all, so callers
    // test one result for both cases.
    const HeroGen::Sources& sources = heroes.sources();
    if (!sources.hero_resources) return {};
    std::string upper;
    // Only a to z are raised, without the locale, so "knight" becomes "KNIGHT" and then
    // "KNIGHT_CLASS_NAME" on every machine.
    for (char c : name)
        upper += static_cast<char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
    const std::string long_name = upper + "_CLASS_NAME";
    // By its name alone, the battle reads only the records of the classes it uses.
    if (sources.hero_class) return sources.hero_class(name.ends_with("_CLASS_NAME") ? name : long_name);
    // Without a lookup by name, the whole list is searched. A class matches on the name exactly as
    // given or on the built long name, and null entries are passed over.
    for (const engine::Ref<CharClass>& cls : sources.hero_resources())
        if (cls && (cls->char_name == name || cls->char_name == long_name)) return cls;
    return {};
}

} // namespace

engine::Array BattleSession::default_party(const HeroGen& heroes, double level) {
    engine::Array party;
    for (const std::string& name : default_party_classes()) {
        engine::Ref<CharClass> cls = hero_class_named(heroes, name);
        // A class the game does not have is left out rather than refused, so the default party can
        // be shorter than the list of names. A party given by the caller is held to stricter rules
        // in complete_party.
        if (!cls) continue;
        Dictionary hero = heroes.create_hero(level, false, cls);
        if (!hero.is_empty()) party.append(hero);
    }
    return party;
}

BattleSession::BattleSession(Options options) : options_(std::move(options)) {
    // Held for the life of the session. Without a cosmetic seed of its own it takes the battle's
    // seed, so one seed fixes both.
    cosmetic_ = std::make_unique<engine::ScopedGlobalRng>(options_.cosmetic_seed.value_or(options_.seed));
    registry_ = std::make_unique<engine::SceneRegistry>();
    GameServices::register_scenes(*registry_);
    own_tree_ = std::make_unique<engine::SceneTree>();
    tree_ = own_tree_.get();
    // The tree is given a plain pointer and does not own the registry, which is why the destructor
    // lets go of the tree first.
    tree_->set_scene_registry(registry_.get());
    GameServices::Options service_options;
    service_options.seed = options_.seed;
    service_options.store_backend = options_.store_backend;
    service_options.perf_overlay = options_.perf_overlay;
    services_ = std::make_unique<GameServices>(*tree_, service_options);
    // This first frame is not counted: frames_ and seconds_ move only in step_frame, so the limits
    // on frames and time start from the battle itself.
    tree_->step(1.0 / 60.0);
}

// Runs the battle in a tree the caller owns. own_tree_, registry_ and cosmetic_ stay null here, so
// the scene registry and the global random state are the caller's business, and the tree must
// outlive the session.
BattleSession::BattleSession(Options options, engine::SceneTree& tree) : options_(std::move(options)) {
    tree_ = &tree;
    GameServices::Options service_options;
    service_options.seed = options_.seed;
    service_options.store_backend = options_.store_backend;
    service_options.perf_overlay = options_.perf_overlay;
    services_ = std::make_unique<GameServices>(*tree_, service_options);
}

void BattleSession::set_up_autoplay(GameManager& gm) {
    gm.run().idle_mode = true;
    // A reference, so each set below changes the game manager's own settings.
    Dictionary& settings = gm.setup().autoplay_settings;
    for (std::string_view key :
         {keys::autoplay::AUTO_HERO, keys::autoplay::AUTO_ITEM, keys::autoplay::AUTO_IDOL,
          keys::autoplay::AUTO_ASCEND, keys::autoplay::AUTO_MAGIC, keys::autoplay::AUTO_BOMB})
        settings.set(StringName(key), true);
    const Variant chosen = settings.get(StringName(keys::autoplay::ITEM_PRIORITY), Variant());
    // A priority list that is already filled is a choice to be kept, together with its limits and
    // disabled items. The switches above have been turned on by then in either case.
    if (chosen.get_type() == Variant::ARRAY && !chosen.as_array().is_empty()) return;
    engine::Array books;
    engine::Array others;
    Dictionary limits =
        settings.get(StringName(keys::autoplay::QUANTITY_LIMITS), Dictionary()).as_dictionary();
    RecordLoader* records = gm.records();
    // With no record loader there are no items to sort, and the priority and disabled lists are
    // then both written empty.
    const engine::Array authored =
        records != nullptr ? IdleOptions::authored_items(*records) : engine::Array();
    for (const Variant& entry : authored) {
        const auto* item = entry.as_object<ItemResource>();
        if (item == nullptr) continue;
        // Items with item_spell are put on the priority list, each limited to 1 unless a limit is
        // already set for it; the rest are listed as disabled. An item with a limit of 3 in the
        // settings keeps its 3.
        if (item->item_spell) {
            books.append(item->item_name);
            if (!limits.has(StringName(item->item_name))) limits.set(StringName(item->item_name), int64_t{1});
        } else {
            others.append(item->item_name);
        }
    }
    settings.set(StringName(keys::autoplay::ITEM_PRIORITY), books);
    settings.set(StringName(keys::autoplay::IDLE_DISABLED_ITEMS), others);
    settings.set(StringName(keys::autoplay::QUANTITY_LIMITS), limits);
}

// Returns false with the reason in error. The checks and the building of the party come before the
// first write to the run, so a refusal leaves the game manager's run state as it was.
bool BattleSession::start(std::string& error) {
    // The final battle on map 5 is let through whatever is_playable_map says of that map.
    if (!BattleScene::is_playable_map(options_.map) && !(options_.final_battle && options_.map == 5)) {
        error = "unknown map " + std::to_string(options_.map) + " (maps 1-5 and 7-11)";
        return false;
    }
    // A range test, so it relies on BATTLE being the lowest and ADVENTURE the highest value of the
    // mode enum. The cast to GameMode further down depends on it.
    if (options_.mode < GameManager::BATTLE || options_.mode > GameManager::ADVENTURE) {
        error = "unknown mode " + std::to_string(options_.mode);
        return false;
    }
    // The upper bound belongs to the mode: endless has its own count of steps, and the other modes
    // share BATTLE_STEPS. options_from applies the same rule to the command line.
    const int64_t steps =
        options_.mode == GameManager::ENDLESS ? GameManager::ENDLESS_STEPS : GameManager::BATTLE_STEPS;
    if (options_.difficulty_step < 1 || options_.difficulty_step > steps) {
        error = "unknown difficulty step " + std::to_string(options_.difficulty_step) + " (1 to " +
                std::to_string(steps) + ")";
        return false;
    }
    // Every spell is known before anything of the run is set up.
    if (!options_.spells.empty()) {
        // Loaded once for all the tags. Each tag is converted before the search, while the
        // unconverted tag is what the error shows and what add_spell gets later.
        const std::vector<engine::Ref<MagicResource>> catalogue =
            MagicPanel::load_catalogue(services_->records());
        for (const std::string& tag : options_.spells)
            if (!MagicPanel::find_spell(catalogue, MagicPanel::convert_spell_tag(tag))) {
                error = "unknown spell '" + tag + "'";
                return false;
            }
    }
    GameManager* gm = services_->game_manager();
    engine::Array party;
    // A party handed over directly wins over a party file, and the file wins over the default
    // party. party_level counts only for the default one.
    if (!options_.party.is_empty()) {
        if (!complete_party(gm->heroes(), options_.party, party, error)) return false;
    } else if (!options_.party_file.empty()) {
        if (!read_party_file(gm->heroes(), options_.party_file, party, error)) return false;
    } else {
        party = default_party(gm->heroes(), options_.party_level);
    }
    gm->run().game_mode = static_cast<GameManager::GameMode>(options_.mode);
    gm->run().current_map = options_.map;
    gm->run().turbo_mode = options_.turbo;
    gm->run().boss_rush = options_.boss_rush;
    gm->run().final_battle = options_.final_battle;
    gm->run().active_map_mods = options_.map_mods;
    gm->battle().game_speed = options_.speed_index;
    gm->run().party_array = party;
    // The run as the party screen starts it: the profile's skills, the map's difficulty and the step's,
    // the coins and the supply.
    GameManager::BattleRun run;
    // A map without a record is no error: the run then keeps the defaults of BattleRun for its
    // base difficulty and special type.
    if (const engine::Ref<AdventureMap> record =
            DifficultyManager::map_record(services_->records(), options_.map)) {
        run.base_difficulty = record->base_difficulty;
        run.map_special_type = record->associated_type;
    }
    run.difficulty_step = options_.difficulty_step;
    gm->begin_battle_run(run);
    gm->run().game_active = true;
    if (options_.autoplay) set_up_autoplay(*gm);

    std::unique_ptr<BattleScene> scene = services_->make_battle();
    // Only a borrowed pointer. Ownership goes to the tree in change_scene_to_node, so scene_ must
    // not be used once the tree has dropped the scene.
    scene_ = scene.get();
    // Without a player to press Continue, a played-through battle ends on the scene's own record of
    // its results unless the statistics screen is asked for.
    if (!options_.statistics_screen) scene_->set_results(nullptr);
    // The caller's hook gets the finished scene before it is handed to the tree, the last moment
    // to alter it ahead of the battle.
    if (options_.prepare_scene) options_.prepare_scene(*scene_);
    tree_->change_scene_to_node(std::move(scene));
    // Done after the scene is in the tree, and before the first frame that step_frame plays.
    if (!options_.spells.empty()) {
        SpellPanelInterface* panel = scene_->spell_panel();
        panel->show_up(true);
        for (const std::string& tag : options_.spells)
            panel->add_spell(tag);
    }
    // Each wave's digest is taken as it begins, inside the battle's own step.
    director()->wave_started.connect(director(), [this](int64_t) { record_wave(); });
    // The end is noted in the logic frame it comes in.
    tree_->process_frame.connect(director(), [this] {
        // A negative end_msec_ means that no end was seen yet. Once it is set, later frames leave
        // it alone, so the time stays that of the first frame with results or a game over, even if
        // the tree is stepped further.
        const CharacterManager* d = director();
        if (end_msec_ < 0 && d != nullptr && (results_shown() > 0 || d->end_flow().game_over_shown() > 0))
            end_msec_ = d->combat_msec();
    });
    return true;
}

bool BattleSession::complete_party(const HeroGen& heroes, const engine::Array& given, engine::Array& out,
                                   std::string& error) {
    // Cleared before given is read, so the two must not be the same array.
    out.clear();
    // Filled here and handed over only whole: a refused party gives nothing.
    engine::Array party;
    if (given.is_empty()) {
        error = "the party is empty";
        return false;
    }
    // Checked before the loop, so an oversized list is refused without making a single hero.
    if (given.size() > MAX_PARTY) {
        error = "the party has " + std::to_string(given.size()) + " heroes (at most " +
                std::to_string(MAX_PARTY) + ")";
        return false;
    }
    const std::vector<FieldInfo>& fields = HeroGen::dictionary_fields();
    for (int64_t i = 0; i < given.size(); ++i) {
        // Counted from 1 for the reader: the entry at index 0 is reported as "party entry 1".
        std::string where = "party entry " + std::to_string(i + 1);
        if (!given[i].is_dictionary()) {
            error = where + " is not a hero dictionary";
            return false;
        }
        const Dictionary entry = given[i].as_dictionary();
        // The class is the one key an entry must have, because the hero is generated from it. It
        // may be a short name or a record name, as hero_class_named takes both.
        const Variant* cls_name = entry.getptr(StringName(keys::HERO_CLASS));
        if (cls_name == nullptr || !cls_name->is_string() || cls_name->as_string().empty()) {
            error = where + " has no \"hero_class\"";
            return false;
        }
        engine::Ref<CharClass> cls = hero_class_named(heroes, cls_name->as_string());
        if (!cls) {
            error = where + ": unknown hero class '" + cls_name->as_string() + "'";
            return false;
        }
        // The refusal names the hero as the file does.
        if (const Variant* name = entry.getptr(StringName(keys::HERO_NAME));
            name != nullptr && name->is_string() && !name->as_string().empty())
            where += " (" + name->as_string() + ")";
        // Every value is checked against the hero dictionary's field table before the hero is made.
        for (const auto& [key, value] : entry) {
            const std::string k = key.as_string();
            // An unknown key is refused rather than ignored, so a misspelt key cannot quietly
            // leave a hero with its generated value.
            const FieldInfo* field = RecordLoader::find_field(fields, k);
            if (field == nullptr) {
                error = where + ": \"" + k + "\" is not a key of a hero dictionary";
                return false;
            }
            // An empty text means the value fits its field; otherwise the text completes the
            // sentence begun with the key's name.
            if (const std::string fault = RecordLoader::value_fault(*field, value); !fault.empty()) {
                error = where + ": \"" + k + "\" " + fault;
                return false;
            }
        }
        // Read after the field check, so the level has passed its field's rules by now. It is a
        // float, as create_hero takes it.
        const double level = entry.get(StringName(keys::LEVEL), DEFAULT_PARTY_LEVEL).as_float();
        Dictionary hero = heroes.create_hero(level, false, cls);
        // An empty dictionary is how create_hero reports failure. Here it refuses the whole party,
        // where default_party only skips the hero.
        if (hero.is_empty()) {
            error = where + ": no hero could be made of class '" + cls_name->as_string() + "'";
            return false;
        }
        // A hero's picture is its class's: a party file names no other file.
        if (const Variant* texture = entry.getptr(StringName(keys::TEXTURE));
            texture != nullptr &&
            texture->as_string() != hero.get(StringName(keys::TEXTURE), "").as_string()) {
            error = where + ": \"texture\" must be its class's picture (" +
                    hero.get(StringName(keys::TEXTURE), "").as_string() + ") or left out";
            return false;
        }
        // The entry is laid over the generated hero, so keys the entry leaves out keep the values
        // create_hero gave them.
        for (const auto& [key, value] : entry) {
            const std::string k = key.as_string();
            // These two have already done their work in create_hero. Copying them as well would,
            // for an entry with "hero_class": "knight", put the short name over whatever class
            // name the generated hero carries.
            if (k == keys::LEVEL || k == keys::HERO_CLASS) continue;
            hero.set(key, value);
        }
        party.append(hero);
    }
    // The one place where out is filled, reached after the last entry has passed.
    out = party;
    return true;
}

// Reads and parses the file, then leaves the judgement of its heroes to complete_party, so a file
// and a party passed in code obey the same rules. Each refusal names the file.
bool BattleSession::read_party_file(const HeroGen& heroes, const std::string& path, engine::Array& party,
                                    std::string& error) {
    const std::string what = "the party file '" + path + "'";
    std::string text;
    // Never waits and never reads without end: only a regular file of at most 4 MiB is read.
    const engine::Error read = engine::FileSystem::read_text(path, text, PARTY_FILE_LIMIT);
    if (read == engine::ERR_FILE_TOO_LARGE) {
        error = what + " is larger than 4 MiB";
        return false;
    }
    // Opening a folder can be reported as a plain failure to open, so that case is asked about
    // separately to give the clearer message.
    if (read == engine::ERR_FILE_NOT_REGULAR ||
        (read == engine::ERR_FILE_CANT_OPEN && engine::FileSystem::current().is_dir(path))) {
        error = what + " is not a regular file";
        return false;
    }
    if (read != engine::OK) {
        error = "cannot read " + what + ": " + engine::FileSystem::describe_error(read);
        return false;
    }
    engine::JSON::ParseError parse_error;
    const std::optional<Variant> parsed =
        engine::JSON::parse(text, engine::JSON::Numbers::KEEP_INTEGERS, &parse_error);
    if (!parsed) {
        // A number past what the reader holds is well-formed JSON, but no value the game can take.
        if (parse_error.message.find("number overflow") != std::string::npos)
            error = what + " holds a number too large to read at line " + std::to_string(parse_error.line) +
                    ", column " + std::to_string(parse_error.column);
        else
            error = what + " is not valid JSON (" + parse_error.message + ")";
        return false;
    }
    if (!parsed->is_array()) {
        error = what + " does not hold a list of hero dictionaries";
        return false;
    }
    // The inner message gets the file in front of it, as in: the party file 'p.json': party entry
    // 2 has no "hero_class".
    if (!complete_party(heroes, parsed->as_array(), party, error)) {
        error = what + ": " + error;
        return false;
    }
    return true;
}

// The order matters. The session's own tree goes first and takes the scene with it while the
// services still exist, then the services go. Calls still queued are dropped before they can reach
// freed objects; the queue is global, so this drops everybody's pending calls. The registry goes
// after the tree that points to it, and the cosmetic random state last. With a borrowed tree, the
// scene stays with the caller's tree.
BattleSession::~BattleSession() {
    scene_ = nullptr;
    own_tree_.reset();
    tree_ = nullptr;
    services_.reset();
    engine::DeferredQueue::global().clear();
    registry_.reset();
    cosmetic_.reset();
}

GameManager* BattleSession::game_manager() const {
    return services_->game_manager();
}

CharacterManager* BattleSession::director() const {
    // Null until start has made the scene. The methods that read the battle test for it and fall
    // back to zero or empty results.
    return scene_ != nullptr ? scene_->director() : nullptr;
}

int64_t BattleSession::game_overs() const {
    const CharacterManager* d = director();
    return d != nullptr ? d->end_flow().game_over_shown() : 0;
}

// Above zero once the battle has reached its results. With the statistics screen, the count comes
// from the BattleResults node among the scene's children; without one there, or with the screen
// turned off, it comes from the scene's own record.
int64_t BattleSession::results_shown() const {
    if (scene_ == nullptr) return 0;
    if (options_.statistics_screen)
        for (engine::Node* child : scene_->get_children())
            if (const auto* results = dynamic_cast<const BattleResults*>(child)) return results->shown();
    return scene_->null_results().shown;
}

bool BattleSession::is_over() const {
    // The reason doubles as the flag, so whatever ends the battle has to set a text that is not
    // empty.
    return !end_reason_.empty();
}

// Plays one frame and then looks for an end. The tests run in order of weight: a battle that shows
// its results on the very frame the time runs out ends as "results", not "time_limit".
void BattleSession::step_frame() {
    // The rate is held at 1 or more, so a zero or negative fixed_fps gives steps of one second
    // instead of a division by zero.
    tree_->step(1.0 / std::max(options_.fixed_fps, 1));
    ++frames_;
    seconds_ += 1.0 / std::max(options_.fixed_fps, 1);
    // Called before the end is decided, so the hook also sees the last frame, with is_over still
    // false at that point.
    if (on_frame) on_frame(*this);
    const CharacterManager* d = director();
    if (d == nullptr) {
        end_reason_ = "no_battle";
    } else if (results_shown() > 0) {
        end_reason_ = "results";
    } else if (d->end_flow().game_over_shown() > 0) {
        end_reason_ = "game_over";
    } else if (options_.stop_at_wave > 0 && d->current_wave() >= options_.stop_at_wave) {
        end_reason_ = "wave_limit";
    } else if (seconds_ >= options_.max_seconds - 1e-9) {
        // The allowance keeps "--seconds 5 --fixed-fps 60" at exactly 300 frames, as in the window.
        end_reason_ = "time_limit";
    }
}

namespace {
// One flag for the whole process, shared by all sessions. This type is one that a signal handler
// may write while the main code reads it.
volatile std::sig_atomic_t stop_requested = 0;
} // namespace

void BattleSession::request_stop(int signal) {
    // Zero would read as no request, so a stop asked for without a signal is kept as -1.
    // request_stop(0) therefore ends run() while stop_signal() still answers 0; request_stop(15)
    // ends it and answers 15.
    stop_requested = signal != 0 ? signal : -1;
}

int BattleSession::stop_signal() {
    return stop_requested > 0 ? static_cast<int>(stop_requested) : 0;
}

void BattleSession::clear_stop() {
    // The request outlives the session that it stopped, so it has to be cleared before another
    // battle, which would otherwise end before its first frame.
    stop_requested = 0;
}

void BattleSession::run() {
    // Both tests come before the frame: a frame limit of 0 plays nothing, and a limit of 300 stops
    // with frames_ at exactly 300. A stop request waits for the frame in progress to finish, so
    // the battle is never left halfway through a step.
    while (!is_over()) {
        if (stop_requested != 0) {
            end_reason_ = "stopped";
            break;
        }
        if (options_.max_frames && frames_ >= *options_.max_frames) {
            end_reason_ = "frame_limit";
            break;
        }
        step_frame();
    }
    // A lost battle's summary is built as the statistics screen would be opened from the game over.
    CharacterManager* d = director();
    // Taken for every other ending too, such as a time limit or a stop, so the summary has its
    // statistics whichever way the battle ended.
    if (d != nullptr && end_reason_ != "results") {
        d->update_battle_stats(d->get_stats());
        d->battle_stats.set(StringName("wave_reached"), d->current_wave());
    }
    if (on_progress) {
        char line[160];
        // The line is cut to the buffer if it would be longer. The wave reads 0 when there was no
        // battle.
        std::snprintf(line, sizeof line, "battle over (%s) at wave %lld after %.1f s of battle, %lld frames",
                      end_reason_.c_str(), static_cast<long long>(d != nullptr ? d->current_wave() : 0),
                      seconds_, static_cast<long long>(frames_));
        on_progress(line);
    }
}

// Takes a snapshot of the battle for comparing two runs wave by wave. The totals are added up anew
// from the heroes and mobs present now, not carried over from the digest before.
BattleSession::WaveDigest BattleSession::make_digest() const {
    WaveDigest w;
    const CharacterManager* d = director();
    const GameManager* gm = game_manager();
    // Without a battle, the digest keeps its default values and has no draws.
    if (d == nullptr || gm == nullptr) return w;
    w.wave = d->current_wave();
    w.combat_msec = d->combat_msec();
    w.heroes = static_cast<int64_t>(d->heroes().size());
    w.mobs = static_cast<int64_t>(d->mobs().size());
    for (const Hero* h : d->heroes()) {
        w.kills += h->battle_stats.get(StringName(keys::ENEMIES_KILLED), int64_t{0}).as_int();
        w.damage_dealt += h->battle_stats.get(StringName(keys::DAMAGE_DEALT), 0.0).as_float();
        w.damage_taken += h->battle_stats.get(StringName(keys::DAMAGE_TAKEN), 0.0).as_float();
        w.healing_dealt += h->battle_stats.get(StringName(keys::HEALING_DEALT), 0.0).as_float();
        w.experience += h->growth().experience();
    }
    // dead_mobs maps a name to a dictionary with a count, so the counts are added up rather than
    // the entries: two names with counts 3 and 4 give 7.
    for (const auto& [name, entry] : d->dead_mobs)
        if (entry.is_dictionary())
            w.dead_mobs += entry.as_dictionary().get(StringName("count"), int64_t{0}).as_int();
    w.coins = static_cast<double>(gm->resources().coins);
    w.skill_points = gm->progress().skill_points;
    w.difficulty = gm->run().difficulty_mod;
    if (const DifficultyManager* diff = scene_->difficulty()) w.tier = diff->difficulty;
    // Heroes and mobs go into the same two sums, so a difference in health or statuses on either
    // side shows in the digest.
    for (const Hero* h : d->heroes()) {
        w.health_sum += h->current_health;
        w.status_count += h->status_tags.size();
    }
    for (const Mob* m : d->mobs()) {
        w.health_sum += m->current_health;
        w.status_count += m->status_tags.size();
    }
    // Where each random stream stands, in stream order. to_string pairs these with their names by
    // index, so the order must not change.
    for (int s = 0; s < RNG::STREAM_COUNT; ++s)
        w.draws.push_back(services_->rng().stream_position(static_cast<RNG::Stream>(s)));
    return w;
}

void BattleSession::record_wave() {
    const CharacterManager* d = director();
    // A wave announced twice in a row gives one digest, since last_wave_ remembers the wave
    // recorded last.
    if (d == nullptr || d->current_wave() == last_wave_) return;
    last_wave_ = d->current_wave();
    digests_.push_back(make_digest());
    // A run that stops at a wave ends as that wave begins.
    if (options_.stop_at_wave > 0 && last_wave_ >= options_.stop_at_wave && end_msec_ < 0)
        end_msec_ = digests_.back().combat_msec;
}

std::string BattleSession::WaveDigest::to_string() const {
    char text[512];
    // %.17g writes a double with enough digits to read back the same value, so two digests print
    // alike only when their numbers really agree. Rounder formats would hide small drifts between
    // runs.
    std::snprintf(
        text, sizeof text,
        "wave %lld msec %lld heroes %lld mobs %lld kills %lld dead %lld coins %.17g sp %lld diff %.17g "
        "tier %lld hp %.17g statuses %lld damage %.17g taken %.17g healing %.17g exp %.17g",
        static_cast<long long>(wave), static_cast<long long>(combat_msec), static_cast<long long>(heroes),
        static_cast<long long>(mobs), static_cast<long long>(kills), static_cast<long long>(dead_mobs), coins,
        static_cast<long long>(skill_points), difficulty, static_cast<long long>(tier), health_sum,
        static_cast<long long>(status_count), damage_dealt, damage_taken, healing_dealt, experience);
    std::string out = text;
    for (size_t s = 0; s < draws.size(); ++s) {
        out += ' ';
        // A stream without a name in SEED_NAMES is printed by its index, for instance "stream9",
        // so no draw is lost from the text.
        out += s < RNG::SEED_NAMES.size() ? std::string(RNG::SEED_NAMES[s]) : "stream" + std::to_string(s);
        out += ' ';
        out += std::to_string(draws[s]);
    }
    return out;
}

std::string BattleSession::digest_text() const {
    std::string out;
    // One line for each wave, in the order recorded, each with its line end; the text is empty
    // when no wave has begun.
    for (const WaveDigest& w : digests_)
        out += w.to_string() + "\n";
    return out;
}

Dictionary BattleSession::summary() const {
    const CharacterManager* d = director();
    return d != nullptr ? d->battle_stats : Dictionary();
}

std::string BattleSession::summary_json() const {
    // A deep copy, because the keys added below belong to the printed summary and must not end up
    // in the director's battle_stats.
    Dictionary out = summary().duplicate(true);
    // The icon is a texture path or nothing; the summary keeps it as text.
    out.set(StringName("outcome"), end_reason_);
    // How long the battle lasted in game time.
    if (const CharacterManager* d = director())
        out.set(StringName("game_seconds"),
                static_cast<double>(end_msec_ >= 0 ? end_msec_ : d->combat_msec()) / 1000.0);
    // The achievements the battle unlocked, in order.
    engine::Array unlocked;
    if (const AchievementTracker* tracker = scene_ != nullptr ? scene_->achievement_tracker() : nullptr)
        for (const std::string& tag : tracker->unlocked_tags)
            unlocked.append(tag);
    // Set even when nothing was unlocked, so readers find an empty list and not a missing key. The
    // census below is the opposite: its key is there only when the services have a census.
    out.set(StringName("achievements"), unlocked);
    if (const BattleCensus* census = services_->census())
        out.set(StringName("census"), census->to_dictionary(BattleCensus::Scope::BATTLE_ALONE));
    return engine::JSON::stringify(out, 2) + "\n";
}

// --- the command line --------------------------------------------------------------------------------

bool BattleSession::options_from(const engine::CommandLine& cl, Options& options, std::string& error) {
    // The parser has checked each value's form and range; what only the game knows is checked here.
    int64_t map = 0;
    // from_chars accepts no leading space or plus sign and stops at the first character that is
    // not a digit. Comparing end with the end of the text is what refuses "5x", and an empty text
    // fails through ec.
    const auto [end, ec] = std::from_chars(cl.battle.data(), cl.battle.data() + cl.battle.size(), map);
    if (ec != std::errc() || end != cl.battle.data() + cl.battle.size() ||
        !BattleScene::is_playable_map(map)) {
        error = "--battle takes a map: 1-5 or 7-11, not '" + cl.battle + "'";
        return false;
    }
    options.map = map;
    // The mode is settled before the difficulty, whose upper bound depends on it. A missing --mode
    // means a plain battle.
    if (cl.mode.empty() || cl.mode == "battle") {
        options.mode = GameManager::BATTLE;
    } else if (cl.mode == "endless") {
        options.mode = GameManager::ENDLESS;
    } else {
        error = "--mode takes 'battle' or 'endless', not '" + cl.mode + "'";
        return false;
    }
    if (!cl.speed.empty()) {
        int64_t speed = 0;
        const auto [last, bad] = std::from_chars(cl.speed.data(), cl.speed.data() + cl.speed.size(), speed);
        // The number is an index into GAME_SPEEDS, so it has to stay below the table's size, and
        // index 0 is not offered here.
        if (bad != std::errc() || last != cl.speed.data() + cl.speed.size() || speed < 1 ||
            speed >= static_cast<int64_t>(GameManager::GAME_SPEEDS.size())) {
            error = "--speed takes a whole number from 1 to 5, not '" + cl.speed + "'";
            return false;
        }
        options.speed_index = speed;
    }
    // A fixed default and not a random one: two runs without --seed play with the same seed.
    options.seed = cl.seed.value_or(1);
    if (cl.fixed_fps > 0) options.fixed_fps = cl.fixed_fps;
    options.store_backend = cl.store.empty() ? "local" : cl.store;
    // Left out, --seconds keeps the default already in options. The frame limit is copied as it
    // is, and unset means no limit.
    if (cl.seconds) options.max_seconds = *cl.seconds;
    options.max_frames = cl.frames;
    options.party_file = cl.party;
    if (!cl.difficulty.empty()) {
        const int64_t steps =
            options.mode == GameManager::ENDLESS ? GameManager::ENDLESS_STEPS : GameManager::BATTLE_STEPS;
        int64_t step = 0;
        const auto [last, bad] =
            std::from_chars(cl.difficulty.data(), cl.difficulty.data() + cl.difficulty.size(), step);
        if (bad != std::errc() || last != cl.difficulty.data() + cl.difficulty.size() || step < 1 ||
            step > steps) {
            error = "--difficulty takes a whole number from 1 to " + std::to_string(steps) + ", not '" +
                    cl.difficulty + "'";
            return false;
        }
        options.difficulty_step = step;
    }
    options.autoplay = cl.autoplay;
    options.perf_overlay = cl.perf_overlay;
    options.spells.clear();
    // Splits at the commas and skips empty pieces. For "a,,b", start goes 0, 2, 3 and gives "a",
    // nothing, "b"; it then becomes 5, past the size of 4, and the loop ends. The names themselves
    // are checked in start.
    for (size_t start = 0; !cl.spells.empty() && start <= cl.spells.size();) {
        size_t comma = cl.spells.find(',', start);
        if (comma == std::string::npos) comma = cl.spells.size();
        if (comma > start) options.spells.push_back(cl.spells.substr(start, comma - start));
        start = comma + 1;
    }
    return true;
}

namespace {

// Hands the code back so that a caller can report and return in one statement.
int refuse(int code, const std::string& message) {
    std::fprintf(stderr, "rowguard: %s\n", message.c_str());
    return code;
}

// SIGTERM and SIGINT ask the battle to stop at its next frame while this lives.
class StopOnSignals {
public:
    StopOnSignals() {
        // Cleared before the handlers go in, so a request left by an earlier battle cannot stop
        // this one and a new signal is not wiped out.
        BattleSession::clear_stop();
        struct sigaction action {};
        // The handler does nothing but store a number, which is allowed at any point a signal can
        // arrive. A lambda without captures is needed for it to convert to a plain function
        // pointer.
        action.sa_handler = [](int signal) { BattleSession::request_stop(signal); };
        sigemptyset(&action.sa_mask);
        sigaction(SIGTERM, &action, &previous_term_);
        sigaction(SIGINT, &action, &previous_int_);
    }
    ~StopOnSignals() {
        // Puts back what was there before, so signals regain their former effect once the battle
        // is over.
        sigaction(SIGTERM, &previous_term_, nullptr);
        sigaction(SIGINT, &previous_int_, nullptr);
    }
    StopOnSignals(const StopOnSignals&) = delete;
    StopOnSignals& operator=(const StopOnSignals&) = delete;

private:
    struct sigaction previous_term_ {};
    struct sigaction previous_int_ {};
};

// Stdout carries the summary alone: whatever else the game prints goes to stderr while this lives.
class SummaryOnlyStdout {
public:
    SummaryOnlyStdout() {
        // Text already buffered is sent to the real stdout before the switch; later it would come
        // out on stderr.
        std::fflush(stdout);
        fd_ = dup(STDOUT_FILENO);
        // If the copy of stdout could not be made, stdout is left alone, since there would be no
        // way back. restore then does nothing.
        if (fd_ >= 0) dup2(STDERR_FILENO, STDOUT_FILENO);
    }
    ~SummaryOnlyStdout() { restore(); }
    SummaryOnlyStdout(const SummaryOnlyStdout&) = delete;
    SummaryOnlyStdout& operator=(const SummaryOnlyStdout&) = delete;
    // May be called more than once: fd_ becomes -1 after the first time, so the destructor has
    // nothing left to do after an early call.
    void restore() {
        if (fd_ < 0) return;
        // What the game printed is still meant for stderr, so it has to leave the buffer before
        // stdout is switched back.
        std::fflush(stdout);
        dup2(fd_, STDOUT_FILENO);
        close(fd_);
        fd_ = -1;
    }

private:
    int fd_ = -1;
};

// Plays the battle in the scratch folder; the exit code, and the summary to print in json.
int play_headless(const engine::CommandLine& cl, const BattleSession::Options& options, std::string& json) {
    // A fresh user folder, so the battle neither reads nor changes the player's saves and two runs with
    // one seed start from the same profile: a copy of --profile, or a new one. When it cannot be made
    // the battle does not run at all.
    RunProfile user_dir;
    // user_dir is declared ahead of the session and so is destroyed after it, which keeps the
    // folder in place while the session shuts down.
    if (!user_dir.error().empty()) return refuse(BattleSession::EXIT_FAILED, user_dir.error());
    // A profile that cannot be copied counts as bad input, whereas a folder that cannot be made is
    // a failure of the run. The exit code tells the two apart.
    if (std::string error; !cl.profile.empty() && !user_dir.use_copy_of(cl.profile, error))
        return refuse(BattleSession::EXIT_BAD_INPUT, error);
    // The battle's sounds are kept count of by a server that opens no device (and so starts no sound
    // thread for the exit to wait on).
    const engine::AudioServer silent_audio(engine::AudioServer::Options{.silent = true});
    // The last frame is drawn only when a screenshot is asked for; the drawing starts before the battle
    // so that its pictures are made for it.
    std::unique_ptr<engine::RenderServer> server;
    if (!cl.screenshot.empty()) {
        server = std::make_unique<engine::RenderServer>();
        if (server->init(engine::RenderOptions::offscreen_canvas()) != engine::OK)
            return refuse(BattleSession::EXIT_FAILED,
                          "could not start the off-screen canvas for --screenshot");
    }
    int code = 0;
    {
        // The inner block ends the session, and with it the scene, before the render server is
        // shut down below.
        BattleSession session(options);
        std::string error;
        if (!session.start(error)) return refuse(BattleSession::EXIT_BAD_INPUT, error);
        session.on_progress = [](const std::string& line) { std::fprintf(stderr, "%s\n", line.c_str()); };
        session.run();
        // Drawn after run() has returned and while the session is alive, so the picture shows the
        // battle as it ended.
        if (server != nullptr) {
            engine::CanvasRenderer renderer;
            server->begin_frame();
            renderer.render(session.tree(), *server);
            server->end_frame();
            // A failed screenshot changes the exit code but not the summary, which is still built
            // below.
            if (server->save_screenshot(cl.screenshot) != engine::OK)
                code = refuse(BattleSession::EXIT_FAILED, "could not write the screenshot " + cl.screenshot);
        }
        // A stopped battle leaves json empty, so nothing is printed on stdout for it.
        if (session.end_reason() != "stopped") json = session.summary_json();
    }
    if (server != nullptr) server->shutdown();
    return code;
}

} // namespace

int run_battle_command(const engine::CommandLine& cl) {
    BattleSession::Options options;
    std::string error;
    if (!BattleSession::options_from(cl, options, error)) return refuse(BattleSession::EXIT_BAD_INPUT, error);
    // Headless: never a window and never a sound device.
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    std::string json;
    int code = 0;
    {
        // Declared before quiet, so the handlers stay in place until stdout has been restored and
        // the summary written.
        StopOnSignals signals;
        SummaryOnlyStdout quiet;
        code = play_headless(cl, options, json);
        // Has to come before the write, or the summary would go to stderr with the rest of the
        // output.
        quiet.restore();
        std::fwrite(json.data(), 1, json.size(), stdout);
        std::fflush(stdout);
    }
    // A stopped battle has written what was pending and removed its scratch folder: the process now
    // ends by the signal that stopped it, as the one who sent it expects.
    if (const int signal = BattleSession::stop_signal(); signal != 0) {
        std::fprintf(stderr, "rowguard: the battle was stopped by signal %d\n", signal);
        // The default action is set so that raise really ends the process, and the parent sees
        // death by that signal. The return below serves if raise comes back, and follows the
        // shell's custom: 130 for SIGINT (2), 143 for SIGTERM (15). A signal that came after the
        // last frame, but before the handlers were put back, ends the process here too, with its
        // summary already printed.
        std::signal(signal, SIG_DFL);
        std::raise(signal);
        return 128 + signal;
    }
    // A battle that failed to connect what it needs has not shown what it should: it fails.
    if (code == 0 && BattleCensus::failed_connections() > 0) {
        // Looked at only when everything else went well, so an earlier failure keeps its own exit
        // code. The summary is already on stdout by now; the exit code is what marks it as not to
        // be relied on.
        std::fprintf(stderr, "rowguard: the battle failed to connect what it needs:\n%s",
                     ConnectionFaults::describe().c_str());
        return BattleCensus::EXIT_FAILED_CONNECTION;
    }
    return code;
}

} // namespace game
