# The battle HUD: the five speed steps (more arrows the faster, a spark from the fourth on), the
# pause toggle, the menu and autoplay buttons, the counters' icons, the item pouch of the auto-buy switch, the consumable buttons, the pause
# veil, the boss-bar frame, the skill tome, the two fly-ins, the idol button and card, the reroll
# mark, the two multi-item icons and the defeat banner.
image assets/sprites/ui/hud/speed_1.png 14 14
tri 5 3 10 7 5 11 w
outline
image assets/sprites/ui/hud/speed_2.png 14 14
tri 2 3 7 7 2 11 w
tri 7 3 12 7 7 11 w
outline
image assets/sprites/ui/hud/speed_3.png 14 14
tri 1 3 5 7 1 11 w
tri 5 3 9 7 5 11 w
tri 9 3 13 7 9 11 w
outline
image assets/sprites/ui/hud/speed_4.png 14 14
tri 2 4 7 8 2 12 y
tri 7 4 12 8 7 12 y
line 9 1 11 3 1 Y
line 11 3 10 4 1 Y
outline
image assets/sprites/ui/hud/speed_5.png 14 14
tri 1 4 5 8 1 12 o
tri 5 4 9 8 5 12 o
tri 9 4 13 8 9 12 o
line 10 0 12 2 1 Y
line 12 2 11 3 1 Y
outline
image assets/sprites/ui/hud/pause.png 14 14
rect 3 3 6 12 w
rect 8 3 11 12 w
outline
image assets/sprites/ui/hud/menu.png 14 14
rect 2 3 12 5 w
rect 2 6 12 8 w
rect 2 9 12 11 w
outline
image assets/sprites/ui/hud/autoplay.png 14 14
ring 7 7 5 2 G
tri 5 4 10 7 5 10 l
outline
image assets/sprites/ui/hud/coin.png 12 12
disc 6 6 4 y
disc 6 6 2 Y
dot 7 4 w
outline
image assets/sprites/ui/hud/heroes.png 12 12
disc 6 3 2 s
rect 3 6 9 11 b
rect 5 6 7 9 w
outline
image assets/sprites/ui/hud/auto_items.png 12 12
oval 6 8 4 3 n
rect 4 2 8 5 n
line 3 5 9 5 1 y
dot 6 8 y
outline
image assets/sprites/ui/hud/consumable_potion.png 14 14
rect 6 1 8 4 N
oval 7 9 4 4 r
disc 6 8 1 m
outline
image assets/sprites/ui/hud/consumable_bomb.png 14 14
disc 6 8 4 K
line 9 4 11 2 1 N
dot 12 1 Y
dot 5 7 g
outline
image assets/sprites/ui/hud/consumable_contract.png 14 14
rect 3 2 11 12 z
line 5 4 9 4 1 g
line 5 6 9 6 1 g
line 5 8 8 8 1 g
disc 9 10 1 r
outline
# The pause veil: the field thinned out under two large bars.
image assets/sprites/ui/hud/pause_veil.png 480 255
rect 0 0 480 255 P
dither 0.35
rect 220 100 234 150 w
rect 246 100 260 150 w
image assets/sprites/ui/hud/boss_bar_frame.png 200 18
rect 0 0 200 18 k
rect 1 1 199 17 R
rect 2 2 198 16 K
rect 13 9 197 16 k
disc 6 9 5 z
rect 4 10 9 14 z
dot 4 8 k
dot 8 8 k
rect 5 12 8 13 k
image assets/sprites/ui/hud/skill_tome.png 134 13
rect 0 0 134 13 k
rect 1 1 133 12 p
rect 2 2 132 11 P
rect 3 2 11 11 n
line 6 2 6 11 1 y
tri 6 4 9 6 6 9 c
image assets/sprites/ui/hud/skill_gem_glow.png 16 16
disc 8 8 7 c
dither 0.5
tri 8 2 14 7 2 7 c
tri 2 7 14 7 8 14 C
tri 8 3 11 7 5 7 w
outline
image assets/sprites/ui/hud/idol_blueprint_fly.png 16 16
rect 2 2 14 14 b
rect 3 3 13 13 u
line 5 12 8 4 1 w
line 8 4 11 12 1 w
line 6 9 10 9 1 w
outline
image assets/sprites/ui/hud/idol_button.png 20 20
disc 10 10 9 B
disc 10 10 7 u
rect 7 4 13 16 y
disc 10 6 3 y
rect 6 15 14 17 N
dot 9 6 k
dot 11 6 k
outline
image assets/sprites/ui/hud/idol_card.png 144 196
rect 0 0 144 196 k
rect 1 1 143 195 y
rect 3 3 141 193 B
rect 4 4 140 192 P
rect 46 40 98 92 B
image assets/sprites/ui/hud/reroll.png 14 12
ring 6 6 4 1 w
tri 9 1 12 4 8 5 w
outline
image assets/sprites/ui/hud/multi_spellbooks.png 16 16
rect 2 6 10 14 b
rect 4 4 12 12 p
rect 6 2 14 10 r
line 7 5 12 5 1 y
outline
image assets/sprites/ui/hud/multi_boss_items.png 16 16
rect 2 6 6 14 y
disc 4 5 2 y
rect 10 6 14 14 c
disc 12 5 2 c
rect 6 4 10 14 G
disc 8 3 2 G
outline
# The defeat banner: a torn crimson flag on a broken pole.
image assets/sprites/ui/hud/defeat_banner.png 128 64
line 20 4 20 60 3 n
line 20 4 23 2 2 N
tri 22 6 110 8 22 40 R
tri 22 40 110 8 100 38 r
tri 70 36 80 36 74 48 R
line 40 16 60 30 2 k
line 60 16 40 30 2 k
outline
# The battle's pointer glow: a dotted halo round a warm core.
image assets/sprites/ui/hud/cursor_glow.png 16 16
disc 8 8 7 y
dither 0.5
disc 8 8 3 Y
dither 0.7
