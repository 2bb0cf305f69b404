# The node map: the icons of its node types, the ground patches under them by biome and by type, the
# rings of the icons' looks, the party's banner and its campfire, the rations and fatigue counters'
# icons and the chart's ground.

# --- Node icons (16 x 16) -----------------------------------------------------------------------------
# A battle: a sword.
image assets/sprites/node_map/icon_battle.png 16 16
line 4 11 12 3 2 G
line 5 11 12 4 1 w
line 3 8 7 12 2 y
line 2 13 4 11 2 n
dot 2 14 y
outline
# A shop: a health potion.
image assets/sprites/node_map/icon_shop.png 16 16
rect 6 1 10 3 N
rect 7 3 9 6 c
oval 8 10 5 5 r
oval 8 11 4 3 R
disc 6 9 1 m
dot 10 12 R
outline
# An event: a scroll with a seal.
image assets/sprites/node_map/icon_event.png 16 16
rect 3 3 13 13 t
rect 2 2 14 4 N
rect 2 12 14 14 N
line 5 6 11 6 1 n
line 5 8 11 8 1 n
line 5 10 9 10 1 n
disc 11 11 2 r
outline
# A chance meeting: a hero's head.
image assets/sprites/node_map/icon_meeting.png 16 16
disc 8 9 5 s
rect 3 3 13 7 G
tri 3 7 8 2 13 7 G
rect 5 8 11 9 K
dot 6 10 k
dot 10 10 k
line 6 13 10 13 1 S
outline
# A camp: an animal, a fox at rest.
image assets/sprites/node_map/icon_camp.png 16 16
oval 8 11 6 3 o
tri 2 8 4 3 6 8 o
tri 6 8 8 3 10 8 o
disc 6 9 3 o
dot 5 8 k
dot 7 8 k
tri 12 10 15 7 15 12 w
dot 4 10 w
outline
# The final battle: a horned monster.
image assets/sprites/node_map/icon_final.png 16 16
disc 8 9 5 p
tri 2 7 1 1 5 5 z
tri 14 7 15 1 11 5 z
rect 5 7 7 9 r
rect 9 7 11 9 r
rect 6 11 10 13 k
dot 7 12 z
dot 9 12 z
outline

# --- Ground patches under the icons (24 x 14), by biome and by node type -----------------------------
define patch_edge
oval 12 8 11 5 e
end
image assets/sprites/node_map/ground_forest.png 24 14
use patch_edge
oval 12 7 10 4 E
disc 4 5 2 e
disc 20 6 2 e
dot 9 10 q
dot 16 3 q
image assets/sprites/node_map/ground_canyon.png 24 14
oval 12 8 11 5 n
oval 12 7 10 4 o
rect 3 6 8 9 N
tri 16 9 19 3 22 9 N
dot 11 4 t
image assets/sprites/node_map/ground_caves.png 24 14
oval 12 8 11 5 k
oval 12 7 10 4 K
oval 6 6 3 2 g
oval 18 8 3 2 g
dot 12 4 c
image assets/sprites/node_map/ground_temple.png 24 14
oval 12 8 11 5 P
oval 12 7 10 4 p
rect 4 4 6 9 z
rect 18 4 20 9 z
dot 12 5 v
image assets/sprites/node_map/ground_fortress.png 24 14
oval 12 8 11 5 k
oval 12 7 10 4 K
rect 3 5 6 9 R
rect 18 5 21 9 R
dot 12 4 o
image assets/sprites/node_map/ground_plain.png 24 14
use patch_edge
oval 12 7 10 4 E
dot 6 6 q
dot 17 9 q
image assets/sprites/node_map/ground_shop.png 24 14
oval 12 8 11 5 n
oval 12 7 10 4 t
line 4 7 20 7 1 N
dot 8 5 a
dot 16 9 a
image assets/sprites/node_map/ground_event.png 24 14
use patch_edge
oval 12 7 10 4 E
dot 5 6 y
dot 19 8 m
dot 14 4 w
image assets/sprites/node_map/ground_camp.png 24 14
oval 12 8 11 5 f
oval 12 7 10 4 N
line 5 9 10 6 1 f
line 14 6 19 9 1 f
dot 12 4 a

# --- The icons' looks ----------------------------------------------------------------------------------
image assets/sprites/node_map/ring_available.png 22 22
ring 11 11 10 1 y
image assets/sprites/node_map/ring_selected.png 22 22
ring 11 11 10 2 Y
ring 11 11 8 1 y

# --- The party, its night, its counters ----------------------------------------------------------------
image assets/sprites/node_map/party_banner.png 16 16
rect 3 1 5 16 n
rect 5 2 13 8 b
tri 5 8 13 8 9 11 b
rect 6 4 12 6 y
dot 4 0 y
outline
image assets/sprites/node_map/campfire.png 16 16
line 2 14 13 11 2 f
line 3 11 14 14 2 n
tri 4 12 8 2 12 12 o
tri 6 12 8 5 10 12 Y
dot 8 1 y
outline
image assets/sprites/node_map/rations.png 10 10
oval 5 6 4 3 N
oval 5 5 3 2 a
line 3 4 4 3 1 t
line 6 4 7 3 1 t
outline
image assets/sprites/node_map/fatigue.png 10 10
line 1 1 5 1 1 c
line 5 1 1 5 1 c
line 1 5 5 5 1 c
line 5 4 8 4 1 u
line 8 4 5 8 1 u
line 5 8 8 8 1 u

# --- The chart's ground, tiled under the paths (32 x 32) -------------------------------------------------
image assets/sprites/node_map/chart_ground.png 32 32
rect 0 0 32 32 E
dot 3 4 q
dot 4 3 q
dot 19 9 e
dot 20 8 e
dot 11 22 q
dot 27 27 e
dot 28 26 e
dot 7 29 q
dot 24 16 q
dot 14 13 e
