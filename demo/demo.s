@ Kestrune demo cartridge: a small tactics map for the Game Boy Advance.
@
@ A 32x32 map of 16x16 terrain tiles on BG2 (mode 0), a map cursor sprite and
@ eight unit sprites. The D-pad moves the cursor one tile per press (repeating
@ while held) and the map scrolls when the cursor nears an edge; A gives an
@ order to the unit under the cursor, B takes the last order back, Start opens
@ a list menu on BG0 (Up/Down choose, A confirms, B or Start close). Moves,
@ orders and menu actions beep on the PSG; every order is saved to SRAM.
@ Nothing depends on time or uninitialised memory, so runs are deterministic.
@
@ All code is ARM; everything lives in ROM except the state below.

        .syntax unified
        .arm
        .text

@ ---------------------------------------------------------------- memory map
@ IWRAM map state. The navigator reads the cursor column and row as 16-bit
@ values and the map-view byte 8 bytes past the column.
        .equ MAP_STATE,     0x03000200
        .equ MS_COL,        0           @ u16 cursor tile column 0..31
        .equ MS_ROW,        2           @ u16 cursor tile row 0..31
        .equ MS_SCROLL_X,   4           @ u16 BG2 scroll, pixels
        .equ MS_SCROLL_Y,   6           @ u16
        .equ MS_MAP_VIEW,   8           @ u8 1 while the map has the input
        .equ MS_HELD,       10          @ u16 keys held this frame
        .equ MS_NEW,        12          @ u16 keys pressed this frame
        .equ MS_TRIG,       14          @ u16 D-pad steps this frame (press or repeat)
        .equ MS_REPEAT,     16          @ u8 frames to the next repeat step
        .equ SHADOW_OAM,    0x03000400  @ 1 KB, copied to OAM in VBlank
        .equ HUD_COL,       0x030036A4  @ u8 copies of the cursor for the HUD
        .equ HUD_ROW,       0x030036A6

@ EWRAM game state.
        .equ GAME,          0x02000100
        .equ G_CONTEXT,     0           @ u8 CTX_MAP or CTX_MENU
        .equ G_MENU_INDEX,  1           @ u8 chosen menu item
        .equ G_LAST_ORDER,  2           @ u8 unit of the last order, NO_UNIT when none
        .equ G_ORDERS,      4           @ u32 orders given
        .equ G_UNITS,       16          @ NUM_UNITS records of 4 bytes:
        .equ U_COL,         0           @   tile column
        .equ U_ROW,         1           @   tile row
        .equ U_TEAM,        2           @   0 blue, 1 red
        .equ U_ACTED,       3           @   1 once ordered this turn
        .equ NUM_UNITS,     8
        .equ CTX_MAP,       1
        .equ CTX_MENU,      2
        .equ NO_UNIT,       0xFF

        .equ SRAM,          0x0E000000  @ "KQSV", orders (u32 LE), acted flags

@ Start position, map size and scrolling.
        .equ START_COL,     5
        .equ START_ROW,     5
        .equ MAP_TILES,     32          @ 16x16 tiles per side
        .equ EDGE,          32          @ scroll when the cursor comes closer (pixels)
        .equ MAX_SCROLL_X,  512 - 240
        .equ MAX_SCROLL_Y,  512 - 160
        .equ REPEAT_DELAY,  16          @ frames before a held direction repeats
        .equ REPEAT_RATE,   4           @ frames between repeats

@ Keys (KEYINPUT bits, 1 = pressed after inversion).
        .equ KEY_A,         0x001
        .equ KEY_B,         0x002
        .equ KEY_START,     0x008
        .equ KEY_RIGHT,     0x010
        .equ KEY_LEFT,      0x020
        .equ KEY_UP,        0x040
        .equ KEY_DOWN,      0x080
        .equ KEY_DPAD,      0x0F0

@ Video set-up. BG tiles: 0 blank, terrain from 4, menu panel from 32, font
@ from 64 (A-Z). BG2 uses screen blocks 28-31 (64x64 cells), BG0 block 27.
        .equ TERRAIN_TILE0, 4
        .equ PANEL_TILE0,   32          @ corner, top edge, left edge, fill
        .equ FONT_TILE0,    64
        .equ BG2_SBB,       28
        .equ BG0_SBB,       27
        .equ DISPCNT_MAP,   0x1440      @ mode 0, 1D sprites, BG2, OBJ
        .equ DISPCNT_BG0,   0x0100      @ added while the menu is open
        .equ BG2CNT_VALUE,  0xDC01      @ priority 1, char block 0, SBB 28, 512x512
        .equ BG0CNT_VALUE,  0x1B00      @ priority 0, char block 0, SBB 27, 256x256
        .equ MENU_BANK,     0x1000      @ BG palette bank 1 in a screen entry
        .equ HFLIP,         0x0400
        .equ VFLIP,         0x0800

@ Menu panel (BG0 cells) and its two items.
        .equ PANEL_X0,      18
        .equ PANEL_X1,      29
        .equ PANEL_Y0,      1
        .equ PANEL_Y1,      5
        .equ MENU_TEXT_X,   21
        .equ MENU_ITEM_Y0,  2           @ items 2 cells apart
        .equ MENU_ITEMS,    2

@ Sprites: unit tiles 0-3, cursor 4-7 (16x16), menu hand 8 (8x8).
        .equ UNIT_TILE,     0
        .equ CURSOR_TILE,   4
        .equ CURSOR_PAL,    1
        .equ HAND_TILE,     8
        .equ HAND_PAL,      1
        .equ PAL_TEAM0,     2           @ blue; red is 3
        .equ PAL_DONE,      4           @ grey: the unit has acted
        .equ CURSOR_ATTR2,  CURSOR_TILE | (1 << 10) | (CURSOR_PAL << 12)
        .equ HAND_ATTR2,    HAND_TILE | (HAND_PAL << 12)
        .equ UNIT_ATTR2,    UNIT_TILE | (1 << 10)
        .equ HAND_X,        (MENU_TEXT_X - 2) * 8 + 4
        .equ OBJ_SIZE16,    0x4000      @ attr1 size 1: 16x16 for square sprites
        .equ OBJ_HIDDEN,    0x0200      @ attr0: sprite disabled

@ Values the build copies into the symbol table (read with nm).
        .global kq_cursor_x_addr, kq_cursor_y_addr, kq_context_addr
        .global kq_context_map, kq_context_menu
        .global kq_cursor_tile, kq_cursor_palette, kq_menu_tile, kq_menu_palette
        .set kq_cursor_x_addr,  MAP_STATE + MS_COL
        .set kq_cursor_y_addr,  MAP_STATE + MS_ROW
        .set kq_context_addr,   GAME + G_CONTEXT
        .set kq_context_map,    CTX_MAP
        .set kq_context_menu,   CTX_MENU
        .set kq_cursor_tile,    CURSOR_TILE
        .set kq_cursor_palette, CURSOR_PAL
        .set kq_menu_tile,      HAND_TILE
        .set kq_menu_palette,   HAND_PAL

@ ---------------------------------------------------------------- macros
@ Header bytes, summed for the complement byte.
        .set hdr_sum, 0
        .macro hdr bytes:vararg
        .irp b, \bytes
        .byte \b
        .set hdr_sum, hdr_sum + (\b)
        .endr
        .endm

@ One row of 8 pixels written left to right as hex digits (colour indices);
@ the hardware keeps the leftmost pixel in the lowest nibble.
        .macro px v
        .word (((\v) >> 28) & 15) | ((((\v) >> 24) & 15) << 4) | ((((\v) >> 20) & 15) << 8) | ((((\v) >> 16) & 15) << 12) | ((((\v) >> 12) & 15) << 16) | ((((\v) >> 8) & 15) << 20) | ((((\v) >> 4) & 15) << 24) | (((\v) & 15) << 28)
        .endm
@ One row of a 16x16 picture: left and right halves.
        .macro px16 l, r
        px \l
        px \r
        .endm

@ A BGR555 colour from 5-bit red, green and blue.
        .macro rgb r, g, b
        .hword (\r) | ((\g) << 5) | ((\b) << 10)
        .endm

@ One map row: 32 terrain characters.
        .macro maprow s
        .set maprow_start, .
        .ascii "\s"
        .if . - maprow_start - MAP_TILES
        .error "map rows must hold 32 tiles"
        .endif
        .endm

@ ---------------------------------------------------------------- header
        .global _start
_start:
        b       reset
        .fill   156, 1, 0               @ logo area (the built-in BIOS does not check it)
        hdr     'K','Q',' ','D','E','M','O',0,0,0,0,0   @ title
        hdr     'K','Q','D','E'                         @ game code
        hdr     '0','1'                                 @ maker code
        hdr     0x96, 0, 0                              @ fixed value, unit code, device type
        hdr     0, 0, 0, 0, 0, 0, 0                     @ reserved
        hdr     0                                       @ version
        .byte   (-(hdr_sum + 0x19)) & 0xFF              @ header complement
        .byte   0, 0

@ ---------------------------------------------------------------- start-up
reset:
        ldr     r0, =0x04000204         @ WAITCNT: the usual fast ROM timing
        ldr     r1, =0x4317
        strh    r1, [r0]
        mov     r0, #0x12               @ IRQ mode: its stack
        msr     cpsr_c, r0
        ldr     sp, =0x03007FA0
        mov     r0, #0x1F               @ System mode for the game, IRQs unmasked in the CPU
        msr     cpsr_c, r0
        ldr     sp, =0x03007F00
        bl      init
main_loop:
        swi     0x050000                @ VBlankIntrWait
        bl      vblank_update
        bl      read_keys
        ldr     r0, =GAME
        ldrb    r0, [r0, #G_CONTEXT]
        cmp     r0, #CTX_MENU
        bne     1f
        bl      menu_update
        b       2f
1:      bl      map_update
2:      bl      build_oam
        bl      publish_cursor
        b       main_loop

@ Clears memory, loads graphics, builds both backgrounds and the game state,
@ then starts sound, the VBlank interrupt and the display.
init:
        push    {r4-r6, lr}
        mov     r0, #0x04000000
        mov     r1, #0x80
        strh    r1, [r0]                @ forced blank while VRAM is filled
        ldr     r0, =0x03000000         @ IWRAM below the stacks
        ldr     r1, =0x7E00
        bl      memclear
        ldr     r0, =0x02000000
        mov     r1, #0x1000
        bl      memclear
        ldr     r0, =0x06000000         @ all VRAM
        ldr     r1, =0x18000
        bl      memclear

        ldr     r0, =0x05000000         @ BG bank 0: terrain, bank 1: menu
        ldr     r1, =bg_palettes
        mov     r2, #64
        bl      memcopy
        ldr     r0, =0x05000220         @ OBJ banks 1-4: cursor, blue, red, done
        ldr     r1, =obj_palettes
        mov     r2, #128
        bl      memcopy

        mov     r4, #0                  @ terrain pictures -> BG tiles
        ldr     r5, =terrain_art
        ldr     r6, =0x06000000 + TERRAIN_TILE0 * 32
3:      mov     r0, r6
        mov     r1, r5
        bl      unpack16
        add     r5, r5, #128
        add     r6, r6, #128
        add     r4, r4, #1
        cmp     r4, #NUM_TERRAIN
        blt     3b
        ldr     r0, =0x06000000 + PANEL_TILE0 * 32
        ldr     r1, =panel_tiles
        mov     r2, #4 * 32
        bl      memcopy
        ldr     r0, =0x06000000 + FONT_TILE0 * 32
        ldr     r1, =font
        mov     r2, #26 * 8
        bl      expand_font

        ldr     r0, =0x06010000 + UNIT_TILE * 32
        ldr     r1, =unit_art
        bl      unpack16
        ldr     r0, =0x06010000 + CURSOR_TILE * 32
        ldr     r1, =cursor_art
        bl      unpack16
        ldr     r0, =0x06010000 + HAND_TILE * 32
        ldr     r1, =hand_art
        mov     r2, #32
        bl      memcopy

        bl      build_map
        bl      build_menu

        ldr     r0, =GAME + G_UNITS     @ units from their start table
        ldr     r1, =unit_start
        mov     r2, #NUM_UNITS * 4
        bl      memcopy
        ldr     r4, =GAME
        mov     r0, #CTX_MAP
        strb    r0, [r4, #G_CONTEXT]
        mov     r0, #NO_UNIT
        strb    r0, [r4, #G_LAST_ORDER]
        ldr     r4, =MAP_STATE
        mov     r0, #START_COL
        strh    r0, [r4, #MS_COL]
        mov     r0, #START_ROW
        strh    r0, [r4, #MS_ROW]
        mov     r0, #1
        strb    r0, [r4, #MS_MAP_VIEW]
        bl      camera_follow

        ldr     r0, =SHADOW_OAM         @ every sprite hidden
        mov     r1, #OBJ_HIDDEN
        mov     r2, #128
4:      strh    r1, [r0], #8
        subs    r2, r2, #1
        bne     4b
        bl      build_oam
        bl      publish_cursor

        ldr     r0, =0x04000080         @ sound: master on first, then mixer
        mov     r1, #0x80
        strh    r1, [r0, #4]            @ SOUNDCNT_X
        ldr     r1, =0x3377             @ squares 1 and 2 on both sides, volume 7
        strh    r1, [r0]                @ SOUNDCNT_L
        mov     r1, #2
        strh    r1, [r0, #2]            @ SOUNDCNT_H: PSG at full volume

        ldr     r0, =0x03007FFC         @ interrupt vector the BIOS jumps through
        ldr     r1, =irq_handler
        str     r1, [r0]
        mov     r0, #0x04000000
        mov     r1, #8
        strh    r1, [r0, #4]            @ DISPSTAT: VBlank interrupt
        add     r2, r0, #0x200
        mov     r1, #1
        strh    r1, [r2]                @ IE: VBlank
        strh    r1, [r2, #8]            @ IME

        ldr     r1, =BG0CNT_VALUE
        strh    r1, [r0, #0x08]
        ldr     r1, =BG2CNT_VALUE
        strh    r1, [r0, #0x0C]
        bl      vblank_update           @ scroll, sprites and DISPCNT
        pop     {r4-r6, pc}

@ Interrupt handler (ARM, called by the BIOS): acknowledges the interrupts and
@ records them where VBlankIntrWait looks.
irq_handler:
        mov     r0, #0x04000000
        add     r0, r0, #0x200
        ldrh    r1, [r0]                @ IE
        ldrh    r2, [r0, #2]            @ IF
        and     r1, r1, r2
        strh    r1, [r0, #2]
        ldr     r0, =0x03007FF8
        ldrh    r2, [r0]
        orr     r2, r2, r1
        strh    r2, [r0]
        bx      lr

@ ---------------------------------------------------------------- per frame
@ In VBlank: sprites, BG2 scroll and the layers of the current screen.
vblank_update:
        push    {lr}
        ldr     r0, =0x07000000
        ldr     r1, =SHADOW_OAM
        mov     r2, #1024
        bl      memcopy
        mov     r0, #0x04000000
        ldr     r1, =MAP_STATE
        ldrh    r2, [r1, #MS_SCROLL_X]
        strh    r2, [r0, #0x18]         @ BG2HOFS
        ldrh    r2, [r1, #MS_SCROLL_Y]
        strh    r2, [r0, #0x1A]         @ BG2VOFS
        ldr     r1, =GAME
        ldrb    r2, [r1, #G_CONTEXT]
        ldr     r3, =DISPCNT_MAP
        cmp     r2, #CTX_MENU
        orreq   r3, r3, #DISPCNT_BG0
        strh    r3, [r0]
        pop     {pc}

@ Keys held and newly pressed; D-pad steps with auto-repeat while held.
read_keys:
        ldr     r0, =0x04000130
        ldrh    r1, [r0]                @ KEYINPUT, 0 = pressed
        mvn     r1, r1
        ldr     r2, =0x3FF
        and     r1, r1, r2
        ldr     r3, =MAP_STATE
        ldrh    r2, [r3, #MS_HELD]
        bic     r0, r1, r2              @ new = held now, not before
        strh    r1, [r3, #MS_HELD]
        strh    r0, [r3, #MS_NEW]
        ands    r2, r1, #KEY_DPAD
        moveq   r0, #0                  @ no direction held: no step, no repeat
        beq     2f
        ands    r0, r0, #KEY_DPAD
        movne   r12, #REPEAT_DELAY      @ a new press steps at once
        bne     1f
        ldrb    r12, [r3, #MS_REPEAT]
        subs    r12, r12, #1
        movle   r0, r2                  @ held long enough: step all held directions
        movle   r12, #REPEAT_RATE
1:      strb    r12, [r3, #MS_REPEAT]
2:      strh    r0, [r3, #MS_TRIG]
        bx      lr

@ Map screen: cursor steps, orders, cancel and the menu.
map_update:
        push    {r4-r6, lr}
        ldr     r4, =MAP_STATE
        ldrh    r0, [r4, #MS_TRIG]
        ldrh    r1, [r4, #MS_COL]
        ldrh    r2, [r4, #MS_ROW]
        mov     r5, r1
        mov     r6, r2
        tst     r0, #KEY_RIGHT
        addne   r1, r1, #1
        tst     r0, #KEY_LEFT
        subne   r1, r1, #1
        tst     r0, #KEY_DOWN
        addne   r2, r2, #1
        tst     r0, #KEY_UP
        subne   r2, r2, #1
        cmp     r1, #0                  @ stay on the map
        movlt   r1, #0
        cmp     r1, #MAP_TILES - 1
        movgt   r1, #MAP_TILES - 1
        cmp     r2, #0
        movlt   r2, #0
        cmp     r2, #MAP_TILES - 1
        movgt   r2, #MAP_TILES - 1
        strh    r1, [r4, #MS_COL]
        strh    r2, [r4, #MS_ROW]
        cmp     r1, r5
        cmpeq   r2, r6
        blne    tone_move
        bl      camera_follow

        ldrh    r0, [r4, #MS_NEW]
        tst     r0, #KEY_A
        beq     1f
        bl      give_order
        b       9f
1:      tst     r0, #KEY_B
        beq     2f
        bl      cancel_order
        b       9f
2:      tst     r0, #KEY_START
        blne    open_menu
9:      pop     {r4-r6, pc}

@ Scrolls BG2 so that the cursor stays EDGE pixels inside the screen.
camera_follow:
        ldr     r0, =MAP_STATE
        ldrh    r1, [r0, #MS_COL]
        mov     r1, r1, lsl #4          @ cursor x on the map
        ldrh    r2, [r0, #MS_SCROLL_X]
        sub     r3, r1, r2              @ cursor x on the screen
        cmp     r3, #EDGE
        sublt   r2, r1, #EDGE
        cmp     r3, #240 - 16 - EDGE
        subgt   r2, r1, #240 - 16 - EDGE
        cmp     r2, #0
        movlt   r2, #0
        cmp     r2, #MAX_SCROLL_X
        movgt   r2, #MAX_SCROLL_X
        strh    r2, [r0, #MS_SCROLL_X]
        ldrh    r1, [r0, #MS_ROW]
        mov     r1, r1, lsl #4
        ldrh    r2, [r0, #MS_SCROLL_Y]
        sub     r3, r1, r2
        cmp     r3, #EDGE
        sublt   r2, r1, #EDGE
        cmp     r3, #160 - 16 - EDGE
        subgt   r2, r1, #160 - 16 - EDGE
        cmp     r2, #0
        movlt   r2, #0
        cmp     r2, #MAX_SCROLL_Y
        movgt   r2, #MAX_SCROLL_Y
        strh    r2, [r0, #MS_SCROLL_Y]
        bx      lr

@ r0 = index of the unit on the cursor tile, or -1.
unit_at_cursor:
        ldr     r1, =MAP_STATE
        ldrh    r2, [r1, #MS_COL]
        ldrh    r3, [r1, #MS_ROW]
        ldr     r1, =GAME + G_UNITS
        mov     r0, #0
1:      ldrb    r12, [r1, #U_COL]
        cmp     r12, r2
        ldrbeq  r12, [r1, #U_ROW]
        cmpeq   r12, r3
        bxeq    lr
        add     r1, r1, #4
        add     r0, r0, #1
        cmp     r0, #NUM_UNITS
        blt     1b
        mvn     r0, #0
        bx      lr

@ A on a unit: it acts (drawn grey), the order count goes up, the game saves.
give_order:
        push    {r4, lr}
        bl      unit_at_cursor
        cmp     r0, #0
        blt     9f
        ldr     r4, =GAME
        add     r1, r4, #G_UNITS + U_ACTED
        mov     r2, #1
        strb    r2, [r1, r0, lsl #2]
        strb    r0, [r4, #G_LAST_ORDER]
        ldr     r1, [r4, #G_ORDERS]
        add     r1, r1, #1
        str     r1, [r4, #G_ORDERS]
        bl      save_sram
        ldr     r1, =0x0023             @ rising sweep
        ldr     r2, =0xF2A0             @ volume 15, fading; half duty; short
        ldr     r3, =0xC706             @ ~523 Hz, timed, restart
        bl      tone_square1
9:      pop     {r4, pc}

@ B on the map: the unit of the last order may act again.
cancel_order:
        push    {r4, lr}
        ldr     r4, =GAME
        ldrb    r0, [r4, #G_LAST_ORDER]
        cmp     r0, #NO_UNIT
        beq     9f
        add     r1, r4, #G_UNITS + U_ACTED
        mov     r2, #0
        strb    r2, [r1, r0, lsl #2]
        mov     r0, #NO_UNIT
        strb    r0, [r4, #G_LAST_ORDER]
        bl      save_sram
        bl      tone_cancel
9:      pop     {r4, pc}

open_menu:
        push    {lr}
        ldr     r0, =GAME
        mov     r1, #CTX_MENU
        strb    r1, [r0, #G_CONTEXT]
        mov     r1, #0
        strb    r1, [r0, #G_MENU_INDEX]
        ldr     r0, =MAP_STATE
        strb    r1, [r0, #MS_MAP_VIEW]
        ldr     r1, =0xA1B0
        ldr     r2, =0xC79D             @ ~1.3 kHz
        bl      tone_square2
        pop     {pc}

close_menu:
        ldr     r0, =GAME
        mov     r1, #CTX_MAP
        strb    r1, [r0, #G_CONTEXT]
        ldr     r0, =MAP_STATE
        mov     r1, #1
        strb    r1, [r0, #MS_MAP_VIEW]
        bx      lr

@ List menu: Up/Down choose, A runs the item, B or Start close.
@ Items: 0 "END TURN" (every unit may act again), 1 "CLOSE".
menu_update:
        push    {r4, lr}
        ldr     r4, =GAME
        ldr     r0, =MAP_STATE
        ldrh    r1, [r0, #MS_TRIG]
        tst     r1, #KEY_UP | KEY_DOWN
        beq     1f
        ldrb    r2, [r4, #G_MENU_INDEX]
        eor     r2, r2, #1              @ two items: either direction switches
        strb    r2, [r4, #G_MENU_INDEX]
        bl      tone_move
1:      ldr     r0, =MAP_STATE
        ldrh    r1, [r0, #MS_NEW]
        tst     r1, #KEY_A
        bne     2f
        tst     r1, #KEY_B | KEY_START
        beq     9f
        bl      tone_cancel
        bl      close_menu
        b       9f
2:      ldrb    r0, [r4, #G_MENU_INDEX]
        cmp     r0, #0
        bne     3f
        bl      end_turn
        ldr     r1, =0x0023
        ldr     r2, =0xF2A0
        ldr     r3, =0xC706
        bl      tone_square1
        b       4f
3:      bl      tone_cancel
4:      bl      close_menu
9:      pop     {r4, pc}

end_turn:
        ldr     r0, =GAME
        mov     r1, #NO_UNIT
        strb    r1, [r0, #G_LAST_ORDER]
        add     r0, r0, #G_UNITS + U_ACTED
        mov     r1, #0
        mov     r2, #NUM_UNITS
1:      strb    r1, [r0], #4
        subs    r2, r2, #1
        bne     1b
        b       save_sram

@ Writes "KQSV", the order count and the acted flags, byte by byte (SRAM is
@ 8 bits wide).
save_sram:
        ldr     r0, =SRAM
        ldr     r1, =sram_magic
        mov     r2, #4
1:      ldrb    r3, [r1], #1
        strb    r3, [r0], #1
        subs    r2, r2, #1
        bne     1b
        ldr     r1, =GAME
        ldr     r3, [r1, #G_ORDERS]
        mov     r2, #4
2:      strb    r3, [r0], #1
        mov     r3, r3, lsr #8
        subs    r2, r2, #1
        bne     2b
        add     r1, r1, #G_UNITS + U_ACTED
        mov     r2, #NUM_UNITS
3:      ldrb    r3, [r1], #4
        strb    r3, [r0], #1
        subs    r2, r2, #1
        bne     3b
        bx      lr

@ Sounds. Square 2: r1 = duty/length/envelope, r2 = frequency/control.
tone_move:
        ldr     r1, =0xA1B0             @ volume 10, fading; half duty; short
        ldr     r2, =0xC76B             @ ~880 Hz, timed, restart
tone_square2:
        ldr     r0, =0x04000068
        strh    r1, [r0]
        strh    r2, [r0, #4]
        bx      lr
tone_cancel:
        ldr     r1, =0x0008             @ no sweep
        ldr     r2, =0xC2A0
        ldr     r3, =0xC673             @ ~330 Hz
@ Square 1: r1 = sweep, r2 = duty/length/envelope, r3 = frequency/control.
tone_square1:
        ldr     r0, =0x04000060
        strh    r1, [r0]
        strh    r2, [r0, #2]
        strh    r3, [r0, #4]
        bx      lr

@ Shadow OAM: entry 0 is the map cursor (or the menu hand), 1..8 the units.
build_oam:
        push    {r4-r8, lr}
        ldr     r4, =SHADOW_OAM
        ldr     r5, =MAP_STATE
        ldr     r6, =GAME
        ldr     r3, =0x1FF              @ attr1 x mask
        ldrb    r0, [r6, #G_CONTEXT]
        cmp     r0, #CTX_MENU
        beq     1f
        ldrh    r0, [r5, #MS_COL]
        ldrh    r1, [r5, #MS_SCROLL_X]
        rsb     r0, r1, r0, lsl #4      @ screen x
        ldrh    r1, [r5, #MS_ROW]
        ldrh    r2, [r5, #MS_SCROLL_Y]
        rsb     r1, r2, r1, lsl #4      @ screen y
        and     r1, r1, #0xFF
        strh    r1, [r4]                @ attr0: y, square, 16 colours
        and     r0, r0, r3
        orr     r0, r0, #OBJ_SIZE16
        strh    r0, [r4, #2]
        ldr     r0, =CURSOR_ATTR2
        strh    r0, [r4, #4]
        b       2f
1:      ldrb    r0, [r6, #G_MENU_INDEX]
        mov     r1, #MENU_ITEM_Y0 * 8
        add     r1, r1, r0, lsl #4
        strh    r1, [r4]
        mov     r0, #HAND_X
        strh    r0, [r4, #2]            @ 8x8
        ldr     r0, =HAND_ATTR2
        strh    r0, [r4, #4]
2:      add     r7, r6, #G_UNITS
        add     r4, r4, #8
        mov     r8, #NUM_UNITS
3:      ldrb    r0, [r7, #U_COL]
        ldrh    r1, [r5, #MS_SCROLL_X]
        rsb     r0, r1, r0, lsl #4      @ screen x
        ldrb    r1, [r7, #U_ROW]
        ldrh    r2, [r5, #MS_SCROLL_Y]
        rsb     r1, r2, r1, lsl #4      @ screen y
        cmn     r0, #16                 @ hidden unless partly on screen
        ble     4f
        cmp     r0, #240
        bge     4f
        cmn     r1, #16
        ble     4f
        cmp     r1, #160
        bge     4f
        and     r1, r1, #0xFF
        strh    r1, [r4]
        and     r0, r0, r3
        orr     r0, r0, #OBJ_SIZE16
        strh    r0, [r4, #2]
        ldrb    r0, [r7, #U_ACTED]
        cmp     r0, #0
        movne   r1, #PAL_DONE
        ldrbeq  r1, [r7, #U_TEAM]
        addeq   r1, r1, #PAL_TEAM0
        mov     r0, #UNIT_ATTR2
        orr     r0, r0, r1, lsl #12
        strh    r0, [r4, #4]
        b       5f
4:      mov     r0, #OBJ_HIDDEN
        strh    r0, [r4]
5:      add     r4, r4, #8
        add     r7, r7, #4
        subs    r8, r8, #1
        bne     3b
        pop     {r4-r8, pc}

@ The cursor as bytes for the HUD.
publish_cursor:
        ldr     r0, =MAP_STATE
        ldrh    r1, [r0, #MS_COL]
        ldrh    r2, [r0, #MS_ROW]
        ldr     r0, =HUD_COL
        strb    r1, [r0]
        strb    r2, [r0, #HUD_ROW - HUD_COL]
        bx      lr

@ ---------------------------------------------------------------- set-up helpers
@ r0 = address, r1 = bytes (a multiple of 4).
memclear:
        mov     r2, #0
1:      str     r2, [r0], #4
        subs    r1, r1, #4
        bgt     1b
        bx      lr

@ r0 = destination, r1 = source, r2 = bytes (a multiple of 4).
memcopy:
1:      ldr     r3, [r1], #4
        str     r3, [r0], #4
        subs    r2, r2, #4
        bgt     1b
        bx      lr

@ A 16x16 picture (16 rows of two words) at r1 into four 8x8 tiles at r0:
@ top-left, top-right, bottom-left, bottom-right.
unpack16:
        push    {r4, r5}
        mov     r2, #0                  @ row
1:      ldmia   r1!, {r3, r4}
        and     r5, r2, #7
        mov     r5, r5, lsl #2
        cmp     r2, #8
        addge   r5, r5, #64
        str     r3, [r0, r5]
        add     r5, r5, #32
        str     r4, [r0, r5]
        add     r2, r2, #1
        cmp     r2, #16
        blt     1b
        pop     {r4, r5}
        bx      lr

@ 1-bit glyph rows at r1 (r2 of them) into 4-bit tiles at r0: ink on paper.
        .equ FONT_INK,   15
        .equ FONT_PAPER, 1
expand_font:
        push    {r4-r6}
1:      ldrb    r3, [r1], #1
        mov     r4, #0                  @ the tile row
        mov     r5, #0                  @ nibble shift
        mov     r6, #0x80               @ leftmost pixel
2:      tst     r3, r6
        movne   r12, #FONT_INK
        moveq   r12, #FONT_PAPER
        orr     r4, r4, r12, lsl r5
        add     r5, r5, #4
        movs    r6, r6, lsr #1
        bne     2b
        str     r4, [r0], #4
        subs    r2, r2, #1
        bne     1b
        pop     {r4-r6}
        bx      lr

@ BG2 screen entries for the 32x32 terrain characters.
build_map:
        push    {r4-r7, lr}
        ldr     r4, =map_text
        mov     r5, #0                  @ row
1:      mov     r6, #0                  @ column
2:      ldrb    r0, [r4], #1
        bl      terrain_of_char
        mov     r7, r0, lsl #2
        add     r7, r7, #TERRAIN_TILE0  @ its top-left 8x8 tile
        mov     r0, r6, lsl #1
        mov     r1, r5, lsl #1
        bl      bg2_entry_addr
        strh    r7, [r0]                @ an even cell and its neighbours share a block
        add     r7, r7, #1
        strh    r7, [r0, #2]
        add     r7, r7, #1
        strh    r7, [r0, #64]
        add     r7, r7, #1
        strh    r7, [r0, #66]
        add     r6, r6, #1
        cmp     r6, #MAP_TILES
        blt     2b
        add     r5, r5, #1
        cmp     r5, #MAP_TILES
        blt     1b
        pop     {r4-r7, pc}

@ r0 = terrain character -> r0 = terrain index (unknown characters are grass).
terrain_of_char:
        ldr     r1, =terrain_chars
        mov     r2, #0
1:      ldrb    r3, [r1, r2]
        cmp     r3, #0
        moveq   r0, #0
        bxeq    lr
        cmp     r3, r0
        moveq   r0, r2
        bxeq    lr
        add     r2, r2, #1
        b       1b

@ r0 = cell x, r1 = cell y (0..63) -> r0 = VRAM address of its BG2 entry.
@ A 64x64 map is four 32x32 screen blocks: top-left, top-right, bottom-left,
@ bottom-right.
bg2_entry_addr:
        mov     r2, r0, lsr #5
        mov     r3, r1, lsr #5
        add     r2, r2, r3, lsl #1
        add     r2, r2, #BG2_SBB
        and     r0, r0, #31
        and     r1, r1, #31
        add     r0, r0, r1, lsl #5
        mov     r0, r0, lsl #1
        add     r0, r0, r2, lsl #11
        add     r0, r0, #0x06000000
        bx      lr

@ BG0: the menu panel with its item texts (shown only while the menu is open).
build_menu:
        push    {r4-r7, lr}
        ldr     r4, =0x06000000 + BG0_SBB * 0x800
        mov     r5, #PANEL_Y0
1:      mov     r6, #PANEL_X0
2:      mov     r7, #0                  @ flips
        mov     r0, #3                  @ fill, unless on the border
        cmp     r5, #PANEL_Y0
        moveq   r0, #1
        cmp     r5, #PANEL_Y1
        moveq   r0, #1
        orreq   r7, r7, #VFLIP
        cmp     r6, #PANEL_X0
        beq     3f
        cmp     r6, #PANEL_X1
        orreq   r7, r7, #HFLIP
        bne     4f
3:      cmp     r0, #1                  @ left or right border: corner on a top/bottom row
        moveq   r0, #0
        movne   r0, #2
4:      add     r0, r0, #PANEL_TILE0
        orr     r0, r0, r7
        orr     r0, r0, #MENU_BANK
        add     r1, r6, r5, lsl #5
        add     r1, r4, r1, lsl #1
        strh    r0, [r1]
        add     r6, r6, #1
        cmp     r6, #PANEL_X1
        ble     2b
        add     r5, r5, #1
        cmp     r5, #PANEL_Y1
        ble     1b

        ldr     r5, =menu_texts         @ item texts, one after the other
        mov     r6, #MENU_ITEM_Y0       @ row of the item
5:      mov     r1, #MENU_TEXT_X
        add     r1, r1, r6, lsl #5
        add     r1, r4, r1, lsl #1      @ entry of its first letter
6:      ldrb    r0, [r5], #1
        cmp     r0, #0
        beq     7f
        cmp     r0, #' '
        moveq   r0, #PANEL_TILE0 + 3    @ a blank shows the panel fill
        subne   r0, r0, #'A' - FONT_TILE0
        orr     r0, r0, #MENU_BANK
        strh    r0, [r1], #2
        b       6b
7:      add     r6, r6, #2
        cmp     r6, #MENU_ITEM_Y0 + 2 * MENU_ITEMS
        blt     5b
        pop     {r4-r7, pc}

        .ltorg

@ ---------------------------------------------------------------- data
        .balign 4
@ Terrain characters of the map, in terrain order: grass, forest, mountain,
@ water, road, fort, bridge.
terrain_chars:
        .asciz  ".T^~=FH"
        .equ NUM_TERRAIN, 7

@ The map: 32 rows of 32 terrain characters.
map_text:
	maprow "^^^^^^^^^..............~~..^^^^^"
	maprow "^^^^^^^................~~..^^^^^"
	maprow "^^^^^.........TTTT.....~~...^^^^"
	maprow "^^^...........TTTT..^^~~....^^^^"
	maprow "....F========.TTTT..^^~~.....^^^"
	maprow "............=.TTTT....~~.....^^^"
	maprow "............=........~~......^^^"
	maprow "............=........~~......^^^"
	maprow "......TTTT..=.......~~.......^^^"
	maprow ".....TTTTT..=.......~~..TTTT...."
	maprow ".....TTTTT..=......~~...TTTT...."
	maprow "......TTTT..=......~~...TTTT...."
	maprow "............=.....~~....TTTT...."
	maprow "..........TT=.....~~............"
	maprow "..........TT=....~~.........TTT."
	maprow "............=....~~.........TTT."
	maprow "..TTTT......====HH=========.TTT."
	maprow "..TTTT..........~~........=.TTT."
	maprow "..TTTT.........~~.........=....."
	maprow "..TTTT.........~~.........=....."
	maprow "..............~~..TTTT....=....."
	maprow "..............~~..TTTT....=....."
	maprow "........^^...~~...TTTT....=....."
	maprow "........^^...~~...TTTT....=....."
	maprow "............~~............=....."
	maprow "............~~............=....."
	maprow "...........~~.......F=====F....."
	maprow "^^^........~~...TTTT............"
	maprow "^^^.......~~....TTTT..TT........"
	maprow "^^^^^.....~~....TTTT..TT........"
	maprow "^^^^^.....~~..........TT........"
	maprow "^^^^^.....~~...................."

@ Units: column, row, team (0 blue, 1 red), acted.
        .balign 4
unit_start:
        .byte   5, 5, 0, 0
        .byte   7, 3, 0, 0
        .byte   3, 6, 0, 0
        .byte   8, 6, 0, 0
        .byte   25, 24, 1, 0
        .byte   27, 25, 1, 0
        .byte   24, 27, 1, 0
        .byte   28, 27, 1, 0

menu_texts:
        .asciz  "END TURN"
        .asciz  "CLOSE"
sram_magic:
        .ascii  "KQSV"
        .balign 4
        .ascii  "SRAM_V113"             @ tells emulators the save type
        .balign 4

@ BG palettes. Bank 0: terrain.
bg_palettes:
        rgb  0,  0,  0                  @ 0 backdrop
        rgb 11, 22,  7                  @ 1 grass
        rgb  7, 17,  5                  @ 2 grass shade
        rgb  2, 10,  4                  @ 3 tree dark
        rgb  5, 15,  5                  @ 4 tree
        rgb 12,  7,  3                  @ 5 wood
        rgb 20, 17, 13                  @ 6 rock
        rgb 11,  9,  7                  @ 7 rock shade
        rgb 29, 29, 30                  @ 8 snow
        rgb  4,  9, 22                  @ 9 water
        rgb 12, 20, 29                  @ 10 wave
        rgb 26, 23, 15                  @ 11 sand
        rgb 20, 17, 10                  @ 12 sand shade, planks
        rgb 22,  8,  6                  @ 13 wall
        rgb 10,  4,  3                  @ 14 gate
        rgb  3,  3,  4                  @ 15 outline
@ Bank 1: menu panel and text.
        rgb  0,  0,  0                  @ 0 transparent
        rgb  3,  5, 15                  @ 1 panel
        rgb 22, 25, 31                  @ 2 border light
        rgb  1,  2,  6                  @ 3 border dark
        .fill 11, 2, 0
        rgb 31, 31, 31                  @ 15 text

@ OBJ palettes, banks 1 to 4.
obj_palettes:
        rgb  0,  0,  0                  @ bank 1: cursor and hand
        rgb 31, 26,  4
        rgb 31, 31, 31
        rgb  4,  3,  0
        .fill 12, 2, 0
        .irp team, blue, red
        rgb  0,  0,  0                  @ banks 2 and 3: units by team
        rgb  3,  3,  4                  @ outline
        rgb 29, 22, 16                  @ skin
        .ifc \team, blue
        rgb  6, 12, 30                  @ coat
        rgb  3,  6, 18                  @ coat shade
        .else
        rgb 30,  7,  6
        rgb 18,  3,  3
        .endif
        rgb 20, 21, 23                  @ steel
        rgb 31, 31, 31
        .fill 9, 2, 0
        .endr
        rgb  0,  0,  0                  @ bank 4: a unit that has acted
        rgb  3,  3,  4
        rgb 18, 18, 18
        rgb 14, 14, 14
        rgb  9,  9,  9
        rgb 16, 16, 16
        rgb 22, 22, 22
        .fill 9, 2, 0

@ 16x16 pictures, one px16 line per pixel row, one hex digit per pixel.
terrain_art:
@ grass
        px16    0x11111111, 0x11111111
        px16    0x11111111, 0x11121111
        px16    0x11121111, 0x11212111
        px16    0x11212111, 0x11111111
        px16    0x11111111, 0x11111111
        px16    0x11111111, 0x11111111
        px16    0x11111112, 0x11111111
        px16    0x11111121, 0x21111111
        px16    0x11111111, 0x11111111
        px16    0x11111111, 0x11111211
        px16    0x12111111, 0x11112121
        px16    0x21211111, 0x11111111
        px16    0x11111111, 0x11111111
        px16    0x11111111, 0x21111111
        px16    0x11111112, 0x12111111
        px16    0x11111111, 0x11111111
@ forest
        px16    0x11113331, 0x11111111
        px16    0x11134443, 0x11111111
        px16    0x11344444, 0x31111111
        px16    0x13444444, 0x43111111
        px16    0x13444444, 0x43111111
        px16    0x11344444, 0x31133311
        px16    0x11133333, 0x11344431
        px16    0x11111511, 0x13444443
        px16    0x11111511, 0x13444443
        px16    0x11111511, 0x11344431
        px16    0x11211111, 0x11133311
        px16    0x12121111, 0x11115111
        px16    0x11111111, 0x11115111
        px16    0x11111111, 0x11115111
        px16    0x11112111, 0x11111111
        px16    0x11121211, 0x11111111
@ mountain
        px16    0x11111111, 0x11111111
        px16    0x11111118, 0x11111111
        px16    0x11111188, 0x81111111
        px16    0x11111886, 0x88111111
        px16    0x11111866, 0x66111111
        px16    0x11118666, 0x76611111
        px16    0x11116667, 0x76661111
        px16    0x11186666, 0x76766111
        px16    0x11166677, 0x66676111
        px16    0x11866776, 0x66667611
        px16    0x11667766, 0x66666761
        px16    0x16677666, 0x66666676
        px16    0x16776666, 0x66666667
        px16    0x67766666, 0x66666667
        px16    0x77777777, 0x77777777
        px16    0x11111111, 0x11111111
@ water
        px16    0x99999999, 0x99999999
        px16    0x99999999, 0x99999999
        px16    0x99AA9999, 0x99999999
        px16    0x9A99A999, 0x99999999
        px16    0x99999999, 0x99999999
        px16    0x99999999, 0x9AA99999
        px16    0x99999999, 0xA99A9999
        px16    0x99999999, 0x99999999
        px16    0x99999999, 0x99999999
        px16    0x9999AA99, 0x99999999
        px16    0x999A99A9, 0x99999999
        px16    0x99999999, 0x99999999
        px16    0x99999999, 0x99999999
        px16    0x99999999, 0x999AA999
        px16    0x99999999, 0x99A99A99
        px16    0x99999999, 0x99999999
@ road
        px16    0xBBBBBBBB, 0xBBBBBBBB
        px16    0xBBBBBBBB, 0xBBBBBBBB
        px16    0xBBBCBBBB, 0xBBBBBBBB
        px16    0xBBBBBBBB, 0xBBBBCBBB
        px16    0xBBBBBBBB, 0xBBBBBBBB
        px16    0xBBBBBBBC, 0xBBBBBBBB
        px16    0xBBBBBBBB, 0xBBBBBBBB
        px16    0xBCBBBBBB, 0xBBBBBBBB
        px16    0xBBBBBBBB, 0xBBBCBBBB
        px16    0xBBBBBBBB, 0xBBBBBBBB
        px16    0xBBBBBCBB, 0xBBBBBBBB
        px16    0xBBBBBBBB, 0xBBBBBBBB
        px16    0xBBBBBBBB, 0xBBBBBBCB
        px16    0xBBCBBBBB, 0xBBBBBBBB
        px16    0xBBBBBBBB, 0xCBBBBBBB
        px16    0xBBBBBBBB, 0xBBBBBBBB
@ fort
        px16    0x11111111, 0x11111111
        px16    0x1FFF1111, 0x1111FFF1
        px16    0x1FDF1111, 0x1111FDF1
        px16    0x1FDFFFFF, 0xFFFFFDF1
        px16    0x1FDDDDDD, 0xDDDDDDF1
        px16    0x1FDEDDDD, 0xDDDDEDF1
        px16    0x1FDDDDDD, 0xDDDDDDF1
        px16    0x1FDDDDDF, 0xFDDDDDF1
        px16    0x1FDDDDFE, 0xEFDDDDF1
        px16    0x1FDDDDFE, 0xEFDDDDF1
        px16    0x1FDDDDFE, 0xEFDDDDF1
        px16    0x1FFFFFFE, 0xEFFFFFF1
        px16    0x1111111B, 0xB1111111
        px16    0x111111BB, 0xBB111111
        px16    0x11111111, 0x11111111
        px16    0x11111111, 0x11111111
@ bridge
        px16    0x99999999, 0x99999999
        px16    0x999AA999, 0x9999AA99
        px16    0x99999999, 0x99999999
        px16    0xFFFFFFFF, 0xFFFFFFFF
        px16    0xCCCCCCCC, 0xCCCCCCCC
        px16    0x5CCC5CCC, 0x5CCC5CCC
        px16    0x5CCC5CCC, 0x5CCC5CCC
        px16    0x5CCC5CCC, 0x5CCC5CCC
        px16    0x5CCC5CCC, 0x5CCC5CCC
        px16    0x5CCC5CCC, 0x5CCC5CCC
        px16    0x5CCC5CCC, 0x5CCC5CCC
        px16    0x55555555, 0x55555555
        px16    0xFFFFFFFF, 0xFFFFFFFF
        px16    0x99999999, 0x99999999
        px16    0x99AA9999, 0x99AA9999
        px16    0x99999999, 0x99999999

@ A unit: helmet, coat in the team colour, spear.
unit_art:
        px16    0x00000000, 0x00000000
        px16    0x00000111, 0x10000050
        px16    0x00001555, 0x51000050
        px16    0x00015555, 0x55100050
        px16    0x00012222, 0x21000050
        px16    0x00012121, 0x21000050
        px16    0x00001222, 0x10000050
        px16    0x00011333, 0x11000020
        px16    0x00133333, 0x33100121
        px16    0x01343333, 0x43312210
        px16    0x01343333, 0x43111000
        px16    0x00113333, 0x31000000
        px16    0x00014444, 0x41000000
        px16    0x00014101, 0x41000000
        px16    0x00014101, 0x41000000
        px16    0x00111001, 0x11000000

@ The map cursor: four corner brackets.
cursor_art:
        px16    0x33333000, 0x00033333
        px16    0x31113000, 0x00031113
        px16    0x31223000, 0x00032213
        px16    0x31230000, 0x00003213
        px16    0x33300000, 0x00000333
        px16    0x00000000, 0x00000000
        px16    0x00000000, 0x00000000
        px16    0x00000000, 0x00000000
        px16    0x00000000, 0x00000000
        px16    0x00000000, 0x00000000
        px16    0x00000000, 0x00000000
        px16    0x33300000, 0x00000333
        px16    0x31230000, 0x00003213
        px16    0x31223000, 0x00032213
        px16    0x31113000, 0x00031113
        px16    0x33333000, 0x00033333

@ The menu hand (8x8), pointing right.
hand_art:
        px      0x00000000
        px      0x33330000
        px      0x31113300
        px      0x31111113
        px      0x31111113
        px      0x33113300
        px      0x00330000
        px      0x00000000

@ Menu panel tiles: corner, top edge, left edge, fill (flips give the rest).
panel_tiles:
        px      0x33333333
        .rept 7
        px      0x32222222
        .endr
        px      0x33333333
        px      0x22222222
        .rept 6
        px      0x11111111
        .endr
        .rept 8
        px      0x32111111
        .endr
        .rept 8
        px      0x11111111
        .endr

@ Font, A to Z: 8 rows of 8 pixels, most significant bit leftmost.
font:
        .byte 0x3C,0x66,0x66,0x7E,0x66,0x66,0x66,0x00   @ A
        .byte 0x7C,0x66,0x66,0x7C,0x66,0x66,0x7C,0x00   @ B
        .byte 0x3C,0x66,0x60,0x60,0x60,0x66,0x3C,0x00   @ C
        .byte 0x78,0x6C,0x66,0x66,0x66,0x6C,0x78,0x00   @ D
        .byte 0x7E,0x60,0x60,0x7C,0x60,0x60,0x7E,0x00   @ E
        .byte 0x7E,0x60,0x60,0x7C,0x60,0x60,0x60,0x00   @ F
        .byte 0x3C,0x66,0x60,0x6E,0x66,0x66,0x3E,0x00   @ G
        .byte 0x66,0x66,0x66,0x7E,0x66,0x66,0x66,0x00   @ H
        .byte 0x3C,0x18,0x18,0x18,0x18,0x18,0x3C,0x00   @ I
        .byte 0x1E,0x0C,0x0C,0x0C,0x0C,0x6C,0x38,0x00   @ J
        .byte 0x66,0x6C,0x78,0x70,0x78,0x6C,0x66,0x00   @ K
        .byte 0x60,0x60,0x60,0x60,0x60,0x60,0x7E,0x00   @ L
        .byte 0x63,0x77,0x7F,0x6B,0x63,0x63,0x63,0x00   @ M
        .byte 0x66,0x76,0x7E,0x7E,0x6E,0x66,0x66,0x00   @ N
        .byte 0x3C,0x66,0x66,0x66,0x66,0x66,0x3C,0x00   @ O
        .byte 0x7C,0x66,0x66,0x7C,0x60,0x60,0x60,0x00   @ P
        .byte 0x3C,0x66,0x66,0x66,0x66,0x3C,0x0E,0x00   @ Q
        .byte 0x7C,0x66,0x66,0x7C,0x78,0x6C,0x66,0x00   @ R
        .byte 0x3C,0x66,0x60,0x3C,0x06,0x66,0x3C,0x00   @ S
        .byte 0x7E,0x18,0x18,0x18,0x18,0x18,0x18,0x00   @ T
        .byte 0x66,0x66,0x66,0x66,0x66,0x66,0x3C,0x00   @ U
        .byte 0x66,0x66,0x66,0x66,0x66,0x3C,0x18,0x00   @ V
        .byte 0x63,0x63,0x63,0x6B,0x7F,0x77,0x63,0x00   @ W
        .byte 0x66,0x66,0x3C,0x18,0x3C,0x66,0x66,0x00   @ X
        .byte 0x66,0x66,0x66,0x3C,0x18,0x18,0x18,0x00   @ Y
        .byte 0x7E,0x06,0x0C,0x18,0x30,0x60,0x7E,0x00   @ Z
