# Spell icons and sample pictures (16x16), the spell circle and the single-target marker.
image assets/sprites/spells/comet.png 16 16
badge P
disc 10 10 3 o
disc 10 10 2 Y
line 2 2 8 8 2 r
line 4 2 9 7 1 o
outline
image assets/sprites/spells/comet_sample.png 16 16
badge P
disc 10 10 3 o
disc 10 10 2 Y
line 2 2 8 8 2 r
line 4 2 9 7 1 o
outline
image assets/sprites/spells/healing_light.png 16 16
badge B
rect 7 3 9 13 w
rect 3 7 13 9 w
dot 8 8 y
outline
image assets/sprites/spells/healing_light_sample.png 16 16
badge B
rect 7 3 9 13 w
rect 3 7 13 9 w
dot 8 8 y
outline
image assets/sprites/spells/lightning_bolt.png 16 16
badge B
line 10 2 6 8 2 Y
line 6 8 10 8 2 Y
line 10 8 5 14 2 Y
outline
image assets/sprites/spells/lightning_bolt_sample.png 16 16
badge B
line 10 2 6 8 2 Y
line 6 8 10 8 2 Y
line 10 8 5 14 2 Y
outline
image assets/sprites/spells/frost_nova.png 16 16
badge B
ring 8 8 5 1 c
line 8 2 8 14 1 w
line 2 8 14 8 1 w
line 4 4 12 12 1 c
line 12 4 4 12 1 c
outline
image assets/sprites/spells/frost_nova_sample.png 16 16
badge B
ring 8 8 5 1 c
line 8 2 8 14 1 w
line 2 8 14 8 1 w
line 4 4 12 12 1 c
line 12 4 4 12 1 c
outline
image assets/sprites/spells/entangle.png 16 16
badge K
line 3 13 8 3 2 e
line 13 13 8 5 2 E
line 5 8 11 9 1 l
dot 8 3 l
outline
image assets/sprites/spells/entangle_sample.png 16 16
badge K
line 3 13 8 3 2 e
line 13 13 8 5 2 E
line 5 8 11 9 1 l
dot 8 3 l
outline
image assets/sprites/spells/haste.png 16 16
badge B
tri 4 3 11 8 4 13 y
tri 8 3 14 8 8 13 Y
outline
image assets/sprites/spells/haste_sample.png 16 16
badge B
tri 4 3 11 8 4 13 y
tri 8 3 14 8 8 13 Y
outline
image assets/sprites/spells/aegis.png 16 16
badge B
tri 3 3 13 3 8 14 u
tri 5 4 11 4 8 11 G
dot 8 6 y
outline
image assets/sprites/spells/aegis_sample.png 16 16
badge B
tri 3 3 13 3 8 14 u
tri 5 4 11 4 8 11 G
dot 8 6 y
outline
image assets/sprites/spells/lightning_storm.png 16 16
badge P
oval 8 5 6 3 G
line 6 8 4 13 1 Y
line 10 8 9 13 1 Y
line 12 8 13 12 1 Y
outline
image assets/sprites/spells/lightning_storm_sample.png 16 16
badge P
oval 8 5 6 3 G
line 6 8 4 13 1 Y
line 10 8 9 13 1 Y
line 12 8 13 12 1 Y
outline
image assets/sprites/spells/chain_lightning.png 16 16
badge P
line 2 4 6 9 1 c
line 6 9 10 4 1 c
line 10 4 14 11 1 c
dot 2 4 w
dot 10 4 w
dot 14 11 w
outline
image assets/sprites/spells/chain_lightning_sample.png 16 16
badge P
line 2 4 6 9 1 c
line 6 9 10 4 1 c
line 10 4 14 11 1 c
dot 2 4 w
dot 10 4 w
dot 14 11 w
outline
image assets/sprites/spells/empower.png 16 16
badge R
tri 8 2 13 9 3 9 y
rect 6 9 10 14 y
dot 8 6 Y
outline
image assets/sprites/spells/empower_sample.png 16 16
badge R
tri 8 2 13 9 3 9 y
rect 6 9 10 14 y
dot 8 6 Y
outline
image assets/sprites/spells/mind_control.png 16 16
badge P
disc 8 8 5 v
disc 8 8 2 P
ring 8 8 6 1 m
outline
image assets/sprites/spells/mind_control_sample.png 16 16
badge P
disc 8 8 5 v
disc 8 8 2 P
ring 8 8 6 1 m
outline
image assets/sprites/spells/simulacrum.png 16 16
badge K
disc 6 6 2 G
rect 4 8 8 13 G
disc 11 6 2 c
rect 9 8 13 13 c
outline
image assets/sprites/spells/simulacrum_sample.png 16 16
badge K
disc 6 6 2 G
rect 4 8 8 13 G
disc 11 6 2 c
rect 9 8 13 13 c
outline
image assets/sprites/spells/confusion.png 16 16
badge R
ring 8 8 5 1 v
ring 8 8 3 1 m
dot 8 8 Y
outline
image assets/sprites/spells/confusion_sample.png 16 16
badge R
ring 8 8 5 1 v
ring 8 8 3 1 m
dot 8 8 Y
outline
image assets/sprites/spells/hex_of_weakness.png 16 16
badge R
disc 8 8 5 p
line 4 4 12 12 1 l
line 12 4 4 12 1 l
outline
image assets/sprites/spells/hex_of_weakness_sample.png 16 16
badge R
disc 8 8 5 p
line 4 4 12 12 1 l
line 12 4 4 12 1 l
outline
image assets/sprites/spells/sanctuary.png 16 16
badge B
tri 8 2 14 8 2 8 w
rect 4 8 12 14 w
rect 7 10 9 14 l
outline
image assets/sprites/spells/sanctuary_sample.png 16 16
badge B
tri 8 2 14 8 2 8 w
rect 4 8 12 14 w
rect 7 10 9 14 l
outline
# The aiming circle: 28 px across, scaled to the spell's radius.
image assets/sprites/spells/magic_circle.png 28 28
ring 14 14 13 1 v
ring 14 14 11 1 P
dot 14 1 Y
dot 14 26 Y
dot 1 14 Y
dot 26 14 Y
# The single-target marker: crosshair corners.
image assets/sprites/spells/target_marker.png 16 16
line 1 1 5 1 1 Y
line 1 1 1 5 1 Y
line 14 1 10 1 1 Y
line 14 1 14 5 1 Y
line 1 14 5 14 1 Y
line 1 14 1 10 1 Y
line 14 14 10 14 1 Y
line 14 14 14 10 1 Y
dot 7 7 r
dot 8 8 r
dot 7 8 r
dot 8 7 r
# The impact flash every spell animation plays over its circle.
image assets/sprites/spells/spell_burst.png 28 28 4
cell 0
disc 14 14 4 w
cell 1
disc 14 14 8 Y
disc 14 14 4 w
cell 2
ring 14 14 11 2 y
disc 14 14 5 Y
cell 3
ring 14 14 13 1 o
dither 0.5
