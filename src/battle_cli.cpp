#include "battle_cli.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <system_error>

#include <unistd.h>

#include "engine/app/command_line.h"
#include "engine/core/deferred_queue.h"
#include "engine/core/string_name.h"
#include "engine/io/json.h"
#include "engine/random/global_rng.h"
#include "engine/scene/scene_registry.h"
#include "engine/scene/scene_tree.h"
#include "game_services.h"
#include "interfaces/battle_results_interface.h"
#include "resources/hero_gen.h"
#include "scenes/characters/hero.h"
#include "scenes/characters/mob.h"
#include "scenes/managers/character_manager.h"
#include "scenes/managers/difficulty_manager.h"
#include "scenes/objects/magic_panel.h"
#include "scenes/screens/battle_results.h"
#include "scenes/screens/battle_scene.h"
#include "scratch_user_dir.h"
#include "services/game_manager.h"
#include "services/rng.h"

namespace game {

using engine::Dictionary;
using engine::StringName;
using engine::Variant;

const std::vector<std::string>& BattleSession::default_party_classes() {
    static const std::vector<std::string> classes{
        "KNIGHT_CLASS_NAME", "WARRIOR_CLASS_NAME", "RANGER_CLASS_NAME",  "WIZARD_CLASS_NAME",
        "CLERIC_CLASS_NAME", "ROGUE_CLASS_NAME",   "PALADIN_CLASS_NAME", "DRUID_CLASS_NAME"};
    return classes;
}

namespace {

// A hero class by its record name ("KNIGHT_CLASS_NAME") or its short name ("knight"); null when the
// game has no such hero class.
engine::Ref<CharClass> hero_class_named(const std::string& name) {
    const HeroGen::Sources& sources = HeroGen::sources();
    if (!sources.hero_resources) return {};
    std::string upper;
    for (char c : name)
        upper += static_cast<char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
    const std::string long_name = upper + "_CLASS_NAME";
    for (const engine::Ref<CharClass>& cls : sources.hero_resources())
        if (cls && (cls->char_name == name || cls->char_name == long_name)) return cls;
    return {};
}

} // namespace

engine::Array BattleSession::default_party(double level) {
    engine::Array party;
    for (const std::string& name : default_party_classes()) {
        engine::Ref<CharClass> cls = hero_class_named(name);
        if (!cls) continue;
        Dictionary hero = HeroGen::create_hero(level, false, cls);
        if (!hero.is_empty()) party.append(hero);
    }
    return party;
}

BattleSession::BattleSession(Options options) : options_(std::move(options)) {
    cosmetic_ = std::make_unique<engine::ScopedGlobalRng>(options_.cosmetic_seed.value_or(options_.seed));
    registry_ = std::make_unique<engine::SceneRegistry>();
    GameServices::register_scenes(*registry_);
    tree_ = std::make_unique<engine::SceneTree>();
    tree_->set_scene_registry(registry_.get());
    GameServices::seed(options_.seed);
    GameServices::Options service_options;
    service_options.store_backend = options_.store_backend;
    services_ = std::make_unique<GameServices>(*tree_, service_options);
    tree_->step(1.0 / 60.0);
}

bool BattleSession::start(std::string& error) {
    if (!BattleScene::is_playable_map(options_.map) && !(options_.final_battle && options_.map == 5)) {
        error = "unknown map " + std::to_string(options_.map) + " (maps 1-5 and 7-11)";
        return false;
    }
    if (options_.mode < GameManager::BATTLE || options_.mode > GameManager::ADVENTURE) {
        error = "unknown mode " + std::to_string(options_.mode);
        return false;
    }
    engine::Array party;
    if (!options_.party.is_empty()) {
        if (!complete_party(options_.party, party, error)) return false;
    } else if (!options_.party_file.empty()) {
        if (!read_party_file(options_.party_file, party, error)) return false;
    } else {
        party = default_party(options_.party_level);
    }
    GameManager* gm = services_->game_manager();
    gm->game_mode = static_cast<GameManager::GameMode>(options_.mode);
    gm->current_map = options_.map;
    gm->turbo_mode = options_.turbo;
    gm->boss_rush = options_.boss_rush;
    gm->final_battle = options_.final_battle;
    gm->active_map_mods = options_.map_mods;
    // The run fights with the skills bought on the profile's tree, doubled on an "extra_skilled" map.
    gm->active_skill_tags = gm->build_active_skill_tags();
    if (gm->active_map_mods.has("extra_skilled")) {
        for (int64_t i = 0; i < gm->active_skill_tags.size(); ++i)
            gm->active_skill_tags.set(gm->active_skill_tags.key_at(i),
                                      gm->active_skill_tags.value_at(i).as_int() * 2);
    }
    gm->game_speed = options_.speed_index;
    gm->party_array = party;
    gm->game_active = true;
    if (options_.autoplay) {
        gm->idle_mode = true;
        for (const char* key :
             {"auto_hero", "auto_item", "auto_idol", "auto_ascend", "auto_magic", "auto_bomb"})
            gm->autoplay_settings.set(engine::StringName(key), true);
    }
    if (!options_.spells.empty()) {
        const std::vector<engine::Ref<MagicResource>> catalogue = MagicPanel::load_catalogue();
        for (const std::string& tag : options_.spells)
            if (!MagicPanel::find_spell(catalogue, MagicPanel::convert_spell_tag(tag))) {
                error = "unknown spell '" + tag + "'";
                return false;
            }
    }

    auto scene = std::make_unique<BattleScene>();
    scene_ = scene.get();
    // Without a player to press Continue, a played-through battle ends on the scene's own record of
    // its results unless the statistics screen is asked for.
    if (!options_.statistics_screen) scene_->set_results(nullptr);
    if (options_.prepare_scene) options_.prepare_scene(*scene_);
    tree_->change_scene_to_node(std::move(scene));
    if (!options_.spells.empty()) {
        SpellPanelInterface* panel = scene_->spell_panel();
        panel->show_up(true);
        for (const std::string& tag : options_.spells)
            panel->add_spell(tag);
    }
    // Each wave's digest is taken as it begins, inside the battle's own step.
    director()->wave_started.connect(director(), [this](int64_t) { record_wave(); });
    return true;
}

bool BattleSession::complete_party(const engine::Array& given, engine::Array& party, std::string& error) {
    party.clear();
    if (given.is_empty()) {
        error = "the party is empty";
        return false;
    }
    if (given.size() > MAX_PARTY) {
        error = "the party has " + std::to_string(given.size()) + " heroes (at most " +
                std::to_string(MAX_PARTY) + ")";
        return false;
    }
    for (int64_t i = 0; i < given.size(); ++i) {
        const std::string where = "party entry " + std::to_string(i + 1);
        if (!given[i].is_dictionary()) {
            error = where + " is not a hero dictionary";
            return false;
        }
        const Dictionary entry = given[i].as_dictionary();
        const Variant* cls_name = entry.getptr(StringName("hero_class"));
        if (cls_name == nullptr || !cls_name->is_string() || cls_name->as_string().empty()) {
            error = where + " has no \"hero_class\"";
            return false;
        }
        engine::Ref<CharClass> cls = hero_class_named(cls_name->as_string());
        if (!cls) {
            error = where + ": unknown hero class '" + cls_name->as_string() + "'";
            return false;
        }
        double level = 5.0;
        if (const Variant* l = entry.getptr(StringName("level"))) {
            if (!l->is_num() || !std::isfinite(l->as_float()) || l->as_float() < 1.0 ||
                l->as_float() > 1000.0) {
                error = where + ": \"level\" must be a number from 1 to 1000";
                return false;
            }
            level = l->as_float();
        }
        Dictionary hero = HeroGen::create_hero(level, false, cls);
        if (hero.is_empty()) {
            error = where + ": no hero could be made of class '" + cls_name->as_string() + "'";
            return false;
        }
        // The given keys win where they have the template's type; anything else is refused.
        for (const auto& [key, value] : entry) {
            const Variant* known = hero.getptr(key);
            if (known == nullptr) continue;
            const bool both_numbers = known->is_num() && value.is_num();
            const bool both_texts = (known->is_string() || known->is_string_name()) &&
                                    (value.is_string() || value.is_string_name());
            if (!both_numbers && !both_texts && known->get_type() != value.get_type()) {
                error = where + ": \"" + key.as_string() + "\" has the wrong type";
                return false;
            }
            const std::string k = key.as_string();
            if (k == "level" || k == "hero_class") continue;
            hero.set(key, value);
        }
        party.append(hero);
    }
    return true;
}

bool BattleSession::read_party_file(const std::string& path, engine::Array& party, std::string& error) {
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (f == nullptr) {
        error = "cannot read the party file '" + path + "'";
        return false;
    }
    std::string text;
    char buffer[4096];
    size_t n = 0;
    constexpr size_t LIMIT = 4u << 20;
    while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0 && text.size() <= LIMIT)
        text.append(buffer, n);
    std::fclose(f);
    if (text.size() > LIMIT) {
        error = "the party file '" + path + "' is larger than 4 MiB";
        return false;
    }
    const std::optional<Variant> parsed = engine::JSON::parse(text);
    if (!parsed) {
        error = "the party file '" + path + "' is not valid JSON";
        return false;
    }
    if (!parsed->is_array()) {
        error = "the party file '" + path + "' does not hold a list of hero dictionaries";
        return false;
    }
    if (!complete_party(parsed->as_array(), party, error)) {
        error = "the party file '" + path + "': " + error;
        return false;
    }
    return true;
}

BattleSession::~BattleSession() {
    scene_ = nullptr;
    tree_.reset();
    services_.reset();
    engine::DeferredQueue::global().clear();
    registry_.reset();
    cosmetic_.reset();
}

GameManager* BattleSession::game_manager() const {
    return services_->game_manager();
}

CharacterManager* BattleSession::director() const {
    return scene_ != nullptr ? scene_->director() : nullptr;
}

int64_t BattleSession::game_overs() const {
    const CharacterManager* d = director();
    return d != nullptr ? d->game_over_shown : 0;
}

int64_t BattleSession::results_shown() const {
    if (scene_ == nullptr) return 0;
    if (options_.statistics_screen)
        for (engine::Node* child : scene_->get_children())
            if (const auto* results = dynamic_cast<const BattleResults*>(child)) return results->shown();
    return scene_->null_results().shown;
}

bool BattleSession::is_over() const {
    return !end_reason_.empty();
}

void BattleSession::step_frame() {
    tree_->step(1.0 / std::max(options_.fixed_fps, 1));
    ++frames_;
    seconds_ += 1.0 / std::max(options_.fixed_fps, 1);
    if (on_frame) on_frame(*this);
    const CharacterManager* d = director();
    if (d == nullptr) {
        end_reason_ = "no_battle";
    } else if (results_shown() > 0) {
        end_reason_ = "results";
    } else if (d->game_over_shown > 0) {
        end_reason_ = "game_over";
    } else if (options_.stop_at_wave > 0 && d->current_wave() >= options_.stop_at_wave) {
        end_reason_ = "wave_limit";
    } else if (seconds_ >= options_.max_seconds) {
        end_reason_ = "time_limit";
    }
}

void BattleSession::run() {
    while (!is_over())
        step_frame();
    // A lost battle's summary is built as the statistics screen would be opened from the game over.
    CharacterManager* d = director();
    if (d != nullptr && end_reason_ != "results") {
        d->update_battle_stats(d->get_stats());
        d->battle_stats.set(StringName("wave_reached"), d->current_wave());
    }
    if (on_progress) {
        char line[160];
        std::snprintf(line, sizeof line, "battle over (%s) at wave %lld after %.1f s of battle, %lld frames",
                      end_reason_.c_str(), static_cast<long long>(d != nullptr ? d->current_wave() : 0),
                      seconds_, static_cast<long long>(frames_));
        on_progress(line);
    }
}

BattleSession::WaveDigest BattleSession::make_digest() const {
    WaveDigest w;
    const CharacterManager* d = director();
    const GameManager* gm = game_manager();
    if (d == nullptr || gm == nullptr) return w;
    w.wave = d->current_wave();
    for (const Hero* h : d->heroes)
        w.kills += h->battle_stats.get(StringName("enemies_killed"), int64_t{0}).as_int();
    for (const auto& [name, entry] : d->dead_mobs)
        if (entry.is_dictionary())
            w.dead_mobs += entry.as_dictionary().get(StringName("count"), int64_t{0}).as_int();
    w.coins = static_cast<double>(gm->coins);
    w.skill_points = gm->skill_points;
    w.difficulty = gm->difficulty_mod;
    if (const DifficultyManager* diff = scene_->difficulty()) w.tier = diff->difficulty;
    for (const Hero* h : d->heroes) {
        w.health_sum += h->current_health;
        w.status_count += h->status_tags.size();
    }
    for (const Mob* m : d->mobs) {
        w.health_sum += m->current_health;
        w.status_count += m->status_tags.size();
    }
    for (int s = 0; s < RNG::STREAM_COUNT; ++s)
        w.draws.push_back(RNG::singleton().stream_position(static_cast<RNG::Stream>(s)));
    return w;
}

void BattleSession::record_wave() {
    const CharacterManager* d = director();
    if (d == nullptr || d->current_wave() == last_wave_) return;
    last_wave_ = d->current_wave();
    digests_.push_back(make_digest());
}

std::string BattleSession::WaveDigest::to_string() const {
    char text[256];
    std::snprintf(
        text, sizeof text,
        "wave %lld kills %lld dead %lld coins %.17g sp %lld diff %.17g tier %lld hp %.17g statuses %lld",
        static_cast<long long>(wave), static_cast<long long>(kills), static_cast<long long>(dead_mobs), coins,
        static_cast<long long>(skill_points), difficulty, static_cast<long long>(tier), health_sum,
        static_cast<long long>(status_count));
    std::string out = text;
    for (uint64_t d : draws) {
        out += ' ';
        out += std::to_string(d);
    }
    return out;
}

std::string BattleSession::digest_text() const {
    std::string out;
    for (const WaveDigest& w : digests_)
        out += w.to_string() + "\n";
    return out;
}

Dictionary BattleSession::summary() const {
    const CharacterManager* d = director();
    return d != nullptr ? d->battle_stats : Dictionary();
}

std::string BattleSession::summary_json() const {
    Dictionary out = summary().duplicate(true);
    // The icon is a texture path or nothing; the summary keeps it as text.
    out.set(StringName("outcome"), end_reason_);
    return engine::JSON::stringify(out, 2) + "\n";
}

// --- the command line --------------------------------------------------------------------------------

namespace {

int usage_error(const std::string& message) {
    std::fprintf(stderr, "rowguard: %s\n", message.c_str());
    return BattleSession::EXIT_BAD_INPUT;
}

bool parse_int(const std::string& text, int64_t& out) {
    if (text.empty()) return false;
    char* end = nullptr;
    errno = 0;
    const long long v = std::strtoll(text.c_str(), &end, 10);
    if (errno != 0 || end == nullptr || *end != '\0') return false;
    out = v;
    return true;
}

} // namespace

int run_battle_command(const engine::CommandLine& cl) {
    BattleSession::Options options;
    int64_t map = 0;
    if (!parse_int(cl.battle, map) || !BattleScene::is_playable_map(map))
        return usage_error("unknown map '" + cl.battle + "' for --battle (maps 1-5 and 7-11)");
    options.map = map;
    if (cl.mode.empty() || cl.mode == "battle") {
        options.mode = GameManager::BATTLE;
    } else if (cl.mode == "endless") {
        options.mode = GameManager::ENDLESS;
    } else {
        return usage_error("unknown mode '" + cl.mode + "' for --mode (battle or endless)");
    }
    if (!cl.speed.empty()) {
        int64_t speed = 0;
        if (!parse_int(cl.speed, speed) || speed < 1 ||
            speed >= static_cast<int64_t>(GameManager::GAME_SPEEDS.size()))
            return usage_error("bad speed index '" + cl.speed + "' for --speed (1 to 5)");
        options.speed_index = speed;
    }
    options.seed = cl.seed.value_or(1);
    if (cl.fixed_fps > 0) options.fixed_fps = cl.fixed_fps;
    options.store_backend = cl.store.empty() ? "local" : cl.store;
    if (cl.seconds) options.max_seconds = *cl.seconds;
    options.party_file = cl.party;
    options.autoplay = cl.autoplay;
    for (size_t start = 0; !cl.spells.empty() && start <= cl.spells.size();) {
        size_t end = cl.spells.find(',', start);
        if (end == std::string::npos) end = cl.spells.size();
        if (end > start) options.spells.push_back(cl.spells.substr(start, end - start));
        start = end + 1;
    }

    // Headless: never a window and never a sound device.
    if (cl.headless) {
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
    }
    // Stdout carries the summary alone: whatever else the game prints goes to stderr meanwhile.
    std::fflush(stdout);
    const int summary_fd = dup(STDOUT_FILENO);
    if (summary_fd >= 0) dup2(STDERR_FILENO, STDOUT_FILENO);
    auto restore_stdout = [summary_fd] {
        if (summary_fd < 0) return;
        std::fflush(stdout);
        dup2(summary_fd, STDOUT_FILENO);
        close(summary_fd);
    };
    ScratchUserDir user_dir;
    BattleSession session(options);
    std::string error;
    if (!session.start(error)) {
        restore_stdout();
        return usage_error(error);
    }
    session.on_progress = [](const std::string& line) { std::fprintf(stderr, "%s\n", line.c_str()); };
    session.run();
    const std::string json = session.summary_json();
    restore_stdout();
    std::fwrite(json.data(), 1, json.size(), stdout);
    std::fflush(stdout);
    return 0;
}

} // namespace game
