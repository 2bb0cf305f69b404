#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/dictionary.h"
#include "engine/core/ref_counted.h"
#include "engine/core/signal.h"

namespace game {

class ItemResource;

// What the battle director asks of the battle's item manager (items and idols the party owns). The
// item manager is built later; NullItemManager owns nothing and still reports its one generation.
class ItemManagerInterface {
public:
    virtual ~ItemManagerInterface() = default;
    // Generates the run's items; emits items_updated(true) when done.
    virtual void generate_items() = 0;
    // Passive tag text -> count of owned items of that scope ("everyone", "heroes", "back_heroes",
    // "front_heroes", "mobs", "spell").
    virtual engine::Dictionary get_item_tags(std::string_view scope) const = 0;
    virtual std::vector<std::string> get_spell_tags() const = 0;
    virtual std::vector<std::string> get_item_names() const = 0;
    // Owned idols that can be bought only once (record paths).
    virtual std::vector<std::string> get_boss_items() const = 0;
    // Adds an idol or item by record path.
    virtual void add_item(const std::string& item_path) = 0;
    virtual void add_icons() = 0;
    // Adds an item record (a purchase sets just_purchased, which lets a shop coupon add copies).
    virtual void add_item_record(const engine::Ref<ItemResource>& /*item*/, bool /*just_purchased*/ = false,
                                 bool /*emit*/ = true) {}
    // A paid purchase of the item at that path: the shop's coupon may add copies, and the whole
    // purchase is reported by one items_updated. The plain form adds the one item.
    virtual void add_purchased_item(const std::string& item_path) { add_item(item_path); }
    // Copies held of the item of that name.
    virtual int64_t get_item_count(std::string_view item_name) const {
        int64_t n = 0;
        for (const std::string& name : get_item_names())
            n += name == item_name ? 1 : 0;
        return n;
    }
    // The owned-items bar shown or hidden (an ascension screen hides it while it is open).
    virtual void set_item_bar_visible(bool /*visible*/) {}
    // Copies held of every item.
    virtual int64_t held_item_count() const { return static_cast<int64_t>(get_item_names().size()); }

    engine::Signal<bool> items_updated;
};

class NullItemManager : public ItemManagerInterface {
public:
    void generate_items() override { items_updated.emit(true); }
    engine::Dictionary get_item_tags(std::string_view) const override { return {}; }
    std::vector<std::string> get_spell_tags() const override { return {}; }
    std::vector<std::string> get_item_names() const override { return added_; }
    std::vector<std::string> get_boss_items() const override { return added_; }
    void add_item(const std::string& item_path) override {
        added_.push_back(item_path);
        items_updated.emit(false);
    }
    void add_icons() override {}

private:
    std::vector<std::string> added_;
};

} // namespace game
