#pragma once

// A tavern built from the scene registry on the game's composition root, alone or over a battle,
// and the small helpers the shop's tests share.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "common/game_root_test_support.h"
#include "engine/scene/timer.h"
#include "resources/hero_gen.h"
#include "resources/record_loader.h"
#include "scenes/managers/character_manager.h"
#include "scenes/objects/audio_button.h"
#include "scenes/objects/item_purchase_button.h"
#include "scenes/objects/localized_label.h"
#include "scenes/objects/purchase_button.h"
#include "scenes/screens/battle_scene.h"
#include "scenes/screens/tavern.h"
#include "services/game_manager.h"

namespace game {

class ShopTest : public GameRootTest {
protected:
    // The tavern opened as the battle HUD opens it; `closed` keeps it where the HUD hides it (above the
    // canvas), where cards take their offers without sliding.
    Tavern* open_tavern(bool with_battle, bool closed = false) {
        gm->restart_game();
        for (const engine::Variant& lesson : gm->progress().tutorial.keys())
            gm->progress().tutorial.set(lesson, true);
        if (with_battle) {
            EXPECT_EQ(harness->set_scene(BattleScene::PATH), engine::OK);
            harness->advance_frames(1);
            battle = dynamic_cast<BattleScene*>(harness->get_scene());
        }
        std::unique_ptr<engine::Node> made = registry.instantiate(Tavern::PATH);
        tavern = dynamic_cast<Tavern*>(made.get());
        if (tavern == nullptr) return nullptr;
        if (with_battle) tavern->set_battle(battle);
        if (closed) tavern->set_position(engine::Vector2(0, -245));
        harness->tree().get_root()->add_child(std::move(made));
        settle();
        return tavern;
    }
    // Long enough for a restock with its slides to end.
    void settle() { harness->advance_seconds(2.5); }

    engine::Ref<CharClass> hero_class(const char* file) const {
        return services->records().load<CharClass>(std::string("resources/heroes/") + file);
    }
    engine::Ref<ItemResource> item(const std::string& path) const {
        return services->records().load<ItemResource>(path);
    }
    // Puts a fixed offer of a class on a hero card.
    void offer(PurchaseButton* card, const engine::Ref<CharClass>& cls, const std::string& type,
               int64_t price, bool evolved = false, bool ascended = false) {
        card->character_dict = gm->heroes().create_hero(3.0, false, cls);
        card->current_resource = cls;
        card->hero_prio_names = {cls->char_name};
        card->char_type = type;
        card->price = price;
        card->hired = false;
        card->generate_evolved = evolved;
        card->generate_ascended = ascended;
    }

    BattleScene* battle = nullptr;
    Tavern* tavern = nullptr;
};

} // namespace game
