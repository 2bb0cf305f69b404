#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/dictionary.h"
#include "engine/io/fault_injecting_file_system.h"
#include "engine/io/file_system.h"
#include "resources/keys/profile_keys.h"
#include "resources/keys/unit_keys.h"

// Helpers for the tests of saves, records and mods.

// Installs a fault-injecting file layer over the real one while it lives.
class ScopedFaultyFileSystem {
public:
    ScopedFaultyFileSystem()
        : faults_(engine::FileSystem::real()), previous_(engine::FileSystem::set_current(&faults_)) {}
    ~ScopedFaultyFileSystem() { engine::FileSystem::set_current(previous_); }
    ScopedFaultyFileSystem(const ScopedFaultyFileSystem&) = delete;
    ScopedFaultyFileSystem& operator=(const ScopedFaultyFileSystem&) = delete;

    engine::FaultInjectingFileSystem& faults() { return faults_; }

private:
    engine::FaultInjectingFileSystem faults_;
    engine::FileSystem* previous_;
};

// The bytes of a file, or empty when it cannot be read.
inline std::vector<uint8_t> file_bytes(const std::string& path) {
    std::vector<uint8_t> bytes;
    if (engine::FileSystem::read_file(path, bytes) != engine::OK) bytes.clear();
    return bytes;
}

// A small profile dictionary that passes validation, tagged with a number.
inline engine::Dictionary sample_profile(int64_t n) {
    engine::Dictionary d;
    d.set(game::keys::profile::VERSION, 1.115);
    d.set(game::keys::profile::SKILL_POINTS, n);
    d.set(game::keys::profile::UNLOCKED_SKILLS, engine::Array{int64_t{1}, int64_t{2}});
    d.set(game::keys::profile::EVENTS, engine::Dictionary{{"kills", 10.5}});
    return d;
}

// An adventure save holding every required key with its type, tagged with a number.
inline engine::Dictionary sample_adventure(int64_t n) {
    engine::Dictionary d;
    d.set("adventure_difficulty", int64_t{2});
    d.set("current_difficulty", int64_t{3});
    d.set("waves_override", int64_t{0});
    d.set("current_blueprints", engine::Array{"idol_a"});
    d.set("current_asc_kills", 12.5);
    d.set("asc_kills_needed", int64_t{40});
    d.set("current_buildings", engine::Dictionary());
    d.set("item_array", engine::Array{"ITEM_SWORD"});
    d.set("party_array", engine::Array{engine::Dictionary{{game::keys::HERO_NAME, "Algyn"}}});
    d.set("current_battle", n);
    d.set("skill_list", engine::Dictionary());
    d.set("adventure_skills", engine::Dictionary());
    d.set("coins", int64_t{500});
    d.set("supply_current", int64_t{3});
    d.set("supply_max", int64_t{10});
    d.set("latest_seed", int64_t{12345});
    d.set("latest_hero_index", int64_t{7});
    d.set("saved_maps", engine::Array());
    d.set("difficulty_mod", 0.0);
    d.set("tavern_dict", engine::Dictionary());
    d.set("loops", int64_t{0});
    return d;
}
