#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/core/dictionary.h"
#include "engine/core/dictionary_pool.h"
#include "engine/core/string_name.h"
#include "interfaces/tag_check_manager_interface.h"
#include "interfaces/tag_rules_factory_interface.h"
#include "resources/keys/stat_keys.h"
#include "scenes/managers/tag_name_set.h"

namespace engine {
class TranslationServer;
} // namespace engine

namespace game {

class Character;
class GameManager;
class StatusRowInterface;

// The tag rules of one unit (its `tag_manager`): statuses with their lengths, intensities, stacks and
// countdown, the per-second status tick, the damage-tag pass of every hit and heal, the targeted pass
// that puts statuses on a receiver, and the charge-speed factors. Every operation works on the
// dictionaries it is given, changes the status dictionary in place and returns it.
//
// Live passes build no texts and, once the names they read are interned, allocate nothing.
class TagCheckManager : public TagCheckManagerInterface {
public:
    static constexpr double ELEM_INFLICT_CHANCE = 0.15;
    static constexpr double COUNTER_CHANCE = 0.5;
    static constexpr double MONEYBAGS_CHANCE = 0.5;
    static constexpr double SMALL_MONEYBAGS_CHANCE = 0.25;
    static constexpr std::array<std::string_view, 6> TRACKED_STATS = keys::STAT_KEY_VIEWS;
    static constexpr int64_t THRILL_CAP = 5;
    static constexpr int64_t THRILLING_SPEED_CAP = 3;
    static constexpr int64_t FREEZE_TICKS = 5;
    static constexpr int64_t NOVA_SIZE = 12;
    // The attack value of the critical-damage item ("crit_dam_up", read as value / 10 by the hit):
    // 10 leaves critical damage as it is, and each copy of Executioner's Edge adds 10 (100%).
    static constexpr double CRIT_DAM_UP_NEUTRAL = 10.0;
    static constexpr double CRIT_DAM_UP_PER_COPY = 10.0;

    enum StatusType : int64_t { DEFAULT = 0, BUFF = 1, DEBUFF = 2 };

    explicit TagCheckManager(Character& parent);

    Character* parent_char = nullptr;

    static StatusType classify(std::string_view name);

    // --- statuses and their lifecycle ---
    engine::Dictionary add_status_tag(const engine::Dictionary& status, const engine::StringName& name,
                                      int64_t length) override;
    int64_t get_modified_length(const engine::Dictionary& status, int64_t pre_length, StatusType type,
                                bool refresh, double current_length = 0.0) const;
    engine::Dictionary remove_status_tag(const engine::Dictionary& status, std::string_view name) override;
    engine::Dictionary add_intensity_tag(const engine::Dictionary& status, const engine::Dictionary& incoming,
                                         std::string_view name);
    engine::Dictionary add_stack_tag(const engine::Dictionary& status, const engine::Dictionary& incoming,
                                     std::string_view name);
    double get_intensity(const engine::Dictionary& passive, const engine::Dictionary& status,
                         std::string_view name) const;
    engine::Dictionary decrement_status_tags(const engine::Dictionary& status);

    // --- the per-second tick ---
    engine::Dictionary process_status_tick(const engine::Dictionary& passive,
                                           const engine::Dictionary& status, const engine::Dictionary& items,
                                           double level) override;

    // --- charge speed ---
    double check_charge_tags(const engine::Dictionary& passive, const engine::Dictionary& status,
                             const engine::Dictionary& items, double base_charge_speed, double speed_scale,
                             engine::Dictionary* breakdown = nullptr) override;

    // --- damage pass ---
    CombatUnit::DamageTagResult
    check_damage_tags(const engine::Dictionary& passive, const engine::Dictionary& status,
                      const engine::Dictionary& attack_tags, const engine::Dictionary& items, double amount,
                      double attack_mult, CombatUnit* source, bool sender_alive,
                      const engine::Dictionary& snapshot, TargetHitReport* report = nullptr) override;
    // The active skill's value / 100 when the two types agree (both empty always agree), else 0.
    double get_skill_percentage(std::string_view skill, std::string_view type_needed = {},
                                std::string_view type_supplied = {}) const;

    // --- targeted passes ---
    engine::Dictionary check_targeted_tags_pre(const engine::Dictionary& status,
                                               const engine::Dictionary& attack_tags,
                                               Character* sender) override;
    CombatUnit::PostTagResult
    check_targeted_tags_post(const engine::Dictionary& status, const engine::Dictionary& attack_tags,
                             const engine::Dictionary& attack_stats, const engine::Dictionary& items,
                             const engine::Dictionary& resistances, Character* sender, bool target_alive,
                             bool hit_connected, bool sender_alive, int64_t cast_id,
                             std::string_view ability_name) override;

    // A reduced targeted pass that nothing in the game calls: no gate, no ignore-debuff roll, no special
    // text, and no sources recorded by its tag walk.
    CombatUnit::PostTagResult
    check_targeted_tags_fast(const engine::Dictionary& status, const engine::Dictionary& attack_tags,
                             const engine::Dictionary& attack_stats, const engine::Dictionary& items,
                             const engine::Dictionary& resistances, Character* sender, int64_t cast_id,
                             std::string_view ability_name);

    // Tag texts: "key" for a true value, "key:number" for a number, other values left out, joined
    // with ", "; and a text split at "," into its non-empty parts, each trimmed of spaces.
    static std::string parse_tags_as_string(const engine::Dictionary& tags);
    static std::vector<std::string> split_tags(std::string_view text);

    // --- stats, attack tags and reactions ---
    engine::Dictionary get_temp_stats(const engine::Dictionary& raw_stats, const engine::Dictionary& status,
                                      const engine::Dictionary& passive, const engine::Dictionary& items,
                                      int64_t fatigue, bool evolved, bool ascended, bool ultimate = false,
                                      bool with_breakdown = false) override;
    engine::Dictionary get_health_adjustments(const engine::Dictionary& items,
                                              const engine::Dictionary& passive, double base_max_health,
                                              bool evolved, bool ascended,
                                              engine::Dictionary* breakdown = nullptr) override;
    engine::Dictionary append_attack_tags(const engine::Dictionary& passive, const engine::Dictionary& status,
                                          const engine::Dictionary& items,
                                          const engine::Dictionary& attack_tags) override;
    PassiveAndStatus after_ability_effects(const engine::Dictionary& passive,
                                           const engine::Dictionary& status, double level) override;
    void check_on_damage_dealt(const engine::Dictionary& attack_tags, const engine::Dictionary& passive,
                               const engine::Dictionary& status, const engine::Dictionary& items,
                               double damage) override;
    CombatUnit::AfterAttackedResult after_attacked_effects(const engine::Dictionary& passive,
                                                           const engine::Dictionary& status,
                                                           const engine::Dictionary& items, double level,
                                                           Character* sender, int64_t attacks_taken) override;
    void check_on_zero_health(const engine::Dictionary& passive, const engine::Dictionary& status) override;
    engine::Dictionary check_event(std::string_view event_name, double amount,
                                   const engine::Dictionary& passive, const engine::Dictionary& status,
                                   const engine::Dictionary& items) override;
    // Found from which of the tags check_event reads first the unit holds, once while the three
    // dictionaries keep their layout versions.
    bool listens_to_event(BattleEventKind kind, const engine::Dictionary& passive,
                          const engine::Dictionary& status, const engine::Dictionary& items) override;
    uint32_t event_kinds_heard() const override;
    // An element hit on a unit that carries a matching debuff may use it up for an extra effect
    // ("fire", "lightning", "ice" or "ignite_oily"); status is changed in place.
    void check_combination_tags(Character* from, const engine::Dictionary& stats, int64_t cast_id,
                                std::string_view ability_name, std::string_view element,
                                const engine::Dictionary& attack_tags, engine::Dictionary& status,
                                const engine::Dictionary& resistances);
    // Ends haste and slow, freezes the unit and adds "frozen" for FREEZE_TICKS.
    engine::Dictionary apply_freeze(Character* from, engine::Dictionary status);

    // The companion keys of a status: "<name>_intensity" and "<name>_stacks" ("gain_power" keeps its
    // strength in "power_intensity"). Interned once per name.
    static const engine::StringName& intensity_key(const engine::StringName& name);
    static const engine::StringName& stacks_key(const engine::StringName& name);

private:
    // The steps of the long passes, each in the file of its pass.
    friend class TargetedPostPass;
    friend class DamagePass;
    friend class TempStatsPass;

    // The unit's status icon row (handed to the unit by its scene).
    StatusRowInterface* status_row();
    GameManager* game() const;
    // The game's random streams, through the unit's director (null, reported, when it has none).
    RNG* random() const;
    const engine::Dictionary& skills() const;
    const engine::Dictionary& map_mods() const;
    // The catalogue the reasons of a breakdown are written in: the one of the unit's tree (the sheet
    // reads a unit's breakdown while the unit is on the field).
    const engine::TranslationServer& breakdown_texts() const;
    void set_status(engine::Dictionary& status, const engine::StringName& name, int64_t length);
    engine::Dictionary add_status(engine::Dictionary status, const engine::StringName& name, int64_t length);
    engine::Dictionary remove_status(engine::Dictionary status, const engine::StringName& name);
    // The operations above by interned name, for the passes that hold their names already.
    engine::Dictionary add_intensity(const engine::Dictionary& status, const engine::Dictionary& incoming,
                                     const engine::StringName& name);
    double intensity_of(const engine::Dictionary& passive, const engine::Dictionary& status,
                        const engine::StringName& name) const;
    double skill_percentage(const engine::StringName& skill, std::string_view type_needed = {},
                            std::string_view type_supplied = {}) const;

public:
    // Which of the charge factors' names the unit's status, passive and item dictionaries hold, and where
    // their values are; good while the three dictionaries keep their layout versions.
    struct ChargeScan {
        static constexpr size_t NAMES = 10;
        static constexpr size_t ITEMS = 2;
        uint64_t status_version = 0, passive_version = 0, item_version = 0;
        uint32_t in_status = 0, in_passive = 0, in_items = 0;
        const engine::Variant* values[NAMES] = {};
        const engine::Variant* item_values[ITEMS] = {};
    };

private:
    ChargeScan charge_scan_;
    // The kinds of battle event the unit's rules listen to (a bit per kind), good while the passive,
    // status and item dictionaries keep these layout versions.
    struct EventListening {
        uint64_t passive_version = 0, status_version = 0, item_version = 0;
        uint32_t kinds = 0;
    };
    EventListening event_listening_;

    // Names the countdown removes, kept between ticks so the tick allocates nothing once warm.
    std::vector<engine::StringName> expired_;
    bool missing_row_reported_ = false;

    // What the live stat passes hand back, kept so that a warm pass allocates nothing: the result
    // dictionaries are the rules' own and the next live call overwrites them; a stats dictionary is handed
    // back again while a live pass of the same kind gives the same stats. Each is made when first needed.
    struct LiveResults {
        std::optional<engine::Dictionary> stats_out;                 // {"stats", "breakdown"}
        std::optional<engine::Dictionary> health_out;                // {"max_hp"}
        std::array<std::optional<engine::Dictionary>, 2> last_stats; // of a plain pass and of an ultimate one
        // Where the six tracked stats stand in the raw stats last read, found again only when that
        // dictionary's layout changes: their places in its order and their values (null when absent), and
        // how many other entries it holds.
        struct StatSlots {
            uint64_t layout = 0;
            std::array<int64_t, 6> index{};
            std::array<const engine::Variant*, 6> at{};
            int64_t others = 0;
        };
        StatSlots source;
        // Where the tracked stats stand in a stats dictionary a live pass made, while it keeps the layout it
        // was made with, and the layout of the raw stats it was copied from.
        struct KeptSlots {
            uint64_t layout = 0;
            uint64_t source_layout = 0;
            std::array<engine::Variant*, 6> at{};
        };
        std::array<KeptSlots, 2> kept; // of each last stats dictionary
        // The stats dictionaries the live passes made, made when first needed: one nobody holds any more
        // (the unit lets go of its old stats when it takes the new ones) is written again, only its stats'
        // values when it holds the raw stats' keys.
        struct Made {
            std::optional<engine::Dictionary> stats;
            KeptSlots slots;
        };
        std::array<Made, 4> made;
        // The places of the result dictionaries' values, while each keeps its layout.
        uint64_t stats_out_layout = 0;
        std::array<engine::Variant*, 2> stats_out_at{};
        uint64_t health_out_layout = 0;
        engine::Variant* health_out_at = nullptr;
    };
    const LiveResults::StatSlots& stat_slots(const engine::Dictionary& raw_stats);
    // What a temporary-stats pass found in the statuses, items and skills it was handed, and an attack's
    // enrichment in the passives, statuses and items.
    std::array<KeptScan, 3> temp_scans_;
    std::array<KeptScan, 3> attack_scans_;
    engine::Dictionary live_stats_result(const engine::Dictionary& stats);
    engine::Dictionary live_health_result(double max_hp);
    LiveResults live_;

    // The last enrichments by action, so that an action whose tags and additions are unchanged gets the same
    // dictionary again (enriched tags are read-only to every holder), and the scratch list of the writes.
    static constexpr size_t MAX_KEPT_ACTIONS = 8;
    std::vector<std::pair<engine::Dictionary, engine::Dictionary>> last_attacks_;
    // New enrichments are written into ones nobody holds any more.
    engine::DictionaryPool attack_copies_{4 * MAX_KEPT_ACTIONS};
    size_t next_kept_action_ = 0;
    std::vector<std::pair<engine::StringName, engine::Variant>> attack_writes_;
    template <class Overlay>
    engine::Dictionary enriched(const engine::Dictionary& action, const Overlay& out);
};

// The factory the composition root installs: every unit gets a TagCheckManager of its own.
class TagCheckManagerFactory : public TagRulesFactoryInterface {
public:
    static const TagCheckManagerFactory& instance();
    std::unique_ptr<TagCheckManagerInterface> create(Character& unit) const override;
};

} // namespace game
