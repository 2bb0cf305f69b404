# The node map's events: one picture a scene (100 x 75, shown twice the size as the floor of the dice
# tray), the default pictures of the two speaking sides and their speech bubbles, the dice result
# mark, and the keepers of the node map's shops.

define day_sky
rect 0 0 100 42 c
disc 84 10 5 Y
disc 84 10 3 w
oval 22 12 9 3 w
oval 30 10 6 3 w
oval 60 16 7 2 w
end
define night_sky
rect 0 0 100 44 B
dot 8 6 w
dot 23 14 w
dot 41 5 w
dot 57 11 w
dot 72 4 w
dot 93 15 w
dot 15 24 G
dot 66 22 G
disc 82 12 5 z
disc 84 10 4 B
end
define meadow
oval 18 44 30 9 E
oval 82 45 32 10 E
rect 0 42 100 75 E
dot 10 60 q
dot 33 70 q
dot 77 66 q
dot 90 56 q
end
define pine_left
tri 6 40 14 16 22 40 e
tri 8 30 14 10 20 30 e
rect 13 40 16 46 f
end
define pine_right
tri 78 40 86 14 94 40 e
tri 80 28 86 8 92 28 e
rect 85 40 88 47 f
end

# --- Event pictures --------------------------------------------------------------------------------
image assets/events/lost_cart.png 100 75
use day_sky
use meadow
use pine_left
use pine_right
tri 34 75 66 75 52 42 t
rect 36 50 64 60 N
rect 36 48 64 50 n
line 36 55 64 55 1 n
ring 42 63 5 1 n
line 37 63 47 63 1 n
line 42 58 42 68 1 n
line 66 66 75 61 2 n
line 68 70 78 69 2 n
oval 57 47 4 3 a
oval 62 46 3 3 w
rect 46 44 52 48 f

image assets/events/river_crossing.png 100 75
use day_sky
rect 0 42 100 75 E
tri 0 75 0 52 30 42 e
rect 0 52 100 66 b
line 0 55 100 57 1 u
line 0 60 100 62 1 c
line 10 64 90 64 1 u
oval 30 58 3 2 g
oval 52 60 3 2 g
oval 72 57 3 2 g
line 40 56 46 58 1 f
line 20 62 26 61 1 f
use pine_right
tri 62 42 70 30 78 42 e

image assets/events/wandering_merchant.png 100 75
use day_sky
use meadow
tri 20 75 80 75 50 42 t
oval 52 54 12 6 h
rect 42 56 45 66 h
rect 58 56 61 66 h
disc 65 50 4 h
tri 64 46 66 41 68 46 h
oval 48 47 6 4 a
oval 57 47 5 4 N
rect 52 43 56 47 r
rect 28 48 34 64 R
disc 31 45 3 s
rect 27 40 35 43 n
rect 29 36 33 40 n

image assets/events/hermit_of_the_woods.png 100 75
rect 0 0 100 75 e
rect 0 0 100 20 E
disc 50 18 26 f
rect 24 18 76 56 f
tri 30 30 50 14 70 30 n
rect 36 30 64 56 N
rect 46 42 54 56 f
rect 38 34 44 40 y
disc 56 10 3 K
disc 60 4 2 K
rect 0 56 100 75 E
rect 64 50 70 62 p
disc 67 47 3 s
oval 76 60 4 2 g
line 20 56 34 72 2 f
line 80 56 94 70 2 f

image assets/events/collapsed_mine.png 100 75
rect 0 0 100 30 c
tri 0 40 40 6 80 40 g
tri 30 40 70 10 100 40 K
rect 0 40 100 75 n
oval 50 50 22 16 k
rect 30 40 34 66 N
rect 66 40 70 66 N
rect 28 38 72 42 N
tri 34 66 44 52 54 66 g
tri 46 66 58 50 68 66 K
dot 46 48 y
dot 54 45 Y
dot 58 49 y
line 72 66 82 58 2 N
oval 88 68 6 3 g

image assets/events/haunted_shrine.png 100 75
use night_sky
rect 0 44 100 75 P
rect 14 24 20 64 z
rect 80 24 86 64 z
rect 12 22 22 26 z
rect 78 22 88 26 z
rect 36 30 42 64 z
rect 58 34 64 64 z
rect 56 30 62 34 z
tri 30 64 50 46 70 64 p
rect 44 52 56 64 v
disc 27 36 3 c
disc 50 26 2 c
disc 71 40 3 c
disc 90 50 2 c
line 16 40 18 60 1 e
line 82 30 84 50 1 e

image assets/events/bandit_toll.png 100 75
rect 0 0 100 42 o
disc 80 12 6 Y
tri 0 75 0 20 30 75 R
tri 100 75 100 18 70 75 R
tri 0 60 0 30 22 75 n
tri 100 60 100 28 78 75 n
rect 22 42 78 75 t
line 24 52 76 50 1 N
rect 30 54 36 70 K
disc 33 51 3 S
rect 44 52 50 70 R
disc 47 49 3 s
line 51 58 58 48 1 G
rect 58 54 64 70 K
disc 61 51 3 S
rect 68 56 73 70 R
disc 70 53 3 s

image assets/events/abandoned_camp.png 100 75
use night_sky
rect 0 44 100 75 e
use pine_left
use pine_right
oval 50 60 10 4 g
line 44 62 56 58 2 f
line 44 58 56 62 2 f
tri 45 60 50 48 55 60 o
tri 47 60 50 52 53 60 Y
rect 48 44 52 47 K
line 46 44 54 44 1 g
rect 22 62 36 66 b
rect 64 64 78 68 r
oval 70 54 5 3 N

image assets/events/mushroom_ring.png 100 75
use night_sky
rect 0 44 100 75 e
oval 50 60 34 10 P
disc 22 58 2 c
disc 36 52 2 c
disc 50 50 2 c
disc 64 52 2 c
disc 78 58 2 c
disc 64 68 2 c
disc 36 68 2 c
disc 50 70 2 c
rect 21 59 23 62 w
rect 49 51 51 54 w
rect 77 59 79 62 w
dot 40 40 v
dot 58 34 v
dot 30 30 c
dot 70 28 c

image assets/events/starving_village.png 100 75
rect 0 0 100 42 G
oval 30 12 14 4 g
oval 70 8 12 3 g
rect 0 42 100 75 K
line 0 50 100 48 1 f
line 0 58 100 56 1 f
line 0 66 100 64 1 f
dot 20 52 f
dot 40 60 f
dot 80 54 f
rect 18 28 40 44 t
tri 14 28 29 16 44 28 n
rect 26 36 32 44 f
rect 58 30 80 44 t
tri 55 30 69 18 83 30 n
rect 66 38 72 44 f
rect 48 46 52 58 b
disc 50 43 3 s

image assets/events/old_bridge.png 100 75
rect 0 0 100 30 c
rect 0 30 100 75 k
tri 0 75 0 24 26 75 o
tri 100 75 100 22 74 75 o
rect 0 24 18 30 o
rect 82 22 100 30 o
line 16 26 84 34 1 n
line 16 32 84 40 1 n
line 22 31 22 27 1 n
line 34 34 34 29 1 n
line 46 36 46 31 1 n
line 58 38 58 33 1 n
line 70 37 70 32 1 n
rect 24 31 30 34 N
rect 40 34 46 37 N
rect 62 36 68 39 N
line 40 50 44 74 2 b
line 60 52 56 74 2 u

image assets/events/fortune_teller.png 100 75
rect 0 0 100 75 P
rect 6 6 94 69 p
oval 50 72 40 10 R
rect 20 52 80 60 R
disc 50 34 12 v
disc 50 34 9 c
disc 46 30 3 w
rect 30 40 36 52 y
rect 64 40 70 52 m
rect 40 54 46 60 w
rect 54 54 60 60 w
rect 47 55 53 60 r
disc 20 20 2 Y
disc 80 20 2 Y
rect 19 22 21 30 z
rect 79 22 81 30 z

image assets/events/wolf_pack.png 100 75
use night_sky
rect 0 44 100 75 e
use pine_left
use pine_right
tri 44 64 50 52 56 64 o
tri 46 64 50 56 54 64 Y
line 42 66 58 64 2 f
dot 24 50 Y
dot 27 50 Y
dot 70 48 Y
dot 73 48 Y
dot 34 40 Y
dot 37 40 Y
dot 80 58 Y
dot 83 58 Y
dot 12 60 Y
dot 15 60 Y
oval 26 52 5 2 K
oval 72 50 5 2 K
oval 82 60 5 2 K

# --- The speaking sides --------------------------------------------------------------------------------
image assets/sprites/events/portrait_left.png 16 16
tri 2 15 8 2 14 15 u
disc 8 7 3 k
dot 7 7 c
dot 9 7 c
outline
image assets/sprites/events/portrait_right.png 16 16
tri 2 15 8 2 14 15 C
disc 8 7 3 k
dot 7 7 q
dot 9 7 q
outline
image assets/sprites/events/bubble_left.png 5 6
tri 0 3 5 0 5 6 w
image assets/sprites/events/bubble_right.png 5 6
tri 5 3 0 0 0 6 w
# The dice result mark, tinted green or red by the outcome panel.
image assets/sprites/events/dice_result.png 8 8
rect 1 1 7 7 w
dot 3 3 K
dot 5 5 K
outline

# --- The shopkeepers (32 x 32) ----------------------------------------------------------------------
image assets/sprites/shops/peddler.png 32 32
rect 8 18 24 32 N
tri 6 20 16 6 26 20 t
disc 16 16 6 s
rect 10 8 22 12 n
tri 8 12 16 4 24 12 n
dot 13 16 k
dot 19 16 k
line 13 20 19 20 1 S
rect 2 22 8 32 a
outline
image assets/sprites/shops/alchemist.png 32 32
rect 8 18 24 32 p
disc 16 15 6 s
tri 6 12 16 0 26 12 v
rect 6 11 26 13 v
dot 13 15 k
dot 19 15 k
oval 16 21 5 2 w
rect 24 20 28 24 c
oval 26 27 4 4 l
outline
image assets/sprites/shops/smith.png 32 32
rect 6 18 26 32 R
disc 16 13 6 s
rect 10 6 22 9 K
oval 16 20 7 5 N
dot 13 12 k
dot 19 12 k
rect 24 14 30 18 g
rect 26 18 28 28 n
outline
