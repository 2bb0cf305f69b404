# Achievement art: the toast icons (32x32: a plate in the colour of the feat's rank and its symbol; a map's
# quests show the map's landmark with one to three pips), the glossary frames, and the 16x16 icons of
# the unlock rows of the statistics screen.
define tree
rect 14 19 18 26 n
tri 16 4 26 20 6 20 e
tri 16 8 23 16 9 16 E
outline
end
define mesa
rect 5 17 27 25 N
rect 9 10 23 17 N
line 9 13 23 13 1 t
line 5 21 27 21 1 t
outline
end
define crystal
tri 15 4 21 15 9 15 c
tri 9 15 21 15 15 25 C
tri 23 12 26 18 20 18 c
tri 20 18 26 18 23 24 C
outline
end
define temple
tri 16 4 27 10 5 10 t
rect 8 11 11 22 z
rect 14 11 17 22 z
rect 20 11 23 22 z
rect 6 23 25 25 t
outline
end
define tower
rect 10 9 22 25 g
rect 9 6 12 9 g
rect 15 6 17 9 g
rect 20 6 23 9 g
rect 14 19 18 25 k
rect 15 12 17 14 Y
outline
end
define embers
tri 26 3 28 8 24 8 o
dot 26 6 Y
tri 5 4 7 8 3 8 o
end
define pip1
disc 16 28 1.5 Y
end
define pip2
disc 12 28 1.5 Y
disc 20 28 1.5 Y
end
define pip3
disc 9 28 1.5 Y
disc 16 28 1.5 Y
disc 23 28 1.5 Y
end
define sword
line 9 23 23 9 3 G
line 11 21 22 10 1 w
line 7 17 15 25 2 n
line 5 27 8 24 2 N
outline
end
define skull
disc 16 13 8 z
rect 11 18 21 24 z
disc 13 13 2 k
disc 19 13 2 k
rect 13 22 14 24 k
rect 18 22 19 24 k
outline
end
define crown
rect 8 8 24 12 y
tri 8 8 10 2 12 8 y
tri 14 8 16 2 18 8 y
tri 20 8 22 2 24 8 y
dot 16 10 r
outline
end
define flag
line 9 5 9 27 2 N
tri 10 5 25 10 10 15 r
outline
end
define compass
disc 16 16 10 G
disc 16 16 8 w
tri 16 8 19 16 13 16 r
tri 13 16 19 16 16 24 K
outline
end
define infinity
ring 11 16 5 2 c
ring 21 16 5 2 c
end
define helmet
disc 16 15 7 g
rect 9 15 23 20 g
rect 15 14 17 21 k
rect 11 16 21 17 k
outline
end
define chest
rect 6 13 26 25 N
rect 6 9 26 13 n
rect 6 13 26 14 k
rect 14 12 18 17 y
outline
end
define coins
oval 12 22 7 3 y
oval 12 19 7 3 Y
oval 20 15 7 3 y
oval 20 12 7 3 Y
outline
end
define bag
disc 16 19 8 t
tri 12 6 20 6 16 12 t
line 12 11 20 11 2 n
disc 16 19 3 y
outline
end
define burst
tri 16 3 20 16 12 16 o
tri 16 29 20 16 12 16 o
tri 3 16 16 12 16 20 o
tri 29 16 16 12 16 20 o
disc 16 16 5 Y
end
define cross
disc 16 16 11 w
rect 13 7 19 25 r
rect 7 13 25 19 r
outline
end
define shield
rect 8 6 24 16 u
tri 8 16 24 16 16 27 u
rect 15 7 17 24 c
outline
end
define star
tri 16 3 27 23 5 23 v
tri 16 29 5 9 27 9 v
disc 16 16 4 m
outline
end
define bolt
tri 18 3 9 18 16 18 Y
tri 14 14 23 14 12 29 Y
outline
end
define arrow
tri 16 4 26 15 6 15 l
rect 12 15 20 27 l
outline
end
define grave
disc 16 12 7 g
rect 9 12 23 26 g
rect 15 8 17 18 G
rect 12 11 20 13 G
rect 6 26 26 28 e
outline
end
define sun
disc 16 16 6 Y
ring 16 16 9 2 y
outline
end
define gem
tri 9 11 23 11 16 26 C
tri 12 6 20 6 16 11 c
tri 9 11 12 6 16 11 c
tri 23 11 20 6 16 11 c
outline
end
define key
ring 11 11 5 2 y
line 14 14 25 25 2 y
line 21 21 24 18 2 y
line 24 24 27 21 2 y
outline
end
define wall
rect 5 8 27 25 r
line 5 14 27 14 1 R
line 5 20 27 20 1 R
line 12 8 12 14 1 R
line 20 8 20 14 1 R
line 8 14 8 20 1 R
line 16 14 16 20 1 R
line 24 14 24 20 1 R
line 12 20 12 25 1 R
line 20 20 20 25 1 R
outline
end
define hands
oval 10 17 5 7 s
oval 22 17 5 7 s
rect 6 10 14 13 s
rect 18 10 26 13 s
outline
end
define blades
line 7 25 25 7 2 G
line 7 7 25 25 2 G
line 5 21 11 27 2 n
line 21 27 27 21 2 n
outline
end
define mirror
disc 16 16 10 G
disc 16 16 7 c
disc 13 13 2 w
outline
end
define flame
tri 16 3 24 22 8 22 o
disc 16 21 8 o
disc 16 22 4 Y
outline
end
define heart_up
disc 12 14 5 r
disc 20 14 5 r
tri 7 16 25 16 16 27 r
outline
end
image assets/sprites/achievements/map_1_quest1.png 32 32
badge K
use tree
use pip1
image assets/sprites/achievements/map_1_quest2.png 32 32
badge B
use tree
use pip2
image assets/sprites/achievements/map_1_quest3.png 32 32
badge P
use tree
use pip3
image assets/sprites/achievements/map_2_quest1.png 32 32
badge K
use mesa
use pip1
image assets/sprites/achievements/map_2_quest2.png 32 32
badge B
use mesa
use pip2
image assets/sprites/achievements/map_2_quest3.png 32 32
badge P
use mesa
use pip3
image assets/sprites/achievements/map_3_quest1.png 32 32
badge K
use crystal
use pip1
image assets/sprites/achievements/map_3_quest2.png 32 32
badge B
use crystal
use pip2
image assets/sprites/achievements/map_3_quest3.png 32 32
badge P
use crystal
use pip3
image assets/sprites/achievements/map_4_quest1.png 32 32
badge K
use temple
use pip1
image assets/sprites/achievements/map_4_quest2.png 32 32
badge B
use temple
use pip2
image assets/sprites/achievements/map_4_quest3.png 32 32
badge P
use temple
use pip3
image assets/sprites/achievements/map_5_quest1.png 32 32
badge K
use tower
use pip1
image assets/sprites/achievements/map_5_quest2.png 32 32
badge B
use tower
use pip2
image assets/sprites/achievements/map_5_quest3.png 32 32
badge P
use tower
use pip3
image assets/sprites/achievements/map_7_quest1.png 32 32
badge K
use tree
use embers
use pip1
image assets/sprites/achievements/map_7_quest2.png 32 32
badge B
use tree
use embers
use pip2
image assets/sprites/achievements/map_7_quest3.png 32 32
badge P
use tree
use embers
use pip3
image assets/sprites/achievements/map_8_quest1.png 32 32
badge K
use mesa
use embers
use pip1
image assets/sprites/achievements/map_8_quest2.png 32 32
badge B
use mesa
use embers
use pip2
image assets/sprites/achievements/map_8_quest3.png 32 32
badge P
use mesa
use embers
use pip3
image assets/sprites/achievements/map_9_quest1.png 32 32
badge K
use crystal
use embers
use pip1
image assets/sprites/achievements/map_9_quest2.png 32 32
badge B
use crystal
use embers
use pip2
image assets/sprites/achievements/map_9_quest3.png 32 32
badge P
use crystal
use embers
use pip3
image assets/sprites/achievements/map_10_quest1.png 32 32
badge K
use temple
use embers
use pip1
image assets/sprites/achievements/map_10_quest2.png 32 32
badge B
use temple
use embers
use pip2
image assets/sprites/achievements/map_10_quest3.png 32 32
badge P
use temple
use embers
use pip3
image assets/sprites/achievements/map_11_quest1.png 32 32
badge K
use tower
use embers
use pip1
image assets/sprites/achievements/map_11_quest2.png 32 32
badge B
use tower
use embers
use pip2
image assets/sprites/achievements/map_11_quest3.png 32 32
badge P
use tower
use embers
use pip3
image assets/sprites/achievements/first_hunt.png 32 32
badge K
use sword
image assets/sprites/achievements/seasoned_hunter.png 32 32
badge B
use sword
image assets/sprites/achievements/monster_slayer.png 32 32
badge R
use sword
image assets/sprites/achievements/boss_slayer.png 32 32
badge K
use skull
image assets/sprites/achievements/boss_rush.png 32 32
badge R
use skull
use pip2
image assets/sprites/achievements/survivor.png 32 32
badge B
use flag
image assets/sprites/achievements/legion.png 32 32
badge B
use helmet
use pip3
image assets/sprites/achievements/collector.png 32 32
badge K
use chest
image assets/sprites/achievements/big_spender.png 32 32
badge B
use coins
image assets/sprites/achievements/dishing_it.png 32 32
badge R
use burst
image assets/sprites/achievements/first_aid.png 32 32
badge B
use cross
image assets/sprites/achievements/guardian_force.png 32 32
badge B
use shield
image assets/sprites/achievements/wave_100_endless.png 32 32
badge K
use infinity
use pip1
image assets/sprites/achievements/wave_300_endless.png 32 32
badge B
use infinity
use pip2
image assets/sprites/achievements/wave_500_endless.png 32 32
badge P
use infinity
use pip3
image assets/sprites/achievements/the_end.png 32 32
badge P
use skull
use crown
image assets/sprites/achievements/special_quest_1.png 32 32
badge p
use wall
image assets/sprites/achievements/special_quest_2.png 32 32
badge p
use hands
image assets/sprites/achievements/special_quest_3.png 32 32
badge p
use blades
image assets/sprites/achievements/special_quest_4.png 32 32
badge p
use mirror
image assets/sprites/achievements/special_quest_5.png 32 32
badge p
use flame
image assets/sprites/achievements/explorer.png 32 32
badge K
use compass
image assets/sprites/achievements/showstopper.png 32 32
badge B
use bolt
image assets/sprites/achievements/spellslinger.png 32 32
badge P
use star
image assets/sprites/achievements/recruiter.png 32 32
badge K
use helmet
use pip1
image assets/sprites/achievements/heavy_losses.png 32 32
badge K
use grave
image assets/sprites/achievements/seasoned.png 32 32
badge B
use arrow
image assets/sprites/achievements/daily_devotion.png 32 32
badge B
use sun
image assets/sprites/achievements/gem_hoarder.png 32 32
badge P
use gem
image assets/sprites/achievements/treasure_hunter.png 32 32
badge K
use bag
image assets/sprites/achievements/key_to_success.png 32 32
badge P
use key
image assets/ui/unlocked_ach.png 32 32
rect 0 0 31 31 y
rect 2 2 29 29 K
image assets/ui/locked_ach.png 32 32
rect 0 0 31 31 g
rect 2 2 29 29 K
image assets/ui/unlocks/turbo.png 16 16
badge B
tri 3 4 8 8 3 12 Y
tri 8 4 13 8 8 12 Y
outline
image assets/ui/unlocks/difficulty.png 16 16
badge R
disc 8 7 4 z
rect 6 9 10 12 z
dot 7 7 k
dot 9 7 k
tri 12 2 15 6 9 6 l
outline
image assets/ui/unlocks/keystone.png 16 16
badge P
tri 8 2 13 8 3 8 c
tri 3 8 13 8 8 14 C
outline
image assets/ui/unlocks/boss_rush.png 16 16
badge R
disc 8 7 4 z
rect 6 9 10 12 z
dot 7 7 k
dot 9 7 k
line 2 14 5 11 1 y
line 14 14 11 11 1 y
outline
image assets/ui/unlocks/auto_mode.png 16 16
badge B
ring 8 8 4 2 G
disc 8 8 1 G
rect 7 1 9 3 G
rect 7 13 9 15 G
rect 1 7 3 9 G
rect 13 7 15 9 G
outline
image assets/ui/unlocks/map_2.png 16 16
badge K
rect 2 8 14 13 N
rect 5 5 11 8 N
line 2 10 14 10 1 t
outline
image assets/ui/unlocks/map_3.png 16 16
badge K
tri 8 2 11 8 5 8 c
tri 5 8 11 8 8 13 C
outline
image assets/ui/unlocks/map_4.png 16 16
badge K
tri 8 2 14 5 2 5 t
rect 4 6 5 11 z
rect 7 6 8 11 z
rect 10 6 11 11 z
rect 3 12 13 13 t
outline
image assets/ui/unlocks/map_5.png 16 16
badge K
rect 5 5 11 13 g
rect 4 3 6 5 g
rect 10 3 12 5 g
rect 7 10 9 13 k
outline
image assets/ui/unlocks/map_7.png 16 16
badge R
rect 7 10 9 13 n
tri 8 2 13 11 3 11 e
outline
image assets/ui/unlocks/map_8.png 16 16
badge R
rect 2 8 14 13 N
rect 5 5 11 8 N
line 2 10 14 10 1 t
outline
image assets/ui/unlocks/map_9.png 16 16
badge R
tri 8 2 11 8 5 8 c
tri 5 8 11 8 8 13 C
outline
image assets/ui/unlocks/map_10.png 16 16
badge R
tri 8 2 14 5 2 5 t
rect 4 6 5 11 z
rect 7 6 8 11 z
rect 10 6 11 11 z
rect 3 12 13 13 t
outline
image assets/ui/unlocks/map_11.png 16 16
badge R
rect 5 5 11 13 g
rect 4 3 6 5 g
rect 10 3 12 5 g
rect 7 10 9 13 k
outline
# The toast card's plate (tinted by the card's sentiment).
image assets/ui/notification_card.png 200 48
rect 1 0 198 47 G
rect 0 1 199 46 G
rect 2 2 197 45 K
rect 3 3 45 44 B
