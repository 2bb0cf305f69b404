# Party screen art: the backdrop, the empty loadout icon, the map-modifier icons and the map buttons.
image assets/ui/party_screen_backdrop.png 480 270
rect 0 0 479 269 P
rect 0 0 479 60 B
oval 80 150 140 40 e
oval 300 160 180 46 e
oval 440 150 90 30 f
rect 0 170 479 269 K
dot 30 12 Y
dot 90 30 Y
dot 150 8 Y
dot 210 22 Y
dot 270 14 Y
dot 330 34 Y
dot 390 10 Y
dot 450 26 Y
dot 60 44 Y
dot 420 48 Y
image assets/sprites/effects/char_shadow.png 32 32
oval 16 24 10 4 K
oval 16 14 6 7 K
rect 10 18 22 26 K
image assets/sprites/mods/lethal_enemies.png 16 16
badge R
line 4 12 12 4 2 G
tri 10 3 13 3 13 6 w
outline
image assets/sprites/mods/thorny_enemies.png 16 16
badge R
tri 8 2 11 8 5 8 E
tri 3 9 8 12 3 14 E
tri 13 9 13 14 8 12 E
outline
image assets/sprites/mods/reduced_healing.png 16 16
badge R
rect 7 3 9 13 r
rect 3 7 13 9 r
line 3 13 13 3 1 k
outline
image assets/sprites/mods/scary_enemies.png 16 16
badge R
disc 8 8 5 z
dot 6 7 k
dot 10 7 k
rect 6 10 10 11 k
outline
image assets/sprites/mods/doom_enemies.png 16 16
badge R
disc 8 8 5 p
ring 8 8 5 1 k
dot 8 8 Y
outline
image assets/sprites/mods/freezing_enemies.png 16 16
badge R
line 8 2 8 14 1 c
line 2 8 14 8 1 c
line 4 4 12 12 1 c
line 12 4 4 12 1 c
outline
image assets/sprites/mods/cursed_enemies.png 16 16
badge R
disc 8 8 5 v
tri 5 5 11 5 8 11 k
outline
image assets/sprites/mods/burning_enemies.png 16 16
badge R
tri 8 2 12 12 4 12 o
tri 8 6 10 12 6 12 y
outline
image assets/sprites/mods/shielded_enemies.png 16 16
badge R
tri 3 3 13 3 8 14 u
tri 5 4 11 4 8 11 G
outline
image assets/sprites/mods/tougher_waves.png 16 16
badge R
line 2 10 6 6 2 c
line 6 6 10 10 2 c
line 10 10 14 6 2 c
outline
image assets/sprites/mods/extra_bosses.png 16 16
badge R
tri 3 6 13 6 8 2 y
rect 3 6 13 12 y
dot 8 9 r
outline
image assets/sprites/mods/reduced_stats.png 16 16
badge R
tri 8 13 3 6 13 6 g
rect 7 2 9 6 g
outline
image assets/sprites/mods/added_waves.png 16 16
badge R
line 2 6 14 6 1 c
line 2 10 14 10 1 c
rect 7 3 9 13 w
outline
image assets/sprites/mods/increased_difficulty.png 16 16
badge R
tri 8 2 14 13 2 13 o
rect 7 6 9 10 k
dot 8 12 k
outline
image assets/sprites/mods/no_ascensions.png 16 16
badge R
tri 8 2 12 8 4 8 Y
rect 7 8 9 13 Y
line 3 13 13 3 1 k
outline
image assets/sprites/mods/no_back_row.png 16 16
badge R
rect 3 4 6 12 g
rect 10 4 13 12 G
line 2 14 7 2 1 r
outline
image assets/sprites/mods/starters_only.png 16 16
badge R
disc 8 6 3 s
rect 5 9 11 14 b
outline
image assets/sprites/mods/only_def_heroes.png 16 16
badge K
tri 3 3 13 3 8 14 u
outline
image assets/sprites/mods/only_str_heroes.png 16 16
badge K
line 4 12 12 4 2 G
rect 3 10 6 13 n
outline
image assets/sprites/mods/only_mag_heroes.png 16 16
badge K
line 5 13 10 4 1 N
disc 11 4 2 v
outline
image assets/sprites/mods/only_dex_heroes.png 16 16
badge K
ring 6 8 5 1 N
line 6 3 6 13 1 z
line 4 8 14 8 1 G
outline
image assets/sprites/mods/better_healing.png 16 16
badge B
rect 7 3 9 13 l
rect 3 7 13 9 l
outline
image assets/sprites/mods/less_waves.png 16 16
badge B
line 2 8 14 8 2 c
outline
image assets/sprites/mods/get_resource_coins.png 16 16
badge B
disc 8 8 5 y
ring 8 8 5 1 o
rect 7 5 9 11 o
outline
image assets/sprites/mods/mana_frenzy.png 16 16
badge B
tri 8 2 12 9 4 9 c
disc 8 10 4 b
outline
image assets/sprites/mods/ultimate_rush.png 16 16
badge B
tri 9 2 4 9 8 9 Y
tri 8 7 12 7 7 14 Y
outline
image assets/sprites/mods/idol_sale.png 16 16
badge B
rect 5 5 11 13 y
disc 8 5 3 y
dot 8 9 k
outline
image assets/sprites/mods/evil_mode.png 16 16
badge K
disc 8 9 5 r
tri 3 2 6 6 3 6 r
tri 13 2 13 6 10 6 r
dot 6 9 Y
dot 10 9 Y
outline
image assets/sprites/mods/boss_rush.png 16 16
badge K
tri 3 6 13 6 8 2 y
rect 3 6 13 12 y
line 2 14 14 14 1 r
outline
image assets/sprites/mods/extra_skilled.png 16 16
badge K
disc 8 8 5 C
tri 8 3 11 8 5 8 Y
tri 8 13 5 8 11 8 Y
outline
image assets/backgrounds/maps/deep_woods_button.png 64 36
rect 0 0 63 35 e
oval 20 34 28 10 E
oval 50 36 24 12 E
rect 0 0 63 0 k
rect 0 35 63 35 k
rect 0 0 0 35 k
rect 63 0 63 35 k
image assets/backgrounds/maps/dusty_canyon_button.png 64 36
rect 0 0 63 35 a
oval 20 34 28 10 N
oval 50 36 24 12 N
rect 0 0 63 0 k
rect 0 35 63 35 k
rect 0 0 0 35 k
rect 63 0 63 35 k
image assets/backgrounds/maps/lost_caverns_button.png 64 36
rect 0 0 63 35 K
oval 20 34 28 10 u
oval 50 36 24 12 u
rect 0 0 63 0 k
rect 0 35 63 35 k
rect 0 0 0 35 k
rect 63 0 63 35 k
image assets/backgrounds/maps/forgotten_temple_button.png 64 36
rect 0 0 63 35 C
oval 20 34 28 10 z
oval 50 36 24 12 z
rect 0 0 63 0 k
rect 0 35 63 35 k
rect 0 0 0 35 k
rect 63 0 63 35 k
image assets/backgrounds/maps/burning_fortress_button.png 64 36
rect 0 0 63 35 R
oval 20 34 28 10 o
oval 50 36 24 12 o
rect 0 0 63 0 k
rect 0 35 63 35 k
rect 0 0 0 35 k
rect 63 0 63 35 k
image assets/backgrounds/maps/blazing_forest_button.png 64 36
rect 0 0 63 35 o
oval 20 34 28 10 e
oval 50 36 24 12 e
rect 0 0 63 0 k
rect 0 35 63 35 k
rect 0 0 0 35 k
rect 63 0 63 35 k
image assets/backgrounds/maps/ashen_cliffs_button.png 64 36
rect 0 0 63 35 g
oval 20 34 28 10 K
oval 50 36 24 12 K
rect 0 0 63 0 k
rect 0 35 63 35 k
rect 0 0 0 35 k
rect 63 0 63 35 k
image assets/backgrounds/maps/frozen_caves_button.png 64 36
rect 0 0 63 35 c
oval 20 34 28 10 w
oval 50 36 24 12 w
rect 0 0 63 0 k
rect 0 35 63 35 k
rect 0 0 0 35 k
rect 63 0 63 35 k
image assets/backgrounds/maps/ruined_temple_button.png 64 36
rect 0 0 63 35 f
oval 20 34 28 10 E
oval 50 36 24 12 E
rect 0 0 63 0 k
rect 0 35 63 35 k
rect 0 0 0 35 k
rect 63 0 63 35 k
image assets/backgrounds/maps/dead_stronghold_button.png 64 36
rect 0 0 63 35 P
oval 20 34 28 10 p
oval 50 36 24 12 p
rect 0 0 63 0 k
rect 0 35 63 35 k
rect 0 0 0 35 k
rect 63 0 63 35 k
image assets/backgrounds/maps/daily_button.png 64 36
rect 0 0 63 35 B
oval 20 34 28 10 Y
oval 50 36 24 12 Y
rect 0 0 63 0 k
rect 0 35 63 35 k
rect 0 0 0 35 k
rect 63 0 63 35 k
image assets/backgrounds/map_endless_unlock.png 64 36
rect 0 0 63 35 y
oval 20 34 28 10 o
oval 50 36 24 12 o
rect 0 0 63 0 k
rect 0 35 63 35 k
rect 0 0 0 35 k
rect 63 0 63 35 k
