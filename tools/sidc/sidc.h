// Song compiler of the intro tunes: reads a tune source and turns it into the music driver's data.
//
// Source format: one statement per line; a line that starts with white space continues the one
// before it; a token that starts with '#' or ';' starts a comment. Hex numbers are written bare (ad=0a),
// decimals signed.
//   title "T"   author "A"   released "R"     the PSID text fields (at most 32 bytes each)
//   start N                                    the start song the file names (default 1)
//   filter NAME cut=HH speed=N min=HH max=HH res=H mode=lp|bp|hp|lp+hp|... [bounce]
//       A filter program, loaded when an instrument that names it starts a note: cutoff high byte,
//       sweep in 1/256 of a cutoff step per frame (signed), the limits, resonance 0..f and mode;
//       at a limit the sweep stops, or turns back with `bounce`.
//   instrument NAME [like BASE] ad=HH sr=HH pulse=HHH pspeed=N pmin=HHH pmax=HHH vib=D,S,Q
//              [hr] [route] [filter=NAME] [wave ROWS...]
//       hr: hard restart (the envelope is zeroed two frames before each new note); route: through
//       the filter without changing its settings; filter=NAME: route and load that program.
//       vib: delay in frames, depth (the step is a semitone >> S), frames per quarter cycle Q.
//       Wave rows, one a frame: HH (control register byte), HH:+N / HH:-N (semitones from the
//       note), HH:C-5 (a fixed note, as drums use), each with an optional *N repeat; a '|' marks
//       where the rows after the last go on (without one the last row holds).
//   pattern NAME  STEPS...
//       @INS instrument for the following notes; C-4 / C#4 / Db4 a note; r a rest (release);
//       ~ a tie (the note goes on); each with an optional :N length in rows that also holds for
//       the steps after it (a pattern starts at 1); ^N before a note: glide into it, legato,
//       at 4 * N frequency units a frame; [ STEPS ]*N repeats steps (N 1..64, groups nested at
//       most 8 deep, a pattern at most 4096 steps once its groups are expanded, and at most
//       16384 words with the @INS and ^N words that ride along with its steps).
//   song "NAME" speed=N[,N...]  v1 ITEMS... v2 ITEMS... v3 ITEMS...
//       Frames per row (several values: a swing, row by row). Items: PATTERN or PATTERN*N,
//       t+N / t-N / t0 transpose from there on, '|' where the song loops back to. The three
//       voices must reach the loop point, and the end, on the same frame.
#pragma once

#include "tool_io.h"

#include <cstdint>
#include <string>
#include <vector>

namespace sidc {

constexpr int NoteCount = 96;    // C-0 .. B-7
constexpr int MaxGroupDepth = 8; // [ ]*N groups inside groups
constexpr size_t MaxPatternSteps = 4096;
constexpr int MinStepFrames = 3;  // the driver reads each step two frames early
constexpr int MaxStepFrames = 63; // longer steps are split into a note and ties
constexpr uint16_t LoadAddress = 0x1000;
constexpr uint16_t InitAddress = 0x1000;
constexpr uint16_t PlayAddress = 0x1003;

struct WaveRow {
    uint8_t wave = 0x41;
    bool fixed = false; // note is a fixed note, not an offset
    int note = 0;
};

struct Instrument {
    std::string name;
    uint8_t ad = 0x09, sr = 0x00;
    uint16_t pulse = 0x800, pulseMin = 0x000, pulseMax = 0xfff;
    int pulseSpeed = 0;
    int vibDelay = 0, vibDepth = 0, vibSpeed = 0;
    bool hardRestart = false, route = false;
    int filter = 0; // 1-based program, 0 none
    std::vector<WaveRow> wave;
    int waveLoop = -1; // row the program goes on at after its last, -1 holds the last
    int line = 0;      // where it is defined
};

struct FilterProgram {
    std::string name;
    uint8_t cut = 0x80, min = 0x10, max = 0xf0, res = 0, mode = 0x10;
    int speed = 0;
    bool bounce = false;
};

struct Step {
    enum Kind { Note, Rest, Tie } kind = Note;
    int note = 0;
    int rows = 1;
    int instrument = -1; // set before this step, -1 unchanged
    int glide = 0;       // 0: none
    int line = 0;
};

struct Pattern {
    std::string name;
    std::vector<Step> steps;
    int line = 0;
};

struct OrderItem {
    int pattern = 0;
    int transpose = 0;
};

struct VoiceOrder {
    std::vector<OrderItem> items;
    size_t loop = 0; // index of the item the voice loops back to
};

struct Song {
    std::string name;
    std::vector<int> speeds{6};
    VoiceOrder voices[3];
    int line = 0;
};

struct SongFile {
    std::string title, author, released;
    int startSong = 1;
    std::vector<FilterProgram> filters;
    std::vector<Instrument> instruments;
    std::vector<Pattern> patterns;
    std::vector<Song> songs;
};

// Reads a source; on failure returns false with the fault (its file left empty for the caller).
bool parseSource(const std::string& text, SongFile& out, toolio::Diagnostic& fault);

struct SongTiming {
    int framesToLoop = 0; // from the start to the loop point
    int totalFrames = 0;  // from the start to where it goes back to the loop point
};

struct Compiled {
    std::string dataAsm; // 64tass source of the tables the driver reads
    std::vector<SongTiming> timing;
    size_t patternVariants = 0;
};

// Lays out the driver's data; false with the fault when a limit of the driver is passed (at the
// line of what passes it, or line 0 for the file as a whole).
bool compile(const SongFile& file, Compiled& out, toolio::Diagnostic& fault);

// SID frequency (PAL clock) of note n, C-0 = 0; A-4 (57) is 440 Hz.
uint16_t noteFrequency(int n);

// Parses, compiles, assembles the driver with the data (running the assembler at tassPath in
// workDir) and wraps the result as a PSID file. False with the fault on any failure; a fault of
// the source has its line and no file, one of the work files or the assembler names its own file.
bool buildTune(const std::string& sourceText, const std::string& driverText, const std::string& tassPath,
               const std::string& workDir, const std::string& stem, std::vector<uint8_t>& sid,
               toolio::Diagnostic& fault);

} // namespace sidc
