# The tile world of the strategy map: its terrain and building tiles, the fog, the path arrow, the
# buildings' own pictures, upgrade overlays and owner ring, the resource icons, the frame and the
# two walking figures. Tiles are 16 x 16; atlas cells are named by column and row.

# --- Terrain -----------------------------------------------------------------------------------------
define grass
rect 0 0 16 16 E
end
define tufts_a
dot 3 4 e
dot 4 3 e
dot 11 9 e
dot 12 8 e
dot 7 13 q
end
define tufts_b
dot 2 11 e
dot 3 10 e
dot 9 3 e
dot 13 13 q
dot 6 6 q
end
define flowers
dot 4 5 y
dot 11 11 w
dot 12 4 m
dot 6 12 e
end
define mountain
use grass
tri 1 15 8 2 15 15 g
tri 8 2 15 15 11 15 K
tri 5 8 8 2 11 8 G
tri 6 6 8 2 10 6 w
line 1 15 8 2 1 k
line 8 2 15 15 1 k
end
define hill
use grass
oval 5 11 5 4 q
oval 11 9 5 5 q
oval 5 12 4 2 e
oval 11 11 4 2 e
dot 4 9 w
dot 10 6 w
end
define forest
use grass
rect 4 10 5 14 f
disc 4 8 4 e
dot 3 6 q
rect 11 9 12 13 f
disc 11 7 4 e
dot 10 5 q
end
define field
rect 0 0 16 16 a
line 0 3 16 3 1 N
line 0 7 16 7 1 N
line 0 11 16 11 1 N
line 0 15 16 15 1 N
dot 5 5 y
dot 12 9 y
end
define ruin
rect 0 0 16 16 P
rect 2 9 7 13 K
rect 9 3 14 6 K
line 1 2 6 7 1 p
line 6 7 5 12 1 p
line 10 10 15 14 1 p
dot 4 4 v
dot 12 12 v
dot 8 8 m
end

# --- Buildings (their own pictures and the world's tiles) ---------------------------------------------
define castle
rect 3 6 13 15 G
rect 3 4 5 6 G
rect 7 4 9 6 G
rect 11 4 13 6 G
rect 6 10 10 15 K
rect 7 1 8 6 n
rect 8 1 12 4 b
rect 4 7 6 9 g
rect 10 7 12 9 g
outline
end
define fortress
rect 2 7 14 15 K
tri 2 7 4 2 6 7 R
tri 6 7 8 1 10 7 R
tri 10 7 12 2 14 7 R
rect 6 10 10 15 k
dot 5 9 o
dot 11 9 o
line 2 12 14 12 1 R
outline
end
define temple
tri 1 6 8 1 15 6 v
rect 2 6 14 7 p
rect 3 7 5 14 z
rect 7 7 9 14 z
rect 11 7 13 14 z
rect 2 14 14 16 p
dot 8 4 Y
outline
end
define town
rect 1 8 7 15 t
tri 0 8 4 4 8 8 r
rect 8 6 15 15 t
tri 7 6 11 2 16 6 R
rect 3 11 5 15 n
rect 10 9 12 11 c
rect 12 12 14 15 n
outline
end
define farm
rect 3 7 13 15 N
tri 2 7 8 2 14 7 R
rect 6 10 10 15 f
line 6 10 10 15 1 a
line 10 10 6 15 1 a
outline
end
define tavern
rect 2 7 14 15 t
tri 1 7 8 2 15 7 f
rect 6 10 9 15 n
rect 10 9 13 12 y
rect 11 8 12 9 w
dot 4 10 y
outline
end
define wizard_tower
rect 5 5 11 15 p
tri 4 5 8 0 12 5 v
rect 7 8 9 10 Y
rect 7 12 9 15 P
dot 8 1 Y
outline
end
define mine
oval 8 12 7 5 g
oval 8 13 4 3 k
rect 3 9 4 15 N
rect 12 9 13 15 N
rect 3 8 13 9 N
dot 5 14 G
dot 11 14 c
outline
end
define lumberyard
disc 4 13 3 N
disc 9 13 3 N
disc 6 9 3 N
disc 4 13 1 f
disc 9 13 1 f
disc 6 9 1 f
rect 11 3 12 11 f
tri 9 3 12 0 15 3 e
rect 12 9 15 10 G
outline
end

atlas assets/sprites/overworld/overworld_tiles.png 16 16 13 16
tile 0 13
use grass
use tufts_a
tile 4 15
use grass
use tufts_b
tile 5 15
use grass
use flowers
tile 6 15
use grass
use tufts_a
use flowers
tile 7 15
use grass
tile 8 15
use grass
use tufts_b
dot 8 8 y
tile 4 13
use mountain
tile 9 15
use hill
tile 10 15
use hill
dot 7 5 q
dot 2 7 e
tile 7 13
use forest
tile 8 13
use grass
rect 7 10 8 14 f
disc 8 7 5 e
dot 6 5 q
dot 9 9 E
tile 7 14
use forest
disc 8 3 3 e
tile 4 14
use field
tile 0 15
use ruin
tile 1 15
use ruin
mirror
tile 2 15
use ruin
dot 3 12 v
dot 12 3 m
tile 3 15
use ruin
mirror
dot 8 2 v
tile 10 13
use grass
use castle
tile 11 13
use grass
use fortress
tile 12 13
use grass
use temple
tile 9 14
use grass
use town
tile 10 14
use field
use farm
tile 9 13
use grass
use tavern
tile 11 14
use grass
use wizard_tower
tile 11 15
use hill
use mine
tile 8 14
use forest
use lumberyard

atlas assets/sprites/overworld/overworld_water.png 16 16 1 11
tile 0 10
rect 0 0 16 16 b
line 2 4 6 3 1 c
line 6 3 9 4 1 c
line 8 10 12 9 1 c
line 12 9 15 10 1 c
dot 4 13 u
dot 13 2 u

image assets/sprites/overworld/buildings/castle.png 16 16
use castle
image assets/sprites/overworld/buildings/fortress.png 16 16
use fortress
image assets/sprites/overworld/buildings/temple.png 16 16
use temple
image assets/sprites/overworld/buildings/town.png 16 16
use town
image assets/sprites/overworld/buildings/farm.png 16 16
use farm
image assets/sprites/overworld/buildings/tavern.png 16 16
use tavern
image assets/sprites/overworld/buildings/wizard_tower.png 16 16
use wizard_tower
image assets/sprites/overworld/buildings/mine.png 16 16
use mine
image assets/sprites/overworld/buildings/lumberyard.png 16 16
use lumberyard

# Overlays of bought upgrades: a banner, a low wall, a golden spire.
image assets/sprites/overworld/buildings/upgrade_banner.png 16 16
rect 1 0 2 8 n
rect 2 0 6 3 y
dot 3 1 r
outline
image assets/sprites/overworld/buildings/upgrade_walls.png 16 16
rect 0 13 16 16 g
rect 0 12 2 13 g
rect 5 12 7 13 g
rect 10 12 12 13 g
rect 14 12 16 13 g
line 0 14 16 14 1 K
image assets/sprites/overworld/buildings/upgrade_spire.png 16 16
tri 11 5 13 0 15 5 y
rect 12 5 14 8 Y
dot 13 1 w
outline
# The building's own buy button.
image assets/sprites/overworld/buildings/upgrade_plus.png 6 6
rect 0 0 6 6 y
rect 1 2 5 4 k
rect 2 1 4 5 k
# The ring round a held building, tinted by its owner.
image assets/sprites/overworld/buildings/owner_ring.png 16 16
ring 8 8 7 1 w

# --- Fog, frame and path arrow -------------------------------------------------------------------------
atlas assets/sprites/overworld/fog_tiles.png 16 16 4 1
tile 2 0
rect 0 0 16 16 P
tile 3 0
rect 0 0 16 16 P
dither 0.5

image assets/sprites/overworld/world_border.png 16 16
rect 0 0 16 16 N
line 0 3 16 3 1 f
line 0 12 16 12 1 f
dot 4 7 n
dot 11 8 n

define arrow_ring
ring 8 8 3 1 y
end
define head_left
tri 2 8 10 3 10 13 y
end
atlas assets/sprites/overworld/path_arrow.png 16 16 4 4
tile 0 0
rect 0 7 16 9 y
outline
tile 1 0
rect 7 0 9 16 y
outline
tile 2 0
rect 7 0 9 9 y
rect 7 7 16 9 y
outline
tile 3 0
rect 7 7 16 9 y
rect 7 7 9 16 y
outline
tile 0 1
rect 0 7 9 9 y
rect 7 7 9 16 y
outline
tile 1 1
rect 0 7 9 9 y
rect 7 0 9 9 y
outline
tile 2 1
disc 8 8 2 y
outline
# Start caps, by the direction of travel: left (1, 3), right (2, 3), up (3, 3), down (0, 3).
tile 1 3
use arrow_ring
rect 0 7 5 9 y
outline
tile 2 3
use arrow_ring
rect 11 7 16 9 y
outline
tile 3 3
use arrow_ring
rect 7 0 9 5 y
outline
tile 0 3
use arrow_ring
rect 7 11 9 16 y
outline
# End caps, pointing the way of travel: left (3, 1), right (3, 2), up (2, 2), down (1, 2).
tile 3 1
use head_left
rect 9 7 16 9 y
outline
tile 3 2
use head_left
rect 9 7 16 9 y
mirror
outline
tile 2 2
tri 8 2 3 10 13 10 y
rect 7 9 9 16 y
outline
tile 1 2
tri 8 14 3 6 13 6 y
rect 7 0 9 7 y
outline

# --- Resource icons ----------------------------------------------------------------------------------
image assets/sprites/overworld/resource-gold.png 8 8
disc 4 4 3 y
disc 3 3 1 Y
outline
image assets/sprites/overworld/resource-ore.png 8 8
oval 4 5 3 2 g
dot 3 4 c
dot 5 5 G
outline
image assets/sprites/overworld/resource-logs.png 8 8
rect 1 2 7 4 N
rect 1 5 7 7 N
dot 1 3 f
dot 1 6 f
outline

# --- Walking figures: idle 0-1, walk_down 2-3, walk_up 4-5, walk_left 6-7, walk_right 8-9 -----------
define hero_front
rect 5 7 11 13 b
rect 6 2 10 7 s
rect 5 1 11 3 G
rect 7 4 8 5 k
rect 9 4 10 5 k
rect 11 6 12 12 g
end
define hero_back
rect 5 7 11 13 b
rect 6 2 10 7 G
rect 5 1 11 3 G
rect 4 6 5 12 g
end
define hero_side
rect 5 7 10 13 b
rect 5 2 9 7 s
rect 5 1 10 3 G
rect 5 4 6 5 k
rect 2 6 3 12 g
end
image assets/sprites/overworld/hero.png 16 16 10
cell 0
use hero_front
rect 6 13 7 16 n
rect 9 13 10 16 n
outline
cell 1
use hero_front
rect 6 13 7 15 n
rect 9 13 10 15 n
outline
cell 2
use hero_front
rect 6 13 7 16 n
rect 9 13 10 14 n
outline
cell 3
use hero_front
rect 6 13 7 14 n
rect 9 13 10 16 n
outline
cell 4
use hero_back
rect 6 13 7 16 n
rect 9 13 10 14 n
outline
cell 5
use hero_back
rect 6 13 7 14 n
rect 9 13 10 16 n
outline
cell 6
use hero_side
rect 5 13 7 16 n
rect 8 13 10 14 n
outline
cell 7
use hero_side
rect 5 13 7 14 n
rect 8 13 10 16 n
outline
cell 8
use hero_side
rect 5 13 7 16 n
rect 8 13 10 14 n
mirror
outline
cell 9
use hero_side
rect 5 13 7 14 n
rect 8 13 10 16 n
mirror
outline

define raider_front
rect 4 7 12 13 R
rect 6 3 10 7 S
tri 5 3 4 0 7 3 z
tri 9 3 12 0 11 3 z
rect 7 4 8 5 o
rect 9 4 10 5 o
rect 12 5 13 12 K
end
define raider_back
rect 4 7 12 13 R
rect 6 3 10 7 h
tri 5 3 4 0 7 3 z
tri 9 3 12 0 11 3 z
rect 3 5 4 12 K
end
define raider_side
rect 4 7 11 13 R
rect 5 3 9 7 S
tri 6 3 5 0 8 3 z
rect 5 4 6 5 o
rect 1 5 2 12 K
end
image assets/sprites/overworld/roamer.png 16 16 10
cell 0
use raider_front
rect 5 13 7 16 f
rect 9 13 11 16 f
outline
cell 1
use raider_front
rect 5 13 7 15 f
rect 9 13 11 15 f
outline
cell 2
use raider_front
rect 5 13 7 16 f
rect 9 13 11 14 f
outline
cell 3
use raider_front
rect 5 13 7 14 f
rect 9 13 11 16 f
outline
cell 4
use raider_back
rect 5 13 7 16 f
rect 9 13 11 14 f
outline
cell 5
use raider_back
rect 5 13 7 14 f
rect 9 13 11 16 f
outline
cell 6
use raider_side
rect 5 13 7 16 f
rect 8 13 10 14 f
outline
cell 7
use raider_side
rect 5 13 7 14 f
rect 8 13 10 16 f
outline
cell 8
use raider_side
rect 5 13 7 16 f
rect 8 13 10 14 f
mirror
outline
cell 9
use raider_side
rect 5 13 7 14 f
rect 8 13 10 16 f
mirror
outline
