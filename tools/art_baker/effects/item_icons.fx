# Item icons, 16x16: a plate coloured by rarity (navy common, teal uncommon, purple rare, steel-blue
# idols, charcoal consumables) and the item's picture on it.
image assets/items/savior_potion.png 16 16
badge K
rect 7 2 9 6 w
disc 8 10 4 r
dot 7 9 m
outline
image assets/items/bomb.png 16 16
badge K
disc 7 10 4 K
line 9 6 12 3 1 n
dot 13 2 Y
dot 12 2 o
outline
image assets/items/mercenary_contract.png 16 16
badge K
rect 4 4 12 12 t
rect 3 3 5 13 N
rect 11 3 13 13 N
line 6 6 10 6 1 n
line 6 9 10 9 1 n
outline
image assets/items/fine_weapons.png 16 16
badge B
line 4 12 11 5 2 G
line 3 10 6 13 1 n
dot 3 13 y
outline
image assets/items/cape_of_agility.png 16 16
badge B
tri 8 3 13 13 3 13 e
rect 6 3 10 5 y
outline
image assets/items/improved_staves.png 16 16
badge B
line 5 13 10 5 1 N
disc 11 4 2 v
dot 11 3 Y
outline
image assets/items/plate_armor.png 16 16
badge B
rect 4 4 12 12 G
rect 6 4 10 6 k
rect 2 4 4 8 G
rect 12 4 14 8 G
outline
image assets/items/ring_of_health.png 16 16
badge B
ring 8 9 3 1.5 y
disc 8 5 2 r
outline
image assets/items/boots_of_speed.png 16 16
badge B
rect 5 3 9 11 n
rect 5 10 12 13 n
outline
image assets/items/ring_of_defense.png 16 16
badge B
ring 8 9 3 1.5 y
disc 8 5 2 b
outline
image assets/items/healer_s_satchel.png 16 16
badge B
disc 8 10 4 E
rect 6 4 10 7 n
line 7 9 9 9 1 w
line 8 8 8 10 1 w
outline
image assets/items/spiked_pauldrons.png 16 16
badge B
rect 3 9 13 13 g
tri 3 9 5 4 7 9 G
tri 7 9 9 3 11 9 G
tri 10 9 12 5 13 9 G
outline
image assets/items/leech_fang.png 16 16
badge B
tri 5 3 11 3 8 13 z
outline
image assets/items/manual_of_might.png 16 16
badge B
rect 4 3 12 13 r
rect 5 4 6 12 w
rect 8 6 11 8 y
outline
image assets/items/manual_of_finesse.png 16 16
badge B
rect 4 3 12 13 e
rect 5 4 6 12 w
rect 8 6 11 8 y
outline
image assets/items/manual_of_bulwarks.png 16 16
badge B
rect 4 3 12 13 u
rect 5 4 6 12 w
rect 8 6 11 8 y
outline
image assets/items/manual_of_sorcery.png 16 16
badge B
rect 4 3 12 13 v
rect 5 4 6 12 w
rect 8 6 11 8 y
outline
image assets/items/pickpocket_s_charm.png 16 16
badge B
disc 6 10 3 y
disc 10 7 3 y
dot 10 7 Y
outline
image assets/items/padded_gambeson.png 16 16
badge B
rect 4 4 12 12 t
rect 6 4 10 6 k
rect 2 4 4 8 t
rect 12 4 14 8 t
outline
image assets/items/defender_s_charm.png 16 16
badge C
line 8 2 8 5 1 t
disc 8 9 4 u
disc 8 9 2 w
outline
image assets/items/magician_s_charm.png 16 16
badge C
line 8 2 8 5 1 t
disc 8 9 4 v
disc 8 9 2 w
outline
image assets/items/heavy_weapons.png 16 16
badge C
line 4 13 10 4 1 n
tri 8 3 13 4 11 9 G
outline
image assets/items/hooded_garb.png 16 16
badge C
tri 8 3 13 13 3 13 K
rect 6 3 10 5 y
outline
image assets/items/arcane_wardrobe.png 16 16
badge C
tri 8 3 13 13 3 13 p
rect 6 3 10 6 p
dot 8 8 y
outline
image assets/items/protector_s_shield.png 16 16
badge C
rect 4 3 12 9 b
tri 4 9 12 9 8 14 b
line 8 4 8 12 1 y
outline
image assets/items/whetstone_of_precision.png 16 16
badge C
oval 8 9 5 3 G
line 5 8 10 8 1 w
outline
image assets/items/executioner_s_edge.png 16 16
badge C
line 4 13 10 4 1 n
tri 8 3 13 4 11 9 R
outline
image assets/items/hunter_s_mark.png 16 16
badge C
disc 8 8 5 w
disc 8 8 3 r
dot 8 8 w
outline
image assets/items/reprisal_gauntlets.png 16 16
badge C
rect 4 5 12 12 g
line 5 7 11 7 1 k
rect 4 11 9 14 g
outline
image assets/items/buckler_of_deflection.png 16 16
badge C
rect 4 3 12 9 N
tri 4 9 12 9 8 14 N
line 8 4 8 12 1 y
outline
image assets/items/warding_talisman.png 16 16
badge C
line 8 2 8 5 1 t
disc 8 9 4 c
disc 8 9 2 w
outline
image assets/items/featherstep_anklet.png 16 16
badge C
line 4 13 11 3 1 t
oval 9 7 2 4 w
outline
image assets/items/trophy_necklace.png 16 16
badge C
line 3 4 13 4 1 n
tri 6 4 10 4 8 12 z
outline
image assets/items/battle_horn.png 16 16
badge C
tri 3 6 3 11 13 4 N
disc 4 8 2 y
outline
image assets/items/bloodied_banner.png 16 16
badge C
line 4 2 4 14 1 n
rect 5 3 12 9 r
tri 5 9 12 9 8 12 r
outline
image assets/items/resonance_crystal.png 16 16
badge p
tri 8 2 12 8 4 8 v
tri 4 8 12 8 8 14 v
line 8 3 8 12 1 w
outline
image assets/items/hourglass_of_patience.png 16 16
badge p
rect 4 2 12 3 n
rect 4 13 12 14 n
tri 5 3 11 3 8 8 y
tri 5 13 11 13 8 8 y
outline
image assets/items/sparkstone.png 16 16
badge p
oval 8 9 5 3 Y
line 5 8 10 8 1 w
outline
image assets/items/duelist_s_reflex.png 16 16
badge p
line 4 13 11 3 1 t
oval 9 7 2 4 o
outline
image assets/items/tower_shield_spikes.png 16 16
badge p
rect 3 9 13 13 b
tri 3 9 5 4 7 9 G
tri 7 9 9 3 11 9 G
tri 10 9 12 5 13 9 G
outline
image assets/items/kingslayer_s_seal.png 16 16
badge p
rect 3 8 13 12 y
tri 3 8 5 3 7 8 y
tri 6 8 8 3 10 8 y
tri 9 8 11 3 13 8 y
dot 8 10 r
outline
image assets/items/amulet_of_clarity.png 16 16
badge p
ring 8 6 4 1 y
disc 8 11 3 c
dot 8 11 w
outline
image assets/items/blessed_chalice.png 16 16
badge p
rect 4 3 12 8 y
rect 7 8 9 12 y
rect 5 12 11 14 y
outline
image assets/items/oil_flask.png 16 16
badge C
rect 7 2 9 6 w
disc 8 10 4 K
line 6 10 10 10 1 o
outline
image assets/items/tidestone.png 16 16
badge C
oval 8 9 5 3 b
line 5 8 10 8 1 w
outline
image assets/items/frostbite_whetstone.png 16 16
badge p
oval 8 9 5 3 c
line 5 8 10 8 1 w
outline
image assets/items/salamander_scale.png 16 16
badge C
disc 8 8 5 o
line 5 6 11 6 1 y
line 5 9 11 9 1 y
outline
image assets/items/hearthstone.png 16 16
badge C
oval 8 9 5 3 o
line 5 8 10 8 1 w
outline
image assets/items/grounding_rod.png 16 16
badge p
line 5 13 10 5 1 N
disc 11 4 2 y
dot 11 3 Y
outline
image assets/items/anchor_boots.png 16 16
badge C
rect 5 3 9 11 g
rect 5 10 12 13 g
outline
image assets/items/idol_of_glass.png 16 16
badge u
rect 4 12 12 14 g
rect 6 6 10 12 c
disc 8 5 2 c
dot 7 5 k
dot 9 5 k
outline
image assets/items/idol_of_ruin.png 16 16
badge u
rect 4 12 12 14 g
rect 6 6 10 12 R
disc 8 5 2 R
dot 7 5 k
dot 9 5 k
outline
image assets/items/idol_of_lineage.png 16 16
badge u
rect 4 12 12 14 g
rect 6 6 10 12 N
disc 8 5 2 N
dot 7 5 k
dot 9 5 k
outline
image assets/items/idol_of_sieges.png 16 16
badge u
rect 4 12 12 14 g
rect 6 6 10 12 g
disc 8 5 2 g
dot 7 5 k
dot 9 5 k
outline
image assets/items/idol_of_power.png 16 16
badge u
rect 4 12 12 14 g
rect 6 6 10 12 o
disc 8 5 2 o
dot 7 5 k
dot 9 5 k
outline
image assets/items/idol_of_magic.png 16 16
badge u
rect 4 12 12 14 g
rect 6 6 10 12 v
disc 8 5 2 v
dot 7 5 k
dot 9 5 k
outline
image assets/items/idol_of_steel.png 16 16
badge u
rect 4 12 12 14 g
rect 6 6 10 12 G
disc 8 5 2 G
dot 7 5 k
dot 9 5 k
outline
image assets/items/idol_of_poison.png 16 16
badge u
rect 4 12 12 14 g
rect 6 6 10 12 l
disc 8 5 2 l
dot 7 5 k
dot 9 5 k
outline
image assets/items/idol_of_cowards.png 16 16
badge u
rect 4 12 12 14 g
rect 6 6 10 12 a
disc 8 5 2 a
dot 7 5 k
dot 9 5 k
outline
image assets/items/idol_of_unity.png 16 16
badge u
rect 4 12 12 14 g
rect 6 6 10 12 b
disc 8 5 2 b
dot 7 5 k
dot 9 5 k
outline
image assets/items/idol_of_individualism.png 16 16
badge u
rect 4 12 12 14 g
rect 6 6 10 12 m
disc 8 5 2 m
dot 7 5 k
dot 9 5 k
outline
image assets/items/idol_of_loneliness.png 16 16
badge u
rect 4 12 12 14 g
rect 6 6 10 12 u
disc 8 5 2 u
dot 7 5 k
dot 9 5 k
outline
image assets/items/idol_of_the_champion.png 16 16
badge u
rect 4 12 12 14 g
rect 6 6 10 12 y
disc 8 5 2 y
dot 7 5 k
dot 9 5 k
outline
image assets/items/idol_of_gods.png 16 16
badge u
rect 4 12 12 14 g
rect 6 6 10 12 Y
disc 8 5 2 Y
dot 7 5 k
dot 9 5 k
outline
image assets/items/idol_of_giants.png 16 16
badge u
rect 4 12 12 14 g
rect 6 6 10 12 n
disc 8 5 2 n
dot 7 5 k
dot 9 5 k
outline
image assets/items/idol_of_blood.png 16 16
badge u
rect 4 12 12 14 g
rect 6 6 10 12 r
disc 8 5 2 r
dot 7 5 k
dot 9 5 k
outline
image assets/items/idol_of_draining.png 16 16
badge u
rect 4 12 12 14 g
rect 6 6 10 12 p
disc 8 5 2 p
dot 7 5 k
dot 9 5 k
outline
image assets/items/idol_of_fear.png 16 16
badge u
rect 4 12 12 14 g
rect 6 6 10 12 P
disc 8 5 2 P
dot 7 5 k
dot 9 5 k
outline
image assets/items/idol_of_pain.png 16 16
badge u
rect 4 12 12 14 g
rect 6 6 10 12 R
disc 8 5 2 R
dot 7 5 k
dot 9 5 k
outline
image assets/items/idol_of_learning.png 16 16
badge u
rect 4 12 12 14 g
rect 6 6 10 12 e
disc 8 5 2 e
dot 7 5 k
dot 9 5 k
outline
image assets/items/idol_of_apprentices.png 16 16
badge u
rect 4 12 12 14 g
rect 6 6 10 12 E
disc 8 5 2 E
dot 7 5 k
dot 9 5 k
outline
image assets/items/idol_of_skill.png 16 16
badge u
rect 4 12 12 14 g
rect 6 6 10 12 C
disc 8 5 2 C
dot 7 5 k
dot 9 5 k
outline
image assets/items/idol_of_second_chances.png 16 16
badge u
rect 4 12 12 14 g
rect 6 6 10 12 w
disc 8 5 2 w
dot 7 5 k
dot 9 5 k
outline
image assets/items/idol_of_shapeshifting.png 16 16
badge u
rect 4 12 12 14 g
rect 6 6 10 12 q
disc 8 5 2 q
dot 7 5 k
dot 9 5 k
outline
image assets/items/idol_of_greed.png 16 16
badge u
rect 4 12 12 14 g
rect 6 6 10 12 y
disc 8 5 2 y
dot 7 5 k
dot 9 5 k
outline
image assets/items/tome_of_comet.png 16 16
badge C
rect 4 3 12 13 n
rect 5 4 6 12 w
disc 9 8 2 o
outline
image assets/items/tome_of_healing_light.png 16 16
badge C
rect 4 3 12 13 n
rect 5 4 6 12 w
disc 9 8 2 E
outline
image assets/items/tome_of_lightning_bolt.png 16 16
badge C
rect 4 3 12 13 n
rect 5 4 6 12 w
disc 9 8 2 Y
outline
image assets/items/tome_of_frost_nova.png 16 16
badge p
rect 4 3 12 13 n
rect 5 4 6 12 w
disc 9 8 2 c
outline
image assets/items/tome_of_entangle.png 16 16
badge C
rect 4 3 12 13 n
rect 5 4 6 12 w
disc 9 8 2 e
outline
image assets/items/tome_of_haste.png 16 16
badge C
rect 4 3 12 13 n
rect 5 4 6 12 w
disc 9 8 2 a
outline
image assets/items/tome_of_aegis.png 16 16
badge p
rect 4 3 12 13 n
rect 5 4 6 12 w
disc 9 8 2 y
outline
image assets/items/tome_of_lightning_storm.png 16 16
badge p
rect 4 3 12 13 n
rect 5 4 6 12 w
disc 9 8 2 b
outline
image assets/items/tome_of_chain_lightning.png 16 16
badge p
rect 4 3 12 13 n
rect 5 4 6 12 w
disc 9 8 2 v
outline
image assets/items/tome_of_empower.png 16 16
badge p
rect 4 3 12 13 n
rect 5 4 6 12 w
disc 9 8 2 r
outline
image assets/items/tome_of_mind_control.png 16 16
badge p
rect 4 3 12 13 n
rect 5 4 6 12 w
disc 9 8 2 m
outline
image assets/items/tome_of_simulacrum.png 16 16
badge p
rect 4 3 12 13 n
rect 5 4 6 12 w
disc 9 8 2 G
outline
image assets/items/tome_of_confusion.png 16 16
badge p
rect 4 3 12 13 n
rect 5 4 6 12 w
disc 9 8 2 p
outline
image assets/items/tome_of_hex_of_weakness.png 16 16
badge C
rect 4 3 12 13 n
rect 5 4 6 12 w
disc 9 8 2 P
outline
image assets/items/tome_of_sanctuary.png 16 16
badge p
rect 4 3 12 13 n
rect 5 4 6 12 w
disc 9 8 2 w
outline
