; Music driver of the intro tunes: plays the song data that tools/sidc emits, three SID voices.
;
; Assemble with 64tass after the song data (songdata.asm, written by sidc) so that its tables are
; defined; the output is a .prg that loads at $1000.
;   init ($1000): A = song index, 0-based (out of range plays song 0).
;   play ($1003): once per 50 Hz frame.
;
; Song data, as sidc lays it out:
;   songCount; songOrderLo/Hi[song * 3 + voice]: each voice's order list.
;   Order list bytes: $00-$7F pattern, $80-$BF transpose (value - $A0 semitones),
;     $FE n: go on at byte n (the loop).
;   Pattern bytes: $00-$5F note, $60 rest (release), $61 tie (the note goes on), $62 s: the next note
;     glides from the current pitch at 4 * s frequency units a frame, legato;
;     $80-$BF instrument, $C0-$FE length (1..63 frames) of the following steps, $FF end of pattern.
;     Every step lasts at least 3 frames: the next step is read 2 frames before it starts so that a
;     new note can release the old one first (and, for hard-restart instruments, zero its envelope).
;   Instruments (columns indexed by instrument): insAD, insSR, insWave (wave table row), insPwLo/Hi,
;     insPwSpeed (signed, per frame), insPwMinLo/Hi, insPwMaxLo/Hi (the width bounces between them),
;     insVibDelay (frames), insVibDepth (step = semitone >> depth), insVibSpeed (frames per quarter
;     cycle, 0 none), insFlags (bit 0 hard restart, bit 1 through the filter), insFilter (filter
;     program, 0 leaves the filter settings alone).
;   Wave table rows, one a frame: wtWave = control register value (gate bit set), or $FF: jump to
;     row wtNote; wtNote = $00-$7F semitones from the note (signed 7 bit), $80-$DF fixed note.
;   Filter programs (1-based): fltCut (cutoff high byte), fltSpeedLo/Hi (signed, in 1/256 of a
;     cutoff step per frame), fltMin, fltMax, fltRes (resonance in the high nibble), fltMode ($10
;     low, $20 band, $40 high pass), fltFlags (bit 0: bounce between the limits, else stop).
;   freqLo/freqHi: the SID frequency of notes 0..96 (C-0 up).

sid     = $d400
ptr     = $fb                   ; pattern pointer
optr    = $fd                   ; order list pointer

        * = $1000
        jmp init
        jmp play

; ---------------------------------------------------------------------------------------------
init    cmp #songCount
        bcc +
        lda #0
+       tay
        lda #0
        ldx #stateEnd - stateStart - 1
-       sta stateStart,x
        dex
        bpl -
        ldx #$18
-       sta sid,x
        dex
        bpl -
        lda #$0f
        sta sid+$18
        lda #$10                ; until a program loads: an open low-pass, so that a voice
        sta filterMode          ; routed early is heard, not silenced by a filter of no mode
        lda #$f0
        sta cutHi
        sty tmp                 ; song * 3: the first order list of the song
        tya
        asl a
        adc tmp
        tay
        ldx #0
-       lda songOrderLo,y
        sta orderLo,x
        lda songOrderHi,y
        sta orderHi,x
        lda #1
        sta counter,x
        lda #$fe
        sta gateMask,x
        tya
        pha
        jsr nextPattern
        jsr fetch
        pla
        tay
        iny
        inx
        cpx #3
        bne -
        rts

; ---------------------------------------------------------------------------------------------
play    ldx #0
-       jsr voice
        inx
        cpx #3
        bne -
        jmp filter

; One frame of voice X.
voice   dec counter,x
        lda counter,x
        cmp #2
        bne +
        jsr fetch
+       lda counter,x
        bne +
        jsr trigger
+       ; wave table: this frame's waveform and note
        ldy wavePos,x
        lda wtWave,y
        cmp #$ff
        bne +
        lda wtNote,y
        tay
        lda wtWave,y
+       sta wave,x
        lda wtNote,y
        bmi fixed
        cmp #$40
        bcc +
        ora #$80                ; negative offset
+       clc
        adc baseNote,x
        jmp +
fixed   and #$7f
+       sta note
        iny
        tya
        sta wavePos,x

        ; pitch: the note, or the glide towards it, plus vibrato
        ldy note
        lda freqLo,y
        sta freq
        lda freqHi,y
        sta freq+1
        lda gliding,x
        beq vibrato
        lda glideLo,x
        cmp freq
        lda glideHi,x
        sbc freq+1
        bcs glideDown
        lda glideLo,x
        adc glideStepLo,x       ; carry is clear
        sta glideLo,x
        lda glideHi,x
        adc glideStepHi,x
        sta glideHi,x
        lda glideLo,x
        cmp freq
        lda glideHi,x
        sbc freq+1
        bcs glideDone
        bcc glideOn
glideDown
        lda glideLo,x
        sbc glideStepLo,x       ; carry is set
        sta glideLo,x
        lda glideHi,x
        sbc glideStepHi,x
        sta glideHi,x
        bcc glideDone           ; ran below zero
        lda glideLo,x
        cmp freq
        lda glideHi,x
        sbc freq+1
        bcc glideDone
glideOn lda glideLo,x
        sta freq
        lda glideHi,x
        sta freq+1
        jmp vibrato
glideDone
        lda #0
        sta gliding,x

vibrato lda vibDelay,x
        beq +
        dec vibDelay,x
        jmp pitchOut
+       lda vibCount,x
        beq pitchOut
        lda vibDir,x
        bne +
        clc
        lda vibLo,x
        adc vibStepLo,x
        sta vibLo,x
        lda vibHi,x
        adc vibStepHi,x
        sta vibHi,x
        jmp vibTurn
+       sec
        lda vibLo,x
        sbc vibStepLo,x
        sta vibLo,x
        lda vibHi,x
        sbc vibStepHi,x
        sta vibHi,x
vibTurn dec vibCount,x
        bne +
        ldy instrument,x
        lda insVibSpeed,y
        asl a
        sta vibCount,x
        lda vibDir,x
        eor #1
        sta vibDir,x
+       clc
        lda freq
        adc vibLo,x
        sta freq
        lda freq+1
        adc vibHi,x
        sta freq+1

pitchOut
        ldy sidOffset,x
        lda freq
        sta sid+0,y
        sta outLo,x
        lda freq+1
        sta sid+1,y
        sta outHi,x

        ; pulse width, bouncing between the instrument's limits
        lda pwSpeed,x
        beq pulseOut
        bmi pulseDown
        clc
        adc pwLo,x
        sta pwLo,x
        bcc +
        inc pwHi,x
+       ldy instrument,x
        lda pwLo,x
        cmp insPwMaxLo,y
        lda pwHi,x
        sbc insPwMaxHi,y
        bcc pulseOut
        bcs pulseTurn
pulseDown
        clc
        adc pwLo,x
        sta pwLo,x
        bcs +
        dec pwHi,x
+       ldy instrument,x
        lda insPwMinLo,y
        cmp pwLo,x
        lda insPwMinHi,y
        sbc pwHi,x
        bcc pulseOut
pulseTurn
        lda pwSpeed,x
        eor #$ff
        clc
        adc #1
        sta pwSpeed,x
pulseOut
        ldy sidOffset,x
        lda pwLo,x
        sta sid+2,y
        lda pwHi,x
        sta sid+3,y
        lda wave,x
        and gateMask,x
        sta sid+4,y
        rts

; Reads voice X's next step into pend*; a new note releases the sounding one now.
fetch   lda patLo,x
        sta ptr
        lda patHi,x
        sta ptr+1
        ldy #0
fetchByte
        lda (ptr),y
        iny
        cmp #$ff
        bne +
        jsr nextPattern
        jmp fetch
+       cmp #$c0
        bcc +
        and #$3f
        adc #0                  ; carry is set: 1..63
        sta length,x
        jmp fetchByte
+       cmp #$80
        bcc +
        and #$3f
        sta nextIns,x
        jmp fetchByte
+       cmp #$62
        bne +
        lda (ptr),y
        iny
        sta pendGlide,x
        jmp fetchByte
+       pha
        tya
        clc
        adc ptr
        sta patLo,x
        lda #0
        adc ptr+1
        sta patHi,x
        lda length,x
        sta pendLength,x
        lda nextIns,x
        sta pendIns,x
        pla
        cmp #$60
        bcs restOrTie
        clc
        adc transpose,x
        sta pendNote,x
        lda #0
        sta pendKind,x
        lda pendGlide,x
        bne +                   ; a glide is legato: no release
        lda #$fe
        sta gateMask,x
        ldy pendIns,x
        lda insFlags,y
        lsr a
        bcc +
        ldy sidOffset,x         ; hard restart: the envelope runs down to zero at once
        lda #0
        sta sid+5,y
        sta sid+6,y
+       rts
restOrTie
        sbc #$5f                ; carry is set: rest 1, tie 2
        sta pendKind,x
        rts

; Moves voice X on to the next pattern of its order list.
nextPattern
        lda orderLo,x
        sta optr
        lda orderHi,x
        sta optr+1
        ldy orderPos,x
-       lda (optr),y
        iny
        cmp #$fe
        bne +
        lda (optr),y
        tay
        jmp -
+       cmp #$80
        bcc +
        sec
        sbc #$a0
        sta transpose,x
        jmp -
+       sta tmp
        tya
        sta orderPos,x
        ldy tmp
        lda patternLo,y
        sta patLo,x
        lda patternHi,y
        sta patHi,x
        rts

; Starts voice X's pending step.
trigger lda pendLength,x
        sta counter,x
        lda pendKind,x
        beq startNote
        cmp #1
        bne +
        lda #$fe                ; rest
        sta gateMask,x
+       rts
startNote
        lda pendNote,x
        sta baseNote,x
        lda pendGlide,x
        beq newNote
        asl a                   ; glide step: 4 * s
        sta glideStepLo,x
        lda #0
        rol a
        asl glideStepLo,x
        rol a
        sta glideStepHi,x
        lda #0
        sta pendGlide,x
        lda gliding,x
        bne +
        lda outLo,x
        sta glideLo,x
        lda outHi,x
        sta glideHi,x
        lda #1
        sta gliding,x
+       rts
newNote lda #0
        sta gliding,x
        sta vibLo,x
        sta vibHi,x
        sta vibDir,x
        lda #$ff
        sta gateMask,x
        ldy pendIns,x
        tya
        sta instrument,x
        lda insWave,y
        sta wavePos,x
        lda insPwLo,y
        sta pwLo,x
        lda insPwHi,y
        sta pwHi,x
        lda insPwSpeed,y
        sta pwSpeed,x
        lda insVibDelay,y
        sta vibDelay,x
        lda insVibSpeed,y
        sta vibCount,x
        lda insVibDepth,y
        sta tmp
        ldy baseNote,x          ; vibrato step: a semitone at this pitch, shifted down
        sec
        lda freqLo+1,y
        sbc freqLo,y
        sta vibStepLo,x
        lda freqHi+1,y
        sbc freqHi,y
        sta vibStepHi,x
        ldy tmp
        beq +
-       lsr vibStepHi,x
        ror vibStepLo,x
        dey
        bne -
+       ldy instrument,x        ; envelope before the gate opens in this frame's update
        lda insAD,y
        sta tmp
        lda insSR,y
        ldy sidOffset,x
        sta sid+6,y
        lda tmp
        sta sid+5,y

        ldy instrument,x        ; filter routing and program
        lda insFlags,y
        and #2
        beq +
        lda voiceBit,x
        ora filterRoute
        bne ++
+       lda voiceBit,x
        eor #$ff
        and filterRoute
+       sta filterRoute
        lda insFilter,y
        beq +
        tay
        lda fltCut,y
        sta cutHi
        lda #0
        sta cutLo
        lda fltSpeedLo,y
        sta cutSpeedLo
        lda fltSpeedHi,y
        sta cutSpeedHi
        lda fltMin,y
        sta cutMin
        lda fltMax,y
        sta cutMax
        lda fltRes,y
        sta filterRes
        lda fltMode,y
        sta filterMode
        lda fltFlags,y
        sta filterFlags
+       rts

; The filter, once a frame: the sweep, then the registers.
filter  lda cutSpeedLo
        ora cutSpeedHi
        beq filterOut
        clc
        lda cutLo
        adc cutSpeedLo
        sta cutLo
        lda cutHi
        adc cutSpeedHi
        sta cutHi
        lda cutSpeedHi
        bmi +
        lda cutHi
        cmp cutMax
        bcc filterOut
        lda cutMax
        jmp filterEdge
+       lda cutHi
        cmp cutMin
        beq filterAtMin         ; a limit counts when it is reached, both ways
        bcs filterOut
filterAtMin
        lda cutMin
filterEdge
        sta cutHi
        lda filterFlags
        lsr a
        bcs +
        lda #0
        sta cutSpeedLo
        sta cutSpeedHi
        beq filterOut
+       sec
        lda #0
        sbc cutSpeedLo
        sta cutSpeedLo
        lda #0
        sbc cutSpeedHi
        sta cutSpeedHi
filterOut
        lda #0
        sta sid+$15
        lda cutHi
        sta sid+$16
        lda filterRes
        ora filterRoute
        sta sid+$17
        lda filterMode
        ora #$0f
        sta sid+$18
        rts

sidOffset .byte 0, 7, 14
voiceBit  .byte 1, 2, 4

; ---------------------------------------------------------------------------------------------
; Driver state, cleared by init (per voice: three bytes each).
stateStart
counter     .fill 3, 0
length      .fill 3, 0
nextIns     .fill 3, 0
pendKind    .fill 3, 0
pendNote    .fill 3, 0
pendIns     .fill 3, 0
pendLength  .fill 3, 0
pendGlide   .fill 3, 0
patLo       .fill 3, 0
patHi       .fill 3, 0
orderLo     .fill 3, 0
orderHi     .fill 3, 0
orderPos    .fill 3, 0
transpose   .fill 3, 0
instrument  .fill 3, 0
baseNote    .fill 3, 0
wavePos     .fill 3, 0
wave        .fill 3, 0
gateMask    .fill 3, 0
pwLo        .fill 3, 0
pwHi        .fill 3, 0
pwSpeed     .fill 3, 0
vibDelay    .fill 3, 0
vibCount    .fill 3, 0
vibDir      .fill 3, 0
vibStepLo   .fill 3, 0
vibStepHi   .fill 3, 0
vibLo       .fill 3, 0
vibHi       .fill 3, 0
gliding     .fill 3, 0
glideLo     .fill 3, 0
glideHi     .fill 3, 0
glideStepLo .fill 3, 0
glideStepHi .fill 3, 0
outLo       .fill 3, 0
outHi       .fill 3, 0
filterRoute .byte 0
filterRes   .byte 0
filterMode  .byte 0
filterFlags .byte 0
cutLo       .byte 0
cutHi       .byte 0
cutSpeedLo  .byte 0
cutSpeedHi  .byte 0
cutMin      .byte 0
cutMax      .byte 0
tmp         .byte 0
note        .byte 0
freq        .word 0
stateEnd
        .cerror stateEnd - stateStart > 128, "driver state outgrew the clearing loop"
