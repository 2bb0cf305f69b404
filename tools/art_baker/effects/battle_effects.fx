# Hops of chains and bounces, zone cells and the special attack, drawn on the battle canvas.
# A lightning hop: a zigzag bolt segment, three flickering frames, stretched along the hop.
image assets/effects/chain_lightning.png 32 8 3
cell 0
line 0 4 6 1 2 c
line 6 1 12 6 2 c
line 12 6 19 2 2 c
line 19 2 25 6 2 c
line 25 6 32 4 2 c
line 0 4 32 4 1 w
cell 1
line 0 4 5 6 2 c
line 5 6 13 1 2 c
line 13 1 20 6 2 c
line 20 6 27 2 2 c
line 27 2 32 4 2 c
line 0 4 32 4 1 Y
cell 2
line 0 4 8 2 2 v
line 8 2 16 6 2 c
line 16 6 24 1 2 v
line 24 1 32 4 2 c
# A lava hop: a glowing seam with cinders.
image assets/effects/lava_line.png 32 8 3
cell 0
line 0 4 32 4 4 R
line 0 4 32 4 2 o
dot 5 2 Y
dot 17 6 Y
dot 27 2 y
cell 1
line 0 4 32 4 4 R
line 0 4 32 4 2 o
dot 9 6 Y
dot 21 2 Y
cell 2
line 0 4 32 4 4 r
line 0 4 32 4 1 y
dot 13 2 Y
dot 29 6 o
# Bounce arcs: a travelling orb for "bounce", a violet echo for "replicate", a thorn for "thorns".
image assets/effects/bounce_orb.png 8 8 3
cell 0
disc 4 4 3 y
disc 4 4 1 Y
cell 1
disc 4 4 3 v
disc 4 4 1 m
cell 2
tri 1 4 7 2 7 6 e
tri 4 4 7 3 7 5 E
# Ground cells of zones.
image assets/effects/zone_brambles.png 12 12 3
cell 0
line 1 11 6 3 1 f
line 6 3 11 10 1 e
dot 4 7 E
dot 8 6 E
cell 1
line 2 10 10 2 1 e
line 3 4 9 11 1 f
dot 6 6 E
cell 2
line 1 8 11 8 1 f
line 6 2 6 11 1 e
dot 3 6 E
dot 9 9 E
image assets/effects/zone_fire.png 12 12 4
cell 0
tri 6 1 10 10 2 10 o
disc 6 9 2 Y
cell 1
tri 5 2 9 10 2 10 o
disc 6 9 2 y
cell 2
tri 7 2 10 10 3 10 r
disc 6 9 2 o
cell 3
tri 6 3 9 10 3 10 R
dot 6 8 o
image assets/effects/zone_motes.png 4 4 4
cell 0
disc 2 2 1 m
cell 1
disc 2 2 1 l
cell 2
disc 2 2 1 Y
cell 3
disc 2 2 1 c
image assets/effects/zone_shadow.png 32 16
oval 16 8 15 7 K
dither 0.5
# The boss special attack: its warning sign, its strike and the quick-time button.
image assets/effects/special_warning.png 32 32
ring 16 16 14 2 r
ring 16 16 10 1 o
rect 14 7 18 19 Y
rect 14 22 18 25 Y
outline
image assets/effects/special_strike.png 32 32 4
cell 0
rect 13 0 19 32 w
rect 11 0 21 32 c
dither 0.5
cell 1
rect 10 0 22 32 v
rect 13 0 19 32 w
cell 2
rect 8 0 24 32 v
rect 12 0 20 32 c
rect 14 0 18 32 w
cell 3
rect 11 0 21 32 p
dither 0.5
image assets/effects/special_button.png 24 12
rect 1 1 23 11 r
rect 2 2 22 10 o
line 6 6 18 6 2 w
outline
# Ability flashes: a slash, a burst and a nova ring.
image assets/effects/ability_slash.png 32 32 4
cell 0
line 6 26 26 6 2 w
cell 1
line 4 24 24 4 3 w
line 8 28 28 8 1 G
cell 2
line 6 22 22 6 2 G
dither 0.7
cell 3
line 8 20 20 8 1 g
dither 0.4
image assets/effects/ability_burst.png 32 32 4
cell 0
disc 16 16 5 Y
cell 1
disc 16 16 9 o
disc 16 16 5 Y
cell 2
ring 16 16 12 2 o
disc 16 16 4 y
cell 3
ring 16 16 14 1 r
dither 0.5
# Ability families: bite marks, a flame, a frost shard, a healing glow, a dark wisp and a spark.
image assets/effects/ability_bite.png 32 32 4
cell 0
tri 8 8 12 8 10 14 w
tri 20 8 24 8 22 14 w
cell 1
tri 8 7 12 7 10 16 w
tri 20 7 24 7 22 16 w
tri 10 24 14 24 12 18 w
tri 18 24 22 24 20 18 w
cell 2
tri 8 8 12 8 10 15 G
tri 20 8 24 8 22 15 G
tri 10 24 14 24 12 17 G
tri 18 24 22 24 20 17 G
line 6 16 26 16 1 r
cell 3
line 6 16 26 16 1 R
dither 0.5
image assets/effects/ability_fire.png 32 32 4
cell 0
oval 16 22 4 5 o
disc 16 23 2 Y
cell 1
oval 16 19 6 9 r
oval 16 21 4 6 o
disc 16 23 2 Y
cell 2
oval 16 17 8 12 r
oval 16 20 6 8 o
oval 16 22 3 4 y
cell 3
oval 16 15 7 10 R
oval 16 18 4 5 r
dither 0.5
image assets/effects/ability_frost.png 32 32 4
cell 0
line 16 10 16 22 2 c
line 10 16 22 16 2 c
cell 1
line 16 6 16 26 2 c
line 6 16 26 16 2 c
line 9 9 23 23 1 w
line 23 9 9 23 1 w
cell 2
line 16 4 16 28 1 w
line 4 16 28 16 1 w
line 8 8 24 24 1 c
line 24 8 8 24 1 c
ring 16 16 9 1 c
cell 3
ring 16 16 12 1 c
dither 0.4
image assets/effects/ability_heal.png 32 32 4
cell 0
rect 14 10 18 22 E
rect 10 14 22 18 E
cell 1
disc 16 16 9 q
rect 14 8 18 24 w
rect 8 14 24 18 w
cell 2
ring 16 16 11 2 E
rect 14 9 18 23 q
rect 9 14 23 18 q
dot 8 8 Y
dot 24 10 Y
cell 3
ring 16 16 13 1 q
dot 10 6 Y
dot 22 26 Y
dither 0.5
image assets/effects/ability_dark.png 32 32 4
cell 0
disc 16 16 5 P
cell 1
oval 16 16 9 7 P
oval 16 16 5 4 p
dot 13 15 m
dot 19 15 m
cell 2
oval 16 15 11 8 P
oval 16 15 7 5 p
line 6 24 12 18 1 p
line 26 24 20 18 1 p
cell 3
oval 16 14 12 9 P
dither 0.5
image assets/effects/ability_spark.png 32 32 4
cell 0
line 16 4 12 16 2 Y
line 12 16 20 16 2 Y
line 20 16 16 28 2 Y
cell 1
line 16 4 12 16 2 w
line 12 16 20 16 2 w
line 20 16 16 28 2 w
line 6 10 10 12 1 c
line 26 22 22 20 1 c
cell 2
line 16 4 12 16 1 c
line 12 16 20 16 1 c
line 20 16 16 28 1 c
ring 16 16 10 1 Y
cell 3
ring 16 16 13 1 c
dither 0.4
# Faces of the dice, one to six pips.
image assets/effects/die_faces.png 12 12 6
cell 0
rect 0 0 12 12 w
disc 6 6 1.5 r
cell 1
rect 0 0 12 12 w
disc 3 3 1 k
disc 9 9 1 k
cell 2
rect 0 0 12 12 w
disc 3 3 1 k
disc 6 6 1 k
disc 9 9 1 k
cell 3
rect 0 0 12 12 w
disc 3 3 1 k
disc 9 3 1 k
disc 3 9 1 k
disc 9 9 1 k
cell 4
rect 0 0 12 12 w
disc 3 3 1 k
disc 9 3 1 k
disc 6 6 1 k
disc 3 9 1 k
disc 9 9 1 k
cell 5
rect 0 0 12 12 w
disc 3 3 1 k
disc 9 3 1 k
disc 3 6 1 k
disc 9 6 1 k
disc 3 9 1 k
disc 9 9 1 k
