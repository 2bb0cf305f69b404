# Props of the battle: the flopping fish (three looks, two frames each), the final boss's blasts and
# the used potion and bomb. Readable at 1x.
image assets/sprites/objects/fish.png 16 16 6
cell 0
tri 4 8 0 4 0 12 u
oval 9 8 5 3 u
line 6 10 12 10 1 c
dot 12 7 k
dot 8 6 c
outline
cell 1
tri 4 8 1 3 0 10 u
oval 9 8 5 3 u
line 6 10 12 10 1 c
dot 12 7 k
dot 8 6 c
outline
cell 2
tri 4 8 0 4 0 12 C
oval 9 8 5 3 C
line 6 10 12 10 1 q
dot 12 7 k
dot 8 6 q
outline
cell 3
tri 4 8 1 3 0 10 C
oval 9 8 5 3 C
line 6 10 12 10 1 q
dot 12 7 k
dot 8 6 q
outline
cell 4
tri 4 8 0 4 0 12 o
oval 9 8 5 3 o
line 6 10 12 10 1 y
dot 12 7 k
dot 8 6 y
outline
cell 5
tri 4 8 1 3 0 10 o
oval 9 8 5 3 o
line 6 10 12 10 1 y
dot 12 7 k
dot 8 6 y
outline
image assets/effects/explosion.png 32 32 5
cell 0
disc 16 16 4 Y
cell 1
disc 16 16 8 o
disc 16 16 5 Y
cell 2
disc 16 16 12 r
disc 16 16 9 o
disc 16 16 5 Y
cell 3
disc 16 16 13 K
disc 16 16 10 r
disc 14 14 5 o
cell 4
ring 16 16 14 2 K
disc 12 18 3 K
disc 20 12 3 g
dither 0.5
image assets/effects/consumable_potion.png 32 32 6
cell 0
oval 16 24 5 5 r
rect 14 15 18 20 G
rect 13 13 19 15 n
dot 14 22 w
outline
cell 1
oval 16 22 5 5 r
rect 14 13 18 18 G
rect 13 11 19 13 n
dot 14 20 w
outline
dot 8 18 Y
dot 24 20 m
cell 2
oval 16 20 5 5 r
rect 14 11 18 16 G
rect 13 9 19 11 n
dot 14 18 w
outline
dot 8 16 Y
dot 24 18 m
dot 12 10 Y
dot 21 14 m
cell 3
oval 16 18 5 5 r
rect 14 9 18 14 G
rect 13 7 19 9 n
dot 14 16 w
outline
dot 8 14 Y
dot 24 16 m
dot 12 8 Y
dot 21 12 m
dot 16 14 Y
dot 18 8 m
cell 4
oval 16 16 5 5 r
rect 14 7 18 12 G
rect 13 5 19 7 n
dot 14 14 w
outline
dot 8 12 Y
dot 24 14 m
dot 12 6 Y
dot 21 10 m
dot 16 12 Y
dot 18 6 m
dot 20 6 Y
dot 15 14 m
cell 5
oval 16 14 5 5 r
rect 14 5 18 10 G
rect 13 3 19 5 n
dot 14 12 w
outline
dot 8 10 Y
dot 24 12 m
dot 12 4 Y
dot 21 8 m
dot 16 10 Y
dot 18 4 m
dot 20 4 Y
dot 15 12 m
dot 24 10 Y
dot 12 8 m
dither 0.5
image assets/effects/consumable_bomb.png 32 32 6
cell 0
disc 16 8 6 K
disc 14 6 2 g
line 19 3 22 0 1 n
dot 23 -1 Y
outline
cell 1
disc 16 15 6 K
disc 14 13 2 g
line 19 10 22 7 1 n
dot 23 6 o
outline
cell 2
disc 16 22 6 K
disc 14 20 2 g
line 19 17 22 14 1 n
dot 23 13 Y
outline
cell 3
disc 16 24 10 o
disc 16 24 6 Y
cell 4
disc 16 22 14 r
disc 16 22 9 o
disc 16 22 4 Y
cell 5
ring 16 22 15 2 K
disc 10 26 3 K
disc 22 18 3 g
dither 0.5
