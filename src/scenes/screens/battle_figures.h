#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/core/color.h"
#include "engine/core/ref_counted.h"
#include "engine/core/vector2.h"
#include "engine/core/weak_ref.h"
#include "engine/nodes2d/node2d.h"
#include "engine/nodes2d/sprite_frames.h"

namespace game {

class Character;
class CharacterManager;
class SpawnNode;

// The fighters as the player sees them: every hero, summon and mob of the running battle drawn from
// its strip, playing the animation the unit plays (mobs face the party), lower units in front, with
// its health bar and, for heroes, the charge and ultimate bars under it. A carried hero is drawn
// where the pointer carries it; while one is carried, every free hero point shows its drop zone. So it
// does while the player hires: from the tavern's opening until HIRE_SPOTS_SECONDS after it has closed,
// the field shows where the new heroes stand among the spots still free to drag them to. It reads the
// rosters of the battle director it was handed each frame and changes no unit.
class BattleFigures : public engine::Node2D {
public:
    static constexpr float BAR_WIDTH = 18.0f;
    static constexpr float BAR_HEIGHT = 2.0f;
    static constexpr float HEAD_ROOM = 4.0f;
    static constexpr float BOSS_BAR_WIDTH = 30.0f;
    static constexpr double HIRE_SPOTS_SECONDS = 2.0;

    BattleFigures();
    const char* get_class_name() const override { return "BattleFigures"; }

    // The battle whose fighters are drawn (handed over by the stage's maker).
    void set_director(CharacterManager* director);

    // Units drawn in the last frame (tests, diagnostics).
    int64_t drawn_units() const { return drawn_; }
    // The free hero points shown as drop zones (while a hero is carried or hired).
    void shown_zones(std::vector<SpawnNode*>& out) const;
    // The tavern opened for hiring (true) or closed again (false: the spots stay a while).
    void set_hiring(bool open);
    bool shows_hire_spots() const { return hiring_ || hire_spots_left_ > 0.0; }

protected:
    void _process(double delta) override;
    void _draw(engine::CanvasDrawer& drawer) override;

private:
    struct Playing {
        std::string animation;
        double elapsed = 0.0;
        uint64_t seen_frame = 0;
    };
    engine::Ref<engine::SpriteFrames> frames_for(const std::string& texture_path);
    void draw_unit(engine::CanvasDrawer& drawer, Character& unit, engine::Vector2 at);
    static void draw_drop_zone(engine::CanvasDrawer& drawer, engine::Vector2 at, engine::Color color);

    std::unordered_map<std::string, engine::Ref<engine::SpriteFrames>> frames_;
    std::unordered_map<const Character*, Playing> playing_;
    std::vector<std::pair<Character*, engine::Vector2>> units_;
    uint64_t frame_ = 0;
    int64_t drawn_ = 0;
    std::vector<SpawnNode*> zones_;
    bool hiring_ = false;
    double hire_spots_left_ = 0.0;
    engine::WeakRef<CharacterManager> director_;
};

} // namespace game
