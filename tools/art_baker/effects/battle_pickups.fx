# Battle pickups: coins by value (one coin to a chest), the health potion and the draught, skill gems
# growing with their value, loot by size and the idol blueprint. 16 x 16, readable at 1x.
image assets/sprites/objects/coin_single.png 16 16
disc 8 9 3 y
disc 8 9 1 Y
dot 9 7 w
outline
image assets/sprites/objects/coin_several.png 16 16
disc 5 10 3 y
disc 5 10 1 Y
dot 6 8 w
disc 11 10 3 y
disc 11 10 1 Y
dot 12 8 w
disc 8 6 3 y
disc 8 6 1 Y
dot 9 4 w
outline
image assets/sprites/objects/coin_many.png 16 16
disc 4 12 3 y
disc 4 12 1 Y
dot 5 10 w
disc 8 12 3 y
disc 8 12 1 Y
dot 9 10 w
disc 12 12 3 y
disc 12 12 1 Y
dot 13 10 w
disc 6 8 3 y
disc 6 8 1 Y
dot 7 6 w
disc 10 8 3 y
disc 10 8 1 Y
dot 11 6 w
disc 8 4 3 y
disc 8 4 1 Y
dot 9 2 w
outline
image assets/sprites/objects/coin_bag.png 16 16
oval 8 10 5 5 N
rect 6 3 10 6 n
line 5 5 11 5 1 y
dot 8 10 y
disc 13 13 3 y
disc 13 13 1 Y
dot 14 11 w
outline
image assets/sprites/objects/coin_many_bags.png 16 16
oval 5 10 4 4 N
rect 3 3 7 6 n
line 2 5 8 5 1 y
dot 5 10 y
oval 11 11 4 4 N
rect 9 4 13 7 n
line 8 6 14 6 1 y
dot 11 11 y
disc 8 14 3 y
disc 8 14 1 Y
dot 9 12 w
outline
image assets/sprites/objects/coin_chest.png 16 16
rect 2 6 14 14 n
rect 2 4 14 8 N
rect 2 8 14 9 y
rect 7 7 9 11 y
disc 5 4 3 y
disc 5 4 1 Y
dot 6 2 w
disc 11 4 3 y
disc 11 4 1 Y
dot 12 2 w
outline
image assets/sprites/objects/hp_potion.png 16 16
rect 6 2 10 5 t
disc 8 10 5 r
disc 7 9 2 m
dot 6 8 w
outline
image assets/sprites/objects/draught.png 16 16
rect 6 1 10 5 N
rect 5 5 11 14 C
rect 6 6 8 12 q
outline
image assets/sprites/objects/skillgem_1.png 16 16
tri 8 5 5 8 11 8 b
tri 8 12 5 8 11 8 b
tri 8 5 7 8 8 8 c
dot 7 6 w
outline
image assets/sprites/objects/skillgem_2.png 16 16
tri 8 4 4 8 12 8 b
tri 8 13 4 8 12 8 b
tri 8 4 6 8 8 8 c
dot 7 6 w
outline
image assets/sprites/objects/skillgem_3.png 16 16
tri 8 4 4 8 12 8 C
tri 8 13 4 8 12 8 C
tri 8 4 6 8 8 8 q
dot 7 6 w
outline
image assets/sprites/objects/skillgem_4.png 16 16
tri 8 3 3 8 13 8 v
tri 8 14 3 8 13 8 v
tri 8 3 5 8 8 8 m
dot 7 6 w
outline
image assets/sprites/objects/skillgem_5.png 16 16
tri 8 3 3 8 13 8 p
tri 8 14 3 8 13 8 p
tri 8 3 5 8 8 8 v
dot 7 6 w
outline
image assets/sprites/objects/skillgem_6.png 16 16
tri 8 2 2 8 14 8 r
tri 8 15 2 8 14 8 r
tri 8 2 4 8 8 8 m
dot 7 6 w
outline
image assets/sprites/objects/skillgem_7.png 16 16
tri 8 2 2 8 14 8 y
tri 8 15 2 8 14 8 y
tri 8 2 4 8 8 8 Y
dot 7 6 w
outline
image assets/sprites/objects/tiny_loot.png 16 16
rect 6 12 10 14 n
rect 6 12 10 13 N
dot 8 13 y
outline
image assets/sprites/objects/small_loot.png 16 16
rect 5 11 11 14 n
rect 5 11 11 12 N
dot 8 12 y
outline
image assets/sprites/objects/med_loot.png 16 16
rect 4 10 12 14 n
rect 4 10 12 11 N
dot 8 11 y
disc 8 8 2 y
outline
image assets/sprites/objects/large_loot.png 16 16
rect 3 9 13 14 n
rect 3 9 13 10 N
dot 8 10 y
disc 8 7 2 y
outline
image assets/sprites/objects/great_loot.png 16 16
rect 2 8 14 14 n
rect 2 8 14 9 N
dot 8 9 y
disc 8 6 2 y
outline
image assets/sprites/objects/huge_loot.png 16 16
rect 1 7 15 14 n
rect 1 7 15 8 N
dot 8 8 y
disc 8 5 2 y
outline
image assets/sprites/items/idol_arts/idol_blueprint.png 16 16
rect 2 3 14 13 b
rect 3 4 13 12 u
line 4 6 12 6 1 c
line 4 9 10 9 1 c
rect 9 8 12 11 c
dot 13 3 w
outline
