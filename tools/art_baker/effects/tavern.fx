# The tavern: its board (the backdrop of the shop) and the notes the offers are written on.
image assets/tavern/tavern_board.png 480 270
rect 0 0 480 270 f
line 0 34 480 34 1 k
line 0 58 480 58 1 k
line 0 82 480 82 1 k
line 0 106 480 106 1 k
line 0 130 480 130 1 k
line 0 154 480 154 1 k
line 0 178 480 178 1 k
line 0 202 480 202 1 k
line 0 226 480 226 1 k
line 0 250 480 250 1 k
line 0 34 0 58 1 n
line 0 82 0 106 1 n
line 0 130 0 154 1 n
line 0 178 0 202 1 n
line 0 226 0 250 1 n
line 90 34 90 58 1 n
line 90 82 90 106 1 n
line 90 130 90 154 1 n
line 90 178 90 202 1 n
line 90 226 90 250 1 n
line 120 34 120 58 1 n
line 120 82 120 106 1 n
line 120 130 120 154 1 n
line 120 178 120 202 1 n
line 120 226 120 250 1 n
line 210 34 210 58 1 n
line 210 82 210 106 1 n
line 210 130 210 154 1 n
line 210 178 210 202 1 n
line 210 226 210 250 1 n
line 240 34 240 58 1 n
line 240 82 240 106 1 n
line 240 130 240 154 1 n
line 240 178 240 202 1 n
line 240 226 240 250 1 n
line 330 34 330 58 1 n
line 330 82 330 106 1 n
line 330 130 330 154 1 n
line 330 178 330 202 1 n
line 330 226 330 250 1 n
line 360 34 360 58 1 n
line 360 82 360 106 1 n
line 360 130 360 154 1 n
line 360 178 360 202 1 n
line 360 226 360 250 1 n
line 450 34 450 58 1 n
line 450 82 450 106 1 n
line 450 130 450 154 1 n
line 450 178 450 202 1 n
line 450 226 450 250 1 n
rect 0 0 480 30 n
line 0 30 480 30 2 k
rect 4 200 476 204 N
image assets/tavern/hero_board_1.png 88 150
rect 1 1 87 149 t
rect 4 4 84 146 t
line 4 38 84 38 1 a
line 4 104 84 104 1 a
outline
image assets/tavern/hero_board_2.png 88 150
rect 1 1 87 149 w
rect 4 4 84 146 w
tri 70 1 87 1 87 18 t
line 4 104 84 104 1 t
outline
image assets/tavern/hero_board_3.png 88 150
rect 1 1 87 149 a
rect 4 4 84 146 a
rect 4 104 84 106 t
dot 10 140 t
dot 78 140 t
outline
image assets/tavern/item_board.png 88 150
rect 1 1 87 149 z
rect 3 3 85 147 w
line 4 105 84 105 1 t
outline
