# Status icons, 16x16: a plate (navy for buffs, crimson for debuffs, charcoal for the rest) and a symbol.
image assets/status_icons/aegis_mark.png 16 16
badge R
tri 4 4 12 4 8 13 G
tri 6 5 10 5 8 10 y
outline
image assets/status_icons/armor_break.png 16 16
badge R
tri 4 4 12 4 8 13 g
line 6 3 10 13 2 k
image assets/status_icons/auto_crit.png 16 16
badge B
line 3 13 13 3 2 G
tri 10 2 14 2 14 6 Y
dot 4 12 y
image assets/status_icons/blinded.png 16 16
badge R
oval 8 8 5 3 w
disc 8 8 2 K
line 3 12 13 4 2 r
image assets/status_icons/brittle.png 16 16
badge R
rect 4 4 12 12 c
line 5 5 11 11 1 w
line 11 5 7 9 1 w
outline
image assets/status_icons/buff.png 16 16
badge B
tri 8 2 13 8 3 8 l
rect 6 8 10 14 l
image assets/status_icons/burn.png 16 16
badge R
tri 8 2 12 12 4 12 o
disc 8 11 4 o
disc 8 11 2 Y
image assets/status_icons/cheated_death.png 16 16
badge K
disc 8 7 4 z
rect 6 10 10 13 z
dot 6 7 k
dot 9 7 k
line 3 13 13 3 1 y
image assets/status_icons/confusion.png 16 16
badge R
ring 8 8 4 1 v
ring 8 8 2 1 m
dot 12 4 Y
image assets/status_icons/curse.png 16 16
badge R
disc 8 8 5 p
disc 8 8 2 v
line 8 2 8 14 1 P
image assets/status_icons/dazed.png 16 16
badge R
tri 4 3 6 7 2 7 Y
tri 12 3 14 7 10 7 Y
tri 8 9 10 13 6 13 Y
image assets/status_icons/def_up.png 16 16
badge B
tri 3 3 13 3 8 14 u
tri 5 4 11 4 8 11 b
tri 8 5 10 8 6 8 G
image assets/status_icons/doom.png 16 16
badge R
disc 8 8 5 P
rect 7 4 9 9 r
rect 8 8 11 9 r
image assets/status_icons/duel.png 16 16
badge B
line 3 3 13 13 2 G
line 13 3 3 13 2 G
dot 3 13 n
dot 13 13 n
image assets/status_icons/dueling_stacks.png 16 16
badge B
line 3 3 13 13 2 y
line 13 3 3 13 2 y
disc 8 8 2 r
image assets/status_icons/fear.png 16 16
badge R
disc 8 8 5 w
disc 6 7 1 k
disc 10 7 1 k
oval 8 11 1 2 k
image assets/status_icons/fleeting.png 16 16
badge K
tri 4 3 12 3 8 8 c
tri 8 8 12 13 4 13 c
dot 8 11 w
image assets/status_icons/frozen.png 16 16
badge R
line 8 2 8 14 2 c
line 3 5 13 11 2 c
line 3 11 13 5 2 c
disc 8 8 1 w
image assets/status_icons/goading.png 16 16
badge R
tri 8 2 14 13 2 13 y
rect 7 6 9 10 k
dot 8 11 k
image assets/status_icons/haste.png 16 16
badge B
tri 6 3 11 8 6 13 Y
tri 10 3 15 8 10 13 y
image assets/status_icons/high_roller.png 16 16
badge B
rect 3 3 13 13 w
dot 5 5 k
dot 10 5 k
dot 5 8 k
dot 10 8 k
dot 5 11 k
dot 10 11 k
image assets/status_icons/ice_shield.png 16 16
badge B
tri 3 3 13 3 8 14 c
tri 5 4 11 4 8 11 w
image assets/status_icons/invulnerable.png 16 16
badge B
disc 8 8 6 y
disc 8 8 4 Y
ring 8 8 6 1 w
image assets/status_icons/lifelink.png 16 16
badge B
disc 6 7 3 r
disc 10 7 3 r
tri 3 8 13 8 8 13 r
line 2 11 14 5 1 w
image assets/status_icons/mag_enchant.png 16 16
badge B
line 4 13 11 6 2 N
tri 10 2 14 5 11 7 v
dot 12 3 Y
image assets/status_icons/marked.png 16 16
badge R
ring 8 8 5 1 r
line 8 2 8 14 1 r
line 2 8 14 8 1 r
image assets/status_icons/moneybags.png 16 16
badge R
disc 8 10 4 a
rect 6 3 10 6 a
line 6 6 10 6 1 n
dot 8 10 y
image assets/status_icons/off_balance.png 16 16
badge R
tri 2 12 14 12 8 9 g
rect 6 3 10 8 G
line 4 9 12 5 1 k
image assets/status_icons/oily.png 16 16
badge R
tri 8 2 12 10 4 10 K
disc 8 10 4 K
dot 7 8 g
image assets/status_icons/poison.png 16 16
badge R
disc 8 9 4 l
rect 7 3 9 6 E
dot 7 9 e
dot 9 10 e
image assets/status_icons/quick_learning.png 16 16
badge B
rect 3 4 13 12 w
line 8 4 8 12 1 n
line 4 6 7 6 1 g
line 9 6 12 6 1 g
line 4 9 7 9 1 g
image assets/status_icons/regen.png 16 16
badge B
rect 6 3 10 13 l
rect 3 6 13 10 l
image assets/status_icons/reloading.png 16 16
badge K
rect 6 3 10 13 y
rect 6 3 10 5 n
ring 8 8 6 1 G
image assets/status_icons/reverberating_mark.png 16 16
badge R
ring 8 8 6 1 v
ring 8 8 3 1 v
dot 8 8 Y
image assets/status_icons/rooted.png 16 16
badge R
line 8 3 8 9 2 N
line 8 9 3 14 1 f
line 8 9 13 14 1 f
line 8 10 8 14 1 f
image assets/status_icons/runic_mark.png 16 16
badge R
rect 4 3 12 13 C
line 6 5 10 11 1 Y
line 10 5 6 11 1 Y
image assets/status_icons/shield.png 16 16
badge B
tri 3 3 13 3 8 14 G
tri 5 4 11 4 8 11 g
image assets/status_icons/simulacrum.png 16 16
badge K
disc 7 8 4 v
disc 9 8 4 c
dither 0.8
image assets/status_icons/slowed.png 16 16
badge R
disc 9 10 4 E
disc 4 11 1 E
ring 9 10 2 1 e
image assets/status_icons/speed_up.png 16 16
badge B
tri 3 8 9 3 9 13 w
line 9 8 14 8 2 w
image assets/status_icons/storm.png 16 16
badge R
oval 8 5 5 3 g
tri 9 7 5 12 8 12 Y
tri 8 11 11 11 7 15 Y
image assets/status_icons/stunned.png 16 16
badge R
disc 8 8 4 y
tri 8 2 9 5 7 5 Y
tri 14 8 11 9 11 7 Y
tri 2 8 5 7 5 9 Y
image assets/status_icons/super_haste.png 16 16
badge B
tri 2 3 7 8 2 13 Y
tri 6 3 11 8 6 13 y
tri 10 3 15 8 10 13 o
image assets/status_icons/thrill.png 16 16
badge B
disc 8 8 5 m
tri 8 3 10 8 6 8 Y
tri 8 13 6 8 10 8 Y
image assets/status_icons/unassuming.png 16 16
badge K
oval 8 9 5 4 t
rect 5 5 11 8 t
dot 6 9 k
dot 10 9 k
image assets/status_icons/vengeance.png 16 16
badge B
tri 8 2 12 9 4 9 r
rect 7 9 9 14 R
image assets/status_icons/wet.png 16 16
badge R
tri 8 2 12 10 4 10 b
disc 8 10 4 b
dot 7 9 c
image assets/status_icons/default.png 16 16
badge K
disc 8 8 4 G
dot 8 8 K
# The collapsed row's three counters.
image assets/status_icons/positive.png 16 16
badge B
rect 7 3 9 13 l
rect 3 7 13 9 l
image assets/status_icons/negative.png 16 16
badge R
rect 3 7 13 9 o
image assets/status_icons/generic.png 16 16
badge K
disc 5 8 1 G
disc 8 8 1 G
disc 11 8 1 G
