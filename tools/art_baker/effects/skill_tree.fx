# Skill tree art. The twelve skill-type symbols are light on clear ground, so the node tints them
# with its skill colour; the tooltip marks (lock, check, gem, key, tap) keep their own colours.
image assets/sprites/status/buff.png 16 16
tri 8 2 13 8 3 8 w
rect 6 8 10 14 w
outline
image assets/sprites/status/melee.png 16 16
line 3 13 12 4 2 w
tri 10 2 14 2 14 6 w
line 3 9 7 13 2 G
outline
image assets/sprites/status/magic.png 16 16
tri 8 1 10 7 6 7 w
tri 8 15 10 9 6 9 w
tri 1 8 7 6 7 10 w
tri 15 8 9 6 9 10 w
disc 8 8 2 w
outline
image assets/sprites/status/physical.png 16 16
tri 3 3 13 3 8 14 w
tri 5 4 11 4 8 11 G
outline
image assets/sprites/status/heal.png 16 16
rect 6 3 10 13 w
rect 3 6 13 10 w
outline
image assets/sprites/status/shield.png 16 16
disc 8 8 6 w
disc 8 8 4 G
disc 8 8 2 w
outline
image assets/sprites/status/ranged.png 16 16
ring 6 8 5 1 w
line 2 8 14 8 1 w
tri 14 8 11 6 11 10 w
outline
image assets/sprites/status/haste.png 16 16
tri 5 3 10 8 5 13 w
tri 9 3 14 8 9 13 G
outline
image assets/sprites/status/stunned.png 16 16
tri 8 2 10 6 6 6 w
tri 3 9 7 8 5 12 w
tri 13 9 9 8 11 12 w
disc 8 9 2 G
outline
image assets/sprites/status/money_bags.png 16 16
disc 8 10 5 w
rect 6 3 10 6 w
line 6 5 10 5 1 G
rect 7 8 9 13 G
outline
image assets/sprites/status/party.png 16 16
disc 5 5 2 w
disc 11 5 2 w
rect 3 8 7 14 w
rect 9 8 13 14 w
disc 8 6 2 G
rect 6 9 10 14 G
outline
image assets/sprites/status/auto_crit.png 16 16
line 3 13 13 3 2 w
tri 10 2 14 2 14 6 w
disc 4 12 2 G
outline
image assets/sprites/status/lock.png 16 16
ring 8 6 3 1 G
rect 4 7 12 14 y
rect 7 9 9 12 k
outline
image assets/sprites/status/checkmark.png 16 16
line 3 8 7 12 2 l
line 7 12 13 3 2 l
outline
image assets/sprites/status/skill_gem.png 16 16
tri 8 2 14 7 2 7 c
tri 2 7 14 7 8 14 C
tri 8 3 11 7 5 7 w
outline
image assets/sprites/status/key.png 16 16
ring 5 8 3 1 y
line 8 8 14 8 2 y
line 12 8 12 11 1 y
line 14 8 14 11 1 y
outline
image assets/sprites/status/tap.png 16 16
ring 8 5 3 1 G
rect 7 5 9 13 w
rect 5 9 11 14 w
outline
# The skill screen's two far layers: a deep-night sky with navy clouds, and a thin veil of violet and
# teal drifting in front of it (the screen shows both faintly).
image assets/skill_tree/background2.png 200 120
rect 0 0 200 120 P
oval 50 40 45 25 B
oval 150 80 50 28 B
oval 110 25 30 12 B
image assets/skill_tree/background.png 200 120
oval 40 90 40 18 p
oval 160 30 38 16 p
oval 100 60 26 12 C
