; Placeholder intro tune: a short arpeggio on voice 1, one per tune number.
; Assemble with 64tass -D TUNE=n (n = 1..12); the output is a .prg loading at $1000.
; init ($1000) takes the song index in A; play ($1003) runs once per 50 Hz frame.

sid     = $d400

        * = $1000
init    jmp doinit
play    jmp doplay

doinit  and #7
        sta song
        ldx #$18
        lda #0
clear   sta sid,x
        dex
        bpl clear
        sta step
        sta tick
        lda #$0f
        sta sid+$18             ; full volume, no filter
        lda #$08
        sta sid+$03             ; 50 % pulse width
        lda #$19
        sta sid+$05             ; attack 1, decay 9
        lda #$a6
        sta sid+$06             ; sustain 10, release 6
        ldx song
        lda waves,x
        sta wave
        lda speeds,x
        sta speed
        rts

doplay  dec tick
        bpl done
        lda speed
        sta tick
        ldx step
        lda melody,x
        clc
        adc #(TUNE - 1) % 12    ; each tune its own key
        adc song                ; and each song a step higher
        tay
        lda freqlo,y
        sta sid+$00
        lda freqhi,y
        sta sid+$01
        lda wave
        and #$fe
        sta sid+$04             ; gate off, then on: a new note
        lda wave
        sta sid+$04
        inx
        txa
        and #7
        sta step
done    rts

song    .byte 0
step    .byte 0
tick    .byte 0
wave    .byte 0
speed   .byte 0

melody  .byte 0, 4, 7, 12, 16, 12, 7, 4
waves   .byte $41, $11, $21, $41, $11, $21, $41, $11
speeds  .byte 5, 7, 3, 9, 4, 6, 8, 2

; two and a half octaves of PAL frequencies from C-3
regs    = floor(130.81 * 2.0 ** (range(36) / 12.0) * 16777216.0 / 985248.0 + 0.5)
freqlo  .byte <regs
freqhi  .byte >regs
