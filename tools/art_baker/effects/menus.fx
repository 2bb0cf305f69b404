# The front end: the main menu's night over a walled town, its title plate and lightning, the
# three pointer sizes, and the panels of the settings, clarity and pause windows.
image assets/ui/main_menu/background.png 480 270
rect 0 0 480 270 P
rect 0 150 480 270 B
dot 165 38 c
dot 202 12 w
dot 37 137 w
dot 48 93 c
dot 298 14 w
dot 465 129 w
dot 109 9 c
dot 44 111 w
dot 214 17 w
dot 123 23 c
dot 282 108 w
dot 30 31 w
dot 114 15 c
dot 295 101 w
dot 25 56 w
dot 23 34 c
dot 148 107 w
dot 73 138 w
dot 60 78 c
dot 286 46 w
dot 52 48 w
dot 190 24 c
dot 280 16 w
dot 288 15 w
dot 316 52 c
dot 254 136 w
dot 218 80 w
dot 238 116 c
dot 185 76 w
dot 127 46 w
dot 357 62 c
dot 41 76 w
dot 268 126 w
dot 448 87 c
dot 373 114 w
dot 147 18 w
dot 60 131 c
dot 214 42 w
dot 387 87 w
dot 77 125 c
dot 215 10 w
dot 342 19 w
dot 391 80 c
dot 174 89 w
dot 304 127 w
dot 296 116 c
dot 35 23 w
dot 138 121 w
dot 356 16 c
dot 31 79 w
dot 331 114 w
dot 145 98 c
dot 454 88 w
dot 11 118 w
dot 181 43 c
dot 312 29 w
dot 252 15 w
dot 111 73 c
dot 66 63 w
dot 203 100 w
disc 400 50 18 z
disc 408 44 16 P
tri -60 220 0 181 60 220 K
tri -20 220 40 155 100 220 K
tri 20 220 80 160 140 220 K
tri 60 220 120 178 180 220 K
tri 100 220 160 175 220 220 K
tri 140 220 200 167 260 220 K
tri 180 220 240 158 300 220 K
tri 220 220 280 177 340 220 K
tri 260 220 320 167 380 220 K
tri 300 220 360 176 420 220 K
tri 340 220 400 172 460 220 K
tri 380 220 440 174 500 220 K
tri 420 220 480 164 540 220 K
rect 0 205 480 270 k
rect 170 170 470 230 K
rect 170 164 176 170 K
rect 182 164 188 170 K
rect 194 164 200 170 K
rect 206 164 212 170 K
rect 218 164 224 170 K
rect 230 164 236 170 K
rect 242 164 248 170 K
rect 254 164 260 170 K
rect 266 164 272 170 K
rect 278 164 284 170 K
rect 290 164 296 170 K
rect 302 164 308 170 K
rect 314 164 320 170 K
rect 326 164 332 170 K
rect 338 164 344 170 K
rect 350 164 356 170 K
rect 362 164 368 170 K
rect 374 164 380 170 K
rect 386 164 392 170 K
rect 398 164 404 170 K
rect 410 164 416 170 K
rect 422 164 428 170 K
rect 434 164 440 170 K
rect 446 164 452 170 K
rect 458 164 464 170 K
rect 190 130 212 230 g
tri 187 130 201 106 215 130 R
rect 198 150 204 160 y
rect 260 130 282 230 g
tri 257 130 271 106 285 130 R
rect 268 150 274 160 y
rect 330 130 352 230 g
tri 327 130 341 106 355 130 R
rect 338 150 344 160 y
rect 400 130 422 230 g
tri 397 130 411 106 425 130 R
rect 408 150 414 160 y
rect 450 130 472 230 g
tri 447 130 461 106 475 130 R
rect 458 150 464 160 y
rect 0 228 480 270 f
rect 0 226 480 228 n
rect 22 84 138 248 k
rect 24 86 136 246 K
image assets/ui/main_menu/title.png 200 56
rect 2 6 198 50 R
rect 6 10 194 46 r
tri 0 28 12 6 12 50 R
tri 200 28 188 6 188 50 R
rect 14 14 40 34 y
tri 14 34 40 34 27 46 y
rect 18 18 36 32 b
tri 18 32 36 32 27 42 b
line 27 18 27 40 2 w
rect 48 18 51 21 w
rect 51 18 54 21 w
rect 54 18 57 21 w
rect 48 21 51 24 w
rect 57 21 60 24 w
rect 48 24 51 27 w
rect 51 24 54 27 w
rect 54 24 57 27 w
rect 48 27 51 30 w
rect 54 27 57 30 w
rect 48 30 51 33 w
rect 57 30 60 33 w
rect 66 18 69 21 w
rect 69 18 72 21 w
rect 63 21 66 24 w
rect 72 21 75 24 w
rect 63 24 66 27 w
rect 72 24 75 27 w
rect 63 27 66 30 w
rect 72 27 75 30 w
rect 66 30 69 33 w
rect 69 30 72 33 w
rect 78 18 81 21 w
rect 90 18 93 21 w
rect 78 21 81 24 w
rect 90 21 93 24 w
rect 78 24 81 27 w
rect 84 24 87 27 w
rect 90 24 93 27 w
rect 78 27 81 30 w
rect 81 27 84 30 w
rect 87 27 90 30 w
rect 90 27 93 30 w
rect 78 30 81 33 w
rect 90 30 93 33 w
rect 99 18 102 21 w
rect 102 18 105 21 w
rect 105 18 108 21 w
rect 96 21 99 24 w
rect 96 24 99 27 w
rect 102 24 105 27 w
rect 105 24 108 27 w
rect 96 27 99 30 w
rect 105 27 108 30 w
rect 99 30 102 33 w
rect 102 30 105 33 w
rect 105 30 108 33 w
rect 111 18 114 21 w
rect 120 18 123 21 w
rect 111 21 114 24 w
rect 120 21 123 24 w
rect 111 24 114 27 w
rect 120 24 123 27 w
rect 111 27 114 30 w
rect 120 27 123 30 w
rect 114 30 117 33 w
rect 117 30 120 33 w
rect 129 18 132 21 w
rect 132 18 135 21 w
rect 126 21 129 24 w
rect 135 21 138 24 w
rect 126 24 129 27 w
rect 129 24 132 27 w
rect 132 24 135 27 w
rect 135 24 138 27 w
rect 126 27 129 30 w
rect 135 27 138 30 w
rect 126 30 129 33 w
rect 135 30 138 33 w
rect 141 18 144 21 w
rect 144 18 147 21 w
rect 147 18 150 21 w
rect 141 21 144 24 w
rect 150 21 153 24 w
rect 141 24 144 27 w
rect 144 24 147 27 w
rect 147 24 150 27 w
rect 141 27 144 30 w
rect 147 27 150 30 w
rect 141 30 144 33 w
rect 150 30 153 33 w
rect 156 18 159 21 w
rect 159 18 162 21 w
rect 162 18 165 21 w
rect 156 21 159 24 w
rect 165 21 168 24 w
rect 156 24 159 27 w
rect 165 24 168 27 w
rect 156 27 159 30 w
rect 165 27 168 30 w
rect 156 30 159 33 w
rect 159 30 162 33 w
rect 162 30 165 33 w
outline
image assets/ui/main_menu/lightning.png 96 160
line 60 0 40 40 4 c
line 60 0 40 40 2 w
line 40 40 58 44 4 c
line 40 40 58 44 2 w
line 58 44 30 90 4 c
line 58 44 30 90 2 w
line 30 90 50 94 4 c
line 30 90 50 94 2 w
line 50 94 20 158 4 c
line 50 94 20 158 2 w
line 40 40 70 70 2 c
line 30 90 8 112 2 c
image assets/ui/cursor2_large.png 16 16
tri 1 1 14 8 4 14 w
tri 2 2 9 7 5 10 y
outline
image assets/ui/cursor2_bigger.png 24 24
tri 1 1 22 13 7 22 w
tri 4 4 15 12 8 16 y
outline
image assets/ui/cursor2_extra_large.png 32 32
tri 1 1 30 18 10 30 w
tri 6 6 21 16 12 22 y
outline
image assets/ui/settings/panel.png 440 254
rect 0 0 440 254 k
rect 2 2 438 252 n
rect 4 4 436 250 K
rect 4 4 436 20 P
rect 4 4 6 6 y
rect 434 4 436 6 y
rect 4 248 6 250 y
rect 434 248 436 250 y
image assets/ui/settings/pause_panel.png 300 230
rect 0 0 300 230 k
rect 2 2 298 228 n
rect 4 4 296 226 K
rect 4 4 296 20 P
rect 4 4 6 6 y
rect 294 4 296 6 y
rect 4 224 6 226 y
rect 294 224 296 226 y
image assets/ui/settings/aura.png 60 24
oval 30 12 29 11 C
oval 30 12 25 8 e
dither 0.5
image assets/ui/settings/spark.png 16 16
tri 8 0 10 8 6 8 Y
tri 8 16 10 8 6 8 Y
tri 0 8 8 6 8 10 Y
tri 16 8 8 6 8 10 Y
disc 8 8 2 w
