# Adventure art: the route picture and its places, the route cards' map pictures, the hub's
# buildings and their slot grounds, the loot rows' icons and the reward screen's skill frames.
image assets/backgrounds/route/route_map.png 480 512
rect 0 0 480 512 e
oval 6 480 13 18 E
oval 201 144 31 6 E
oval 71 115 27 9 E
oval 364 142 14 17 E
oval 16 62 14 9 E
oval 274 458 26 12 E
oval 104 95 13 6 E
oval 394 412 20 9 E
oval 105 338 22 11 E
oval 305 252 16 17 E
oval 111 426 28 16 E
oval 280 61 11 8 E
oval 182 137 16 8 E
oval 428 385 10 7 E
oval 376 449 30 18 E
oval 111 212 23 17 E
oval 188 198 20 16 E
oval 419 224 25 6 E
oval 134 344 19 11 E
oval 292 405 25 16 E
oval 333 323 16 17 E
oval 48 313 15 14 E
oval 319 302 12 8 E
oval 98 29 29 11 E
oval 356 97 31 12 E
oval 145 312 30 9 E
oval 58 465 16 18 E
oval 170 455 22 18 E
oval 24 120 18 7 E
oval 447 122 16 9 E
oval 171 166 32 8 E
oval 243 59 25 15 E
oval 403 284 21 15 E
oval 251 38 13 13 E
oval 70 509 34 6 E
oval 130 501 34 18 E
oval 240 357 17 6 E
oval 49 384 28 10 E
oval 228 180 11 8 E
oval 63 51 29 9 E
oval 403 197 19 17 E
oval 94 465 27 17 E
oval 262 411 17 14 E
oval 99 472 19 17 E
oval 419 478 20 8 E
oval 190 126 26 18 E
oval 177 196 19 17 E
oval 194 170 11 16 E
oval 60 435 16 8 E
oval 125 389 19 9 E
oval 217 314 27 15 E
oval 124 275 33 6 E
oval 16 483 29 10 E
oval 132 207 23 17 E
oval 186 215 22 6 E
oval 418 454 22 17 E
oval 101 245 16 11 E
oval 176 304 32 11 E
oval 57 221 12 9 E
oval 453 491 25 13 E
oval 478 284 31 8 E
oval 213 34 12 13 E
oval 78 304 25 6 E
oval 0 283 22 10 E
oval 387 291 19 9 E
oval 296 314 22 18 E
oval 119 244 29 8 E
oval 433 327 13 16 E
oval 293 192 10 11 E
oval 464 504 19 16 E
disc 240 265 5 f
disc 240 263 4 e
disc 405 396 6 f
disc 405 394 5 e
disc 346 218 7 f
disc 346 216 6 e
disc 453 226 6 f
disc 453 224 5 e
disc 24 248 4 f
disc 24 246 3 e
disc 24 421 5 f
disc 24 419 4 e
disc 139 110 7 f
disc 139 108 6 e
disc 31 335 4 f
disc 31 333 3 e
disc 373 503 6 f
disc 373 501 5 e
disc 72 48 5 f
disc 72 46 4 e
disc 160 45 6 f
disc 160 43 5 e
disc 115 451 7 f
disc 115 449 6 e
disc 72 78 3 f
disc 72 76 2 e
disc 252 484 6 f
disc 252 482 5 e
disc 139 491 6 f
disc 139 489 5 e
disc 341 3 5 f
disc 341 1 4 e
disc 120 172 3 f
disc 120 170 2 e
disc 238 367 3 f
disc 238 365 2 e
disc 479 401 5 f
disc 479 399 4 e
disc 316 398 4 f
disc 316 396 3 e
disc 214 224 3 f
disc 214 222 2 e
disc 350 456 3 f
disc 350 454 2 e
disc 452 422 6 f
disc 452 420 5 e
disc 384 411 4 f
disc 384 409 3 e
disc 418 326 6 f
disc 418 324 5 e
disc 122 263 3 f
disc 122 261 2 e
disc 232 57 4 f
disc 232 55 3 e
disc 445 314 4 f
disc 445 312 3 e
disc 64 390 6 f
disc 64 388 5 e
disc 117 281 5 f
disc 117 279 4 e
disc 174 431 5 f
disc 174 429 4 e
disc 427 279 7 f
disc 427 277 6 e
disc 225 430 5 f
disc 225 428 4 e
disc 35 190 4 f
disc 35 188 3 e
disc 459 266 4 f
disc 459 264 3 e
disc 59 110 5 f
disc 59 108 4 e
disc 136 461 6 f
disc 136 459 5 e
disc 100 80 7 f
disc 100 78 6 e
disc 48 341 7 f
disc 48 339 6 e
disc 445 497 6 f
disc 445 495 5 e
disc 180 146 6 f
disc 180 144 5 e
disc 246 159 3 f
disc 246 157 2 e
disc 130 329 5 f
disc 130 327 4 e
disc 436 315 7 f
disc 436 313 6 e
disc 30 332 3 f
disc 30 330 2 e
disc 353 233 7 f
disc 353 231 6 e
disc 261 182 5 f
disc 261 180 4 e
disc 71 311 6 f
disc 71 309 5 e
disc 304 451 7 f
disc 304 449 6 e
disc 162 265 3 f
disc 162 263 2 e
disc 330 172 4 f
disc 330 170 3 e
disc 352 146 6 f
disc 352 144 5 e
disc 273 145 6 f
disc 273 143 5 e
disc 232 184 4 f
disc 232 182 3 e
disc 235 136 7 f
disc 235 134 6 e
disc 182 398 6 f
disc 182 396 5 e
disc 459 204 6 f
disc 459 202 5 e
disc 172 13 6 f
disc 172 11 5 e
disc 190 192 4 f
disc 190 190 3 e
disc 247 315 4 f
disc 247 313 3 e
disc 106 97 6 f
disc 106 95 5 e
disc 302 508 5 f
disc 302 506 4 e
disc 439 137 3 f
disc 439 135 2 e
disc 385 296 4 f
disc 385 294 3 e
disc 33 100 3 f
disc 33 98 2 e
disc 415 52 5 f
disc 415 50 4 e
disc 290 184 4 f
disc 290 182 3 e
disc 37 379 6 f
disc 37 377 5 e
disc 212 304 7 f
disc 212 302 6 e
disc 26 304 6 f
disc 26 302 5 e
disc 420 100 3 f
disc 420 98 2 e
disc 49 413 4 f
disc 49 411 3 e
disc 263 301 4 f
disc 263 299 3 e
disc 332 37 5 f
disc 332 35 4 e
disc 38 147 6 f
disc 38 145 5 e
disc 147 103 5 f
disc 147 101 4 e
disc 125 255 7 f
disc 125 253 6 e
disc 241 367 7 f
disc 241 365 6 e
disc 211 437 4 f
disc 211 435 3 e
disc 134 14 7 f
disc 134 12 6 e
disc 123 219 7 f
disc 123 217 6 e
disc 9 152 7 f
disc 9 150 6 e
disc 332 107 5 f
disc 332 105 4 e
disc 337 192 6 f
disc 337 190 5 e
disc 115 352 6 f
disc 115 350 5 e
disc 82 295 6 f
disc 82 293 5 e
disc 357 374 4 f
disc 357 372 3 e
disc 142 365 5 f
disc 142 363 4 e
disc 453 477 5 f
disc 453 475 4 e
disc 366 384 4 f
disc 366 382 3 e
disc 221 424 7 f
disc 221 422 6 e
disc 276 42 3 f
disc 276 40 2 e
disc 237 344 7 f
disc 237 342 6 e
disc 412 483 6 f
disc 412 481 5 e
disc 40 474 6 f
disc 40 472 5 e
disc 281 28 3 f
disc 281 26 2 e
disc 122 51 6 f
disc 122 49 5 e
disc 441 288 6 f
disc 441 286 5 e
disc 142 89 6 f
disc 142 87 5 e
disc 125 162 6 f
disc 125 160 5 e
disc 308 250 6 f
disc 308 248 5 e
disc 95 504 4 f
disc 95 502 3 e
disc 65 280 5 f
disc 65 278 4 e
disc 18 266 5 f
disc 18 264 4 e
disc 355 104 3 f
disc 355 102 2 e
disc 460 405 6 f
disc 460 403 5 e
disc 21 476 7 f
disc 21 474 6 e
disc 48 456 3 f
disc 48 454 2 e
disc 259 478 6 f
disc 259 476 5 e
disc 395 309 4 f
disc 395 307 3 e
disc 36 347 5 f
disc 36 345 4 e
disc 83 294 5 f
disc 83 292 4 e
disc 139 129 3 f
disc 139 127 2 e
disc 78 259 7 f
disc 78 257 6 e
disc 35 69 4 f
disc 35 67 3 e
disc 249 46 5 f
disc 249 44 4 e
disc 280 450 4 f
disc 280 448 3 e
disc 129 104 3 f
disc 129 102 2 e
disc 388 390 7 f
disc 388 388 6 e
disc 444 58 3 f
disc 444 56 2 e
line 0 470 90 430 7 u
line 0 470 90 430 3 c
line 90 430 200 400 7 u
line 90 430 200 400 3 c
line 200 400 300 330 7 u
line 200 400 300 330 3 c
line 300 330 380 300 7 u
line 300 330 380 300 3 c
line 380 300 480 250 7 u
line 380 300 480 250 3 c
tri -6 105 32 105 13 67 g
tri 7 80 19 80 13 67 w
tri 29 83 63 83 46 49 g
tri 41 61 51 61 46 49 w
tri 69 102 103 102 86 68 g
tri 81 80 91 80 86 68 w
tri 87 71 121 71 104 37 g
tri 99 49 109 49 104 37 w
tri 114 92 158 92 136 48 g
tri 129 63 143 63 136 48 w
tri 154 87 188 87 171 53 g
tri 166 65 176 65 171 53 w
tri 187 105 219 105 203 73 g
tri 198 84 208 84 203 73 w
tri 203 101 251 101 227 53 g
tri 219 69 235 69 227 53 w
tri 241 90 293 90 267 38 g
tri 259 56 275 56 267 38 w
tri 271 126 323 126 297 74 g
tri 289 92 305 92 297 74 w
tri 295 110 343 110 319 62 g
tri 311 78 327 78 319 62 w
tri 315 80 369 80 342 26 g
tri 333 44 351 44 342 26 w
tri 359 112 407 112 383 64 g
tri 375 80 391 80 383 64 w
tri 390 108 428 108 409 70 g
tri 403 83 415 83 409 70 w
tri 413 76 459 76 436 30 g
tri 429 46 443 46 436 30 w
tri 441 111 491 111 466 61 g
tri 458 78 474 78 466 61 w
oval 240 56 70 34 P
rect 222 30 258 70 K
tri 218 32 262 32 240 6 k
rect 228 14 232 30 R
rect 248 14 252 30 R
image assets/sprites/route/look_0.png 24 24
disc 12 13 10 e
oval 12 16 9 5 E
outline
image assets/sprites/route/look_1.png 24 24
disc 12 13 10 a
oval 12 16 9 5 N
outline
image assets/sprites/route/look_2.png 24 24
disc 12 13 10 K
oval 12 16 9 5 u
outline
image assets/sprites/route/look_3.png 24 24
disc 12 13 10 C
oval 12 16 9 5 z
outline
image assets/sprites/route/look_4.png 24 24
disc 12 13 10 R
oval 12 16 9 5 o
outline
image assets/sprites/route/look_5.png 24 24
disc 12 13 10 g
oval 12 16 9 5 K
outline
image assets/sprites/route/look_6.png 24 24
disc 12 13 10 c
oval 12 16 9 5 w
outline
image assets/sprites/route/icon_a.png 16 16
tri 3 13 13 13 8 3 N
rect 6 9 10 13 f
outline
image assets/sprites/route/icon_b.png 16 16
rect 4 6 12 13 t
tri 3 7 13 7 8 2 r
rect 7 9 9 13 f
outline
image assets/sprites/route/villain.png 16 16
disc 8 6 4 p
tri 2 15 14 15 8 6 P
dot 6 6 r
dot 10 6 r
tri 4 3 6 0 7 3 R
tri 9 3 10 0 12 3 R
outline
image assets/backgrounds/maps/deep_woods_card.png 128 64
rect 0 0 128 64 q
oval 30 60 60 22 e
oval 100 62 50 20 e
tri -2 50 16 50 7 30 f
tri 27 52 45 52 36 32 f
tri 50 43 68 43 59 23 f
tri 73 49 91 49 82 29 f
tri 98 50 116 50 107 30 f
disc 96 12 6 E
rect 0 51 128 52 k
image assets/backgrounds/maps/dusty_canyon_card.png 128 64
rect 0 0 128 64 t
oval 30 60 60 22 a
oval 100 62 50 20 a
tri 1 52 19 52 10 32 N
tri 29 51 47 51 38 31 N
tri 51 50 69 50 60 30 N
tri 74 43 92 43 83 23 N
tri 99 50 117 50 108 30 N
disc 96 12 6 n
rect 0 51 128 52 k
image assets/backgrounds/maps/lost_caverns_card.png 128 64
rect 0 0 128 64 K
oval 30 60 60 22 u
oval 100 62 50 20 u
tri -3 44 15 44 6 24 g
tri 26 42 44 42 35 22 g
tri 47 45 65 45 56 25 g
tri 70 49 88 49 79 29 g
tri 95 45 113 45 104 25 g
disc 96 12 6 c
rect 0 51 128 52 k
image assets/backgrounds/maps/forgotten_temple_card.png 128 64
rect 0 0 128 64 q
oval 30 60 60 22 C
oval 100 62 50 20 C
tri 2 51 20 51 11 31 z
tri 24 47 42 47 33 27 z
tri 45 46 63 46 54 26 z
tri 73 48 91 48 82 28 z
tri 99 46 117 46 108 26 z
disc 96 12 6 e
rect 0 51 128 52 k
image assets/backgrounds/maps/burning_fortress_card.png 128 64
rect 0 0 128 64 o
oval 30 60 60 22 R
oval 100 62 50 20 R
tri 5 47 23 47 14 27 K
tri 24 47 42 47 33 27 K
tri 48 43 66 43 57 23 K
tri 75 51 93 51 84 31 K
tri 98 52 116 52 107 32 K
disc 96 12 6 y
rect 0 51 128 52 k
image assets/backgrounds/maps/blazing_forest_card.png 128 64
rect 0 0 128 64 y
oval 30 60 60 22 o
oval 100 62 50 20 o
tri 1 50 19 50 10 30 f
tri 23 52 41 52 32 32 f
tri 48 50 66 50 57 30 f
tri 76 43 94 43 85 23 f
tri 93 50 111 50 102 30 f
disc 96 12 6 r
rect 0 51 128 52 k
image assets/backgrounds/maps/ashen_cliffs_card.png 128 64
rect 0 0 128 64 G
oval 30 60 60 22 g
oval 100 62 50 20 g
tri 1 47 19 47 10 27 K
tri 29 47 47 47 38 27 K
tri 49 46 67 46 58 26 K
tri 74 50 92 50 83 30 K
tri 99 51 117 51 108 31 K
disc 96 12 6 w
rect 0 51 128 52 k
image assets/backgrounds/maps/frozen_caves_card.png 128 64
rect 0 0 128 64 w
oval 30 60 60 22 c
oval 100 62 50 20 c
tri -3 52 15 52 6 32 u
tri 24 49 42 49 33 29 u
tri 50 43 68 43 59 23 u
tri 77 52 95 52 86 32 u
tri 97 47 115 47 106 27 u
disc 96 12 6 b
rect 0 51 128 52 k
image assets/backgrounds/maps/ruined_temple_card.png 128 64
rect 0 0 128 64 h
oval 30 60 60 22 f
oval 100 62 50 20 f
tri 2 48 20 48 11 28 z
tri 21 48 39 48 30 28 z
tri 45 52 63 52 54 32 z
tri 69 43 87 43 78 23 z
tri 97 45 115 45 106 25 z
disc 96 12 6 E
rect 0 51 128 52 k
image assets/backgrounds/maps/dead_stronghold_card.png 128 64
rect 0 0 128 64 p
oval 30 60 60 22 P
oval 100 62 50 20 P
tri 3 48 21 48 12 28 K
tri 28 48 46 48 37 28 K
tri 50 44 68 44 59 24 K
tri 70 51 88 51 79 31 K
tri 93 45 111 45 102 25 K
disc 96 12 6 v
rect 0 51 128 52 k
image assets/backgrounds/maps/endless_card.png 128 64
rect 0 0 128 64 y
oval 30 60 60 22 a
oval 100 62 50 20 a
tri -2 45 16 45 7 25 o
tri 27 43 45 43 36 23 o
tri 51 51 69 51 60 31 o
tri 77 49 95 49 86 29 o
tri 97 50 115 50 106 30 o
disc 96 12 6 Y
rect 0 51 128 52 k
image assets/backgrounds/maps/daily_card.png 128 64
rect 0 0 128 64 B
oval 30 60 60 22 b
oval 100 62 50 20 b
tri -1 52 17 52 8 32 u
tri 22 50 40 50 31 30 u
tri 48 48 66 48 57 28 u
tri 74 48 92 48 83 28 u
tri 93 50 111 50 102 30 u
disc 96 12 6 Y
rect 0 51 128 52 k
image assets/backgrounds/maps/unknown_map.png 28 16
rect 0 0 28 16 K
oval 14 14 12 5 g
dot 14 6 G
image assets/sprites/buildings/arcane_academy.png 32 32
rect 6 14 26 28 b
tri 3 15 29 15 16 4 p
rect 14 20 18 28 f
disc 16 9 2 v
rect 24 4 27 14 B
tri 23 5 28 5 25 0 v
outline
image assets/sprites/buildings/barracks.png 32 32
rect 6 14 26 28 n
tri 3 15 29 15 16 4 R
rect 14 20 18 28 f
rect 8 17 11 20 k
rect 21 17 24 20 k
line 4 28 28 28 1 g
outline
image assets/sprites/buildings/chapterhouse.png 32 32
rect 6 14 26 28 z
tri 3 15 29 15 16 4 y
rect 14 20 18 28 f
rect 15 5 17 11 w
rect 13 7 19 9 w
outline
image assets/sprites/buildings/dojo.png 32 32
rect 6 14 26 28 t
tri 3 15 29 15 16 4 r
rect 14 20 18 28 f
rect 2 13 30 15 R
dot 16 9 y
outline
image assets/sprites/buildings/farm.png 32 32
rect 6 14 26 28 N
tri 3 15 29 15 16 4 r
rect 14 20 18 28 f
rect 22 10 28 28 R
oval 25 10 3 2 G
outline
image assets/sprites/buildings/inn.png 32 32
rect 6 14 26 28 N
tri 3 15 29 15 16 4 n
rect 14 20 18 28 f
rect 24 16 29 19 y
dot 9 18 Y
dot 22 18 Y
outline
image assets/sprites/buildings/hunters_lodge.png 32 32
rect 6 14 26 28 f
tri 3 15 29 15 16 4 e
rect 14 20 18 28 f
line 22 18 28 12 1 t
dot 9 19 Y
outline
image assets/sprites/buildings/mine.png 32 32
rect 6 14 26 28 g
tri 3 15 29 15 16 4 K
rect 14 20 18 28 f
rect 12 18 20 28 k
line 4 29 28 29 1 n
dot 16 10 y
outline
image assets/sprites/buildings/village.png 32 32
rect 6 14 26 28 t
tri 3 15 29 15 16 4 N
rect 14 20 18 28 f
rect 0 20 6 28 a
tri 0 21 7 21 3 16 n
outline
image assets/sprites/buildings/wizard_tower.png 32 32
rect 6 14 26 28 u
tri 3 15 29 15 16 4 v
rect 14 20 18 28 f
rect 12 4 20 14 u
tri 10 6 22 6 16 0 p
dot 16 9 Y
outline
image assets/sprites/buildings/castle.png 32 32
rect 6 14 26 28 G
tri 3 15 29 15 16 4 g
rect 14 20 18 28 f
rect 4 8 8 14 G
rect 24 8 28 14 G
dot 6 7 k
dot 26 7 k
outline
image assets/sprites/buildings/empty_slot.png 32 32
rect 6 22 26 26 N
line 8 24 24 24 1 n
dot 16 14 t
rect 15 12 17 22 t
image assets/sprites/buildings/grass.png 36 36
rect 0 0 36 36 e
dot 18 17 E
dot 12 2 E
dot 21 7 E
dot 22 26 E
dot 33 10 E
dot 24 13 E
dot 19 2 E
dot 28 11 E
dot 29 11 E
dot 33 19 E
dot 13 30 E
dot 5 30 E
dot 3 30 E
dot 33 22 E
image assets/sprites/buildings/farm_ground.png 36 36
rect 0 0 36 36 n
line 0 3 36 3 1 N
line 0 9 36 9 1 N
line 0 15 36 15 1 N
line 0 21 36 21 1 N
line 0 27 36 27 1 N
line 0 33 36 33 1 N
image assets/sprites/loot/coin_pile.png 16 16
oval 8 12 6 3 o
disc 6 9 3 y
disc 10 8 3 y
disc 8 5 3 Y
outline
image assets/sprites/loot/wood.png 16 16
rect 2 8 14 12 N
rect 3 4 13 8 n
disc 13 6 2 t
disc 13 10 2 t
outline
image assets/sprites/loot/ore.png 16 16
tri 2 13 14 13 8 3 g
dot 6 10 c
dot 9 8 c
dot 10 11 Y
outline
image assets/sprites/loot/refresh.png 16 16
ring 8 8 5 2 C
tri 10 1 14 4 10 6 C
outline
image assets/sprites/adventure/skill_node.png 28 28
ring 14 14 12 2 w
disc 14 14 9 G
image assets/sprites/adventure/skill_keystone.png 28 28
tri 14 1 27 14 14 27 w
tri 14 1 1 14 14 27 w
tri 14 5 23 14 14 23 G
tri 14 5 5 14 14 23 G
