// Song compiler: parses the song source, synthesises its instruments and lays out its patterns.
#include "song.h"
#include "tool_io.h"

#include "synth.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <sstream>
#include <stdexcept>

namespace songc {

namespace {

// Compiles the text notation of a song into a Song in one pass from top to bottom. The source is
// cut into statements, which a Compiler takes in turn, filling tables of aliases, phrases, chords
// and patterns that later statements look up; such a name must therefore be defined before its
// use. Phrases and chords become rows of cells, patterns lay these out over the channels, and the
// order list refers to patterns by index. Faults of the notation leave through fail with the first
// line of their statement.
struct Statement {
    int line;
    std::string text;
};

// Limits of the notation (and of the module format it is written to).
constexpr int MaxRows = 256;               // rows of a pattern, phrase, chords or pattern item
constexpr size_t MaxTitle = 20;            // characters of the title
constexpr size_t MaxInstrumentName = 22;   // characters of an instrument name
constexpr double MaxSongCost = 48e6;       // work of making all the song's sounds (see synth.h)
constexpr size_t MaxSongFrames = 8u << 20; // sample frames of all instruments together

// Being noreturn lets functions such as toInt and chord end with this call and return no value
// after it.
[[noreturn]] void fail(int line, const std::string& what) {
    // Messages quote the faulty text; a runaway line is cut so the message stays readable.
    constexpr size_t Longest = 200;
    const std::string shown = what.size() > Longest ? what.substr(0, Longest) + "..." : what;
    throw toolio::DiagnosticError(toolio::Diagnostic{{}, line, 0, shown});
}

// Carriage returns count as blanks, so sources with Windows line ends read the same. Text of
// nothing but blanks gives an empty string.
std::string trim(const std::string& s) {
    size_t a = s.find_first_not_of(" \t\r");
    if (a == std::string::npos) return "";
    size_t b = s.find_last_not_of(" \t\r");
    return s.substr(a, b - a + 1);
}

// Joins continuation lines and drops comments (a '#' outside quotes, or one that starts a word,
// so that sharps in note names survive).
std::vector<Statement> statements(const std::string& source) {
    std::vector<Statement> out;
    std::istringstream in(source);
    std::string raw;
    int number = 0;
    while (std::getline(in, raw)) {
        ++number;
        // The quote state starts afresh on each line, so an unclosed quote cannot hide comments
        // further down.
        bool quoted = false;
        for (size_t i = 0; i < raw.size(); ++i) {
            if (raw[i] == '"') quoted = !quoted;
            if (raw[i] == '#' && !quoted && (i == 0 || raw[i - 1] == ' ' || raw[i - 1] == '\t')) {
                raw.resize(i);
                break;
            }
        }
        // Tested before trim, which removes the leading blank that marks a continuation.
        bool continues = !raw.empty() && (raw[0] == ' ' || raw[0] == '\t');
        std::string text = trim(raw);
        // Blank and comment lines are skipped without closing the statement, so an indented line
        // after them still joins it.
        if (text.empty()) continue;
        if (continues && !out.empty()) {
            // The newline keeps the channel lines of a pattern apart; words() treats it as an
            // ordinary blank, so phrases may run over several lines.
            out.back().text += "\n" + text;
        } else {
            // The statement keeps the number of its first line, which is the one messages name
            // even when the fault sits in a continuation. An indented line with nothing before it
            // also starts a statement.
            out.push_back({number, text});
        }
    }
    return out;
}

std::vector<std::string> words(const std::string& s) {
    std::vector<std::string> out;
    std::istringstream in(s);
    std::string w;
    while (in >> w)
        out.push_back(w);
    return out;
}

int toInt(int line, const std::string& s, int lo, int hi, const std::string& what) {
    try {
        size_t used = 0;
        int v = std::stoi(s, &used);
        // Requiring the whole text to be used rejects "12x". Text without digits or too large for
        // an int makes stoi throw, and all these cases end in the same message below.
        if (used == s.size() && v >= lo && v <= hi) return v;
    } catch (const std::exception&) {
    }
    fail(line, what + " must be a whole number " + std::to_string(lo) + ".." + std::to_string(hi) + ": " + s);
}

// Semitones above c. The letter must be a..g in lower case, as it indexes the table directly;
// callers check this first.
int pitchClass(char letter) {
    static const int Classes[7] = {9, 11, 0, 2, 4, 5, 7}; // a b c d e f g
    return Classes[letter - 'a'];
}

// "c4", "f#5", "bb3" -> XM note (c4 = 49); -1 when the text is not a note.
int parseNote(const std::string& s) {
    if (s.size() < 2 || s[0] < 'a' || s[0] > 'g') return -1;
    int pc = pitchClass(s[0]);
    size_t i = 1;
    // An accidental moves pc by one, possibly to -1 or 12; adding the octave then lands in the
    // neighbouring one, so cb4 is 48, the same as b3.
    if (s[i] == '#')
        pc++, i++;
    else if (s[i] == 'b' && i + 1 < s.size())
        pc--, i++;
    // Exactly one octave digit must remain and end the text, so "c", "c44" and "c8" are not notes.
    if (i + 1 != s.size() || s[i] < '0' || s[i] > '7') return -1;
    // For bb3, b is 11 and the flat makes it 10: 3 * 12 + 10 + 1 = 47.
    int note = (s[i] - '0') * 12 + pc + 1;
    // Accidentals can still leave the range: cb0 gives 0 and b#7 gives 97, which is the key-off
    // value.
    return note >= 1 && note <= 96 ? note : -1;
}

// Effects are one character, 0..9 then A..Z for 10..35. Lower case is refused here, although
// hexDigit accepts it for the parameter.
int effectNumber(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'Z') return c - 'A' + 10;
    return -1;
}

int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

// One parsed word of a phrase or chords line. note is an XM note 1..96 for Note but a pitch class
// 0..11 for Chord. Volume, effect and bass use -1 for "not given", because 0 is a valid value of
// all three.
struct Token {
    enum Kind { Empty, Note, Off, Chord } kind = Empty;
    int note = 0;
    std::vector<int> chord; // intervals from the root
    int bass = -1;          // slash bass pitch class
    int volume = -1;
    int effect = -1, param = 0;
    bool everyRow = false;
};

struct ChordQuality {
    const char* name;
    std::vector<int> intervals;
};

// Intervals are semitones above the root, kept below 12. Their order matters: the arp voice takes
// its two steps from the second and third, so added notes such as the 9th (written as 2) stand
// last.
const std::vector<ChordQuality>& chordQualities() {
    static const std::vector<ChordQuality> Qualities = {
        {"", {0, 4, 7}},          {"m", {0, 3, 7}},        {"7", {0, 4, 7, 10}}, {"maj7", {0, 4, 7, 11}},
        {"m7", {0, 3, 7, 10}},    {"sus2", {0, 2, 7}},     {"sus4", {0, 5, 7}},  {"dim", {0, 3, 6}},
        {"add9", {0, 4, 7, 2}},   {"madd9", {0, 3, 7, 2}}, {"5", {0, 7}},        {"m9", {0, 3, 7, 10, 2}},
        {"6", {0, 4, 7, 9}},      {"m6", {0, 3, 7, 9}},    {"aug", {0, 4, 8}},   {"maj9", {0, 4, 7, 11, 2}},
        {"7sus4", {0, 5, 7, 10}},
    };
    return Qualities;
}

// Carried from word to word within one phrase or chords statement; instrument 0 means that no @
// has been seen yet.
struct PhraseState {
    int instrument = 0;
    int rows = 1;
};

// rows is the length in force after the word's own modifiers, whether the word set it or inherited
// it.
struct Parsed {
    Token token;
    int rows;
};

// Holds the song under construction and the name tables. They are not reset between runs, so one
// object serves one source.
class Compiler {
  public:
    Song compile(const std::string& source) {
        for (const Statement& st : statements(source))
            statement(st);
        // Whole-song checks wait until here because later statements can still supply an order
        // list, an instrument or a restart position. They report the last statement's line.
        if (song.orders.empty()) fail(lastLine, "the song has no order list");
        checkInstruments();
        if (song.restart < 0 || song.restart >= int(song.orders.size()))
            fail(lastLine, "restart is past the order list");
        // Mixing comes last so that it reaches volumes set before and after the mix statement, and
        // scales them once.
        if (mixPercent != 100) applyMix();
        return song;
    }

  private:
    // A word of a chords line with its place in the phrase: first row, length and the instrument
    // in force. voiced stays empty for rests and key-offs.
    struct ChordEvent {
        int row, rows;
        Token token;
        int instrument;
        int root;                // pitch class
        std::vector<int> voiced; // ascending XM notes
    };
    // Kept as events rather than cells, because voice() derives different cells from them for each
    // voice a pattern asks for.
    struct ChordPhrase {
        int rows = 0;
        std::vector<ChordEvent> events;
        int center = 49;
        int step = 4;              // rows between the notes of a broken chord
        std::vector<int> sequence; // voices of a broken chord, in playing order
    };

    Song song;
    int defaultRows = 64;
    int mixPercent = 100;
    int lastLine = 1; // whole-song faults of an empty source name its first line
    double synthCost = 0;
    size_t sampleFrames = 0;
    std::map<std::string, std::string> aliases;
    std::map<std::string, std::vector<Cell>> phrases;
    std::map<std::string, ChordPhrase> chordPhrases;
    std::map<std::string, int> patternIndex;

    void statement(const Statement& st) {
        // Remembered for the faults of the whole song, which belong to no single statement.
        lastLine = st.line;
        std::string text = st.text;
        // A newline also ends the keyword, since a statement's arguments may begin on its
        // continuation line.
        size_t sp = text.find_first_of(" \t\n");
        std::string keyword = text.substr(0, sp);
        std::string rest = sp == std::string::npos ? "" : trim(text.substr(sp + 1));
        if (keyword == "title") {
            if (rest.size() < 2 || rest.front() != '"' || rest.back() != '"')
                fail(st.line, "title needs quotes");
            song.title = rest.substr(1, rest.size() - 2);
            if (song.title.size() > MaxTitle)
                fail(st.line, "title longer than " + std::to_string(MaxTitle) + " characters");
        } else if (keyword == "channels") {
            // Patterns are laid out for the channel count in force when they are read.
            if (!song.patterns.empty()) fail(st.line, "channels must come before the first pattern");
            song.channels = toInt(st.line, rest, 1, 32, "channels");
        } else if (keyword == "speed") {
            song.speed = toInt(st.line, rest, 1, 31, "speed");
        } else if (keyword == "bpm") {
            // autopan and adsr turn milliseconds into ticks with the tempo in force when the
            // instrument is read, so a later bpm does not rescale them.
            song.bpm = toInt(st.line, rest, 32, 255, "bpm");
        } else if (keyword == "rows") {
            // Applies to patterns read after it; a pattern's own rows= overrides it.
            defaultRows = toInt(st.line, rest, 1, 256, "rows");
        } else if (keyword == "mix") {
            mixPercent = toInt(st.line, rest, 1, 100, "mix");
        } else if (keyword == "restart") {
            song.restart = toInt(st.line, rest, 0, 255, "restart");
        } else if (keyword == "slots") {
            size_t n = size_t(toInt(st.line, rest, 1, 128, "slots"));
            // Grows the list but does not shrink it: a smaller number than the slots already there
            // changes nothing.
            if (song.instruments.size() < n) song.instruments.resize(n);
        } else if (keyword == "inst") {
            instrument(st.line, rest);
        } else if (keyword == "alias") {
            size_t eq = rest.find('=');
            if (eq == std::string::npos) fail(st.line, "alias needs '='");
            // Stored as plain text and expanded when a word uses it, so an alias may mention
            // another that is defined later. A second definition replaces the first for the words
            // that follow.
            aliases[trim(rest.substr(0, eq))] = trim(rest.substr(eq + 1));
        } else if (keyword == "phrase") {
            phrase(st.line, rest);
        } else if (keyword == "chords") {
            chords(st.line, rest);
        } else if (keyword == "pattern") {
            pattern(st.line, rest);
        } else if (keyword == "order") {
            for (const std::string& w : words(rest)) {
                auto it = patternIndex.find(w);
                if (it == patternIndex.end()) fail(st.line, "unknown pattern " + w);
                // Names become indices at once, so a pattern must stand above the order that plays
                // it. Several order statements add up to one list.
                song.orders.push_back(it->second);
            }
            if (song.orders.size() > 256) fail(st.line, "more than 256 orders");
        } else {
            fail(st.line, "unknown statement " + keyword);
        }
    }

    // Every instrument a pattern plays is defined (slots without a sound play nothing).
    void checkInstruments() const {
        // Run after the last statement, so a pattern may play an instrument defined below it. The
        // slot count is tested before the slot itself is read; instrument 0 in a cell means none.
        for (const Pattern& p : song.patterns)
            for (const Cell& c : p.cells)
                if (c.instrument && (size_t(c.instrument) > song.instruments.size() ||
                                     song.instruments[c.instrument - 1].sample.empty()))
                    fail(p.line, "pattern " + p.name + " plays instrument " + std::to_string(c.instrument) +
                                     ", which is not defined");
    }

    // The whole song's level: every instrument volume and every set-volume cell scaled together.
    void applyMix() {
        // With mix 50 an instrument volume of 48 becomes 24, and a cell of 0x50 (volume 64)
        // becomes 0x10 + 32 = 0x30. Values of the volume column outside 0x10..0x50 are other
        // commands and stay as they are.
        auto scale = [&](int v) { return int(std::lround(v * mixPercent / 100.0)); };
        for (Instrument& in : song.instruments)
            in.volume = uint8_t(scale(in.volume));
        for (Pattern& p : song.patterns)
            for (Cell& c : p.cells)
                if (c.volume >= 0x10 && c.volume <= 0x50) c.volume = uint8_t(0x10 + scale(c.volume - 0x10));
    }

    void instrument(int line, const std::string& rest) {
        std::vector<std::string> w = words(rest);
        if (w.size() < 3) fail(line, "inst needs a number, a quoted name and a model");
        int slot = toInt(line, w[0], 1, 128, "instrument number");
        // The name is cut from the raw text because words() would break it at its blanks. What
        // follows the closing quote is the model and then its settings.
        size_t q1 = rest.find('"'), q2 = rest.find('"', q1 + 1);
        if (q1 == std::string::npos || q2 == std::string::npos) fail(line, "instrument name needs quotes");
        std::vector<std::string> tail = words(rest.substr(q2 + 1));
        if (tail.empty()) fail(line, "instrument needs a model");
        Params params;
        for (size_t i = 1; i < tail.size(); ++i) {
            // Split at the first '=', so a value may contain more of them. A key given twice keeps
            // its last value.
            size_t eq = tail[i].find('=');
            if (eq == std::string::npos || eq == 0) fail(line, "expected key=value: " + tail[i]);
            params.values[tail[i].substr(0, eq)] = tail[i].substr(eq + 1);
        }
        Instrument ins;
        ins.name = rest.substr(q1 + 1, q2 - q1 - 1);
        if (ins.name.size() > MaxInstrumentName)
            fail(line, "instrument name longer than " + std::to_string(MaxInstrumentName) + " characters");
        try {
            params.checkKeys();
            if (tail[0] == "copy")
                copyInstrument(line, params, ins);
            else
                makeInstrument(line, tail[0], slot, params, ins);
        } catch (const toolio::DiagnosticError&) {
            // Faults raised through fail already carry their line and pass on unchanged.
            throw;
        } catch (const std::runtime_error& e) {
            // The sound models know no lines: their faults are the instrument's.
            fail(line, e.what());
        }
        // Slots count from 1 in the notation and from 0 in the list. A gap is filled with
        // soundless instruments, and defining a slot again replaces it.
        if (song.instruments.size() < size_t(slot)) song.instruments.resize(size_t(slot));
        song.instruments[size_t(slot) - 1] = ins;
    }

    // Another instrument's sound with its own volume, panning and envelopes (echo voices).
    void copyInstrument(int line, const Params& params, Instrument& ins) {
        // The default "0" lies below the allowed range, so a copy without of= fails here.
        int of = toInt(line, params.str("of", "0"), 1, 128, "copy of");
        if (size_t(of) > song.instruments.size() || song.instruments[size_t(of) - 1].sample.empty())
            fail(line, "copy of an instrument not defined before");
        // The assignment below overwrites the whole instrument, so the new name is saved first and
        // put back. Settings not given again, such as tuning and loop, stay those of the source.
        std::string name = ins.name;
        ins = song.instruments[size_t(of) - 1];
        ins.name = name;
        if (params.has("vol")) ins.volume = uint8_t(params.num("vol", 64));
        if (params.has("pan")) ins.panning = uint8_t(params.num("pan", 128));
        if (params.has("adsr")) envelope(line, params.str("adsr", ""), ins);
        if (params.has("autopan")) autopan(line, params.str("autopan", ""), ins);
    }

    void makeInstrument(int line, const std::string& model, int slot, Params& params, Instrument& ins) {
        double shift = params.num("shift", 0);
        // Pitched sounds are made at the written note `at` (default c4): near where they are played,
        // so that playing them higher does not push their harmonics past the output rate.
        int at = 49;
        // at=a4 is note 58: with no shift the tone is made at 261.6255653 * 2^(9/12), about 440
        // Hz. An explicit toneHz bypasses this reckoning.
        if (params.has("at")) {
            at = parseNote(params.str("at", ""));
            if (at < 0) fail(line, "at must be a note");
        }
        if (!params.has("toneHz")) {
            const double hz = 261.6255653 * std::pow(2.0, (shift + at - 49) / 12);
            if (hz > 12000) fail(line, "tone too high for the sample rate");
            params.values["toneHz"] = std::to_string(hz);
        }
        // The model may report toneHz as 0 for an unpitched sound, which chooses the tuning
        // further down.
        SynthSample s = synthesize(model, params, uint32_t(slot));
        // What every sound of the song costs together is bounded as well as each one.
        synthCost += s.cost;
        sampleFrames += s.data.size();
        if (synthCost > MaxSongCost)
            fail(line, "the song's sounds are too costly to make together (above " +
                           std::to_string(static_cast<long long>(MaxSongCost)) + ")");
        if (sampleFrames > MaxSongFrames)
            fail(line,
                 "the song's samples are longer than " + std::to_string(MaxSongFrames) + " frames together");
        ins.bits = int(params.num("bits", 16));
        if (ins.bits != 8 && ins.bits != 16) fail(line, "bits must be 8 or 16");
        ins.sample = quantize(s.data, params.num("peak", 0.95), ins.bits);
        ins.loop = s.loop;
        if (s.loop) {
            ins.loopStart = uint32_t(s.loopStart);
            // The loop runs from its start to the end of the data: 1000 frames with a start at 600
            // loop over the last 400.
            ins.loopLength = uint32_t(s.data.size() - s.loopStart);
        }
        // Unpitched sounds play at their own rate on the written note `base` (default c4).
        double baseShift = 0;
        if (params.has("base")) {
            int base = parseNote(params.str("base", ""));
            if (base < 0) fail(line, "base must be a note");
            // base=c5 is note 61 and gives a shift of -12, so the sound reaches its own rate on c5
            // instead of c4.
            baseShift = 49 - base;
        }
        // For pitched sounds the real tone and the shift count, so `at` does not change the pitch
        // heard. Otherwise the sound is tuned as if its tone were c4, which makes c4 play it at
        // its own rate.
        tuneSample(s.rate, s.toneHz > 0 ? s.toneHz : 261.6255653, s.toneHz > 0 ? shift : baseShift,
                   &ins.relativeNote, &ins.finetune);
        ins.volume = uint8_t(params.num("vol", 64));
        ins.panning = uint8_t(params.num("pan", 128));
        if (params.has("adsr")) envelope(line, params.str("adsr", ""), ins);
        if (params.has("vib")) {
            std::vector<int> v = numbers(line, params.str("vib", ""), 4);
            if (v[0] > 3 || v[1] > 255 || v[2] > 15 || v[3] > 63)
                fail(line, "vib must be type 0..3, sweep 0..255, depth 0..15, rate 0..63");
            ins.vibratoType = uint8_t(v[0]), ins.vibratoSweep = uint8_t(v[1]);
            ins.vibratoDepth = uint8_t(v[2]), ins.vibratoRate = uint8_t(v[3]);
        }
        ins.fadeout = uint16_t(params.num("fadeout", 0));
        if (params.has("autopan")) autopan(line, params.str("autopan", ""), ins);
    }

    // Reads a comma-separated list of whole numbers. A count of 0 accepts any length except an
    // empty list, as seq= needs; an empty item between two commas is refused by toInt.
    std::vector<int> numbers(int line, const std::string& list, size_t count) {
        std::vector<int> out;
        std::stringstream in(list);
        std::string item;
        while (std::getline(in, item, ','))
            out.push_back(toInt(line, item, 0, 65535, "list value"));
        if (count ? out.size() != count : out.empty())
            fail(line, "expected " + std::to_string(count) + " values: " + list);
        return out;
    }

    // period ms, depth -> a panning envelope swinging from one side to the other and back, looped.
    void autopan(int line, const std::string& text, Instrument& ins) {
        std::vector<int> v = numbers(line, text, 2);
        if (v[1] > 32) fail(line, "autopan depth must be 0..32");
        // A tick lasts 2500 / bpm ms: 2000 ms at bpm 125 give 100 ticks and points at 0, 25, 75
        // and 100. The minimum of 4 keeps the quarter points apart, at 0, 1, 3 and 4.
        int period = std::max(4, int(std::lround(v[0] * song.bpm * 0.4 / 1000.0)));
        ins.panningEnvelope = {{0, uint16_t(32)},
                               {uint16_t(period / 4), uint16_t(32 - v[1])},
                               {uint16_t(3 * period / 4), uint16_t(32 + v[1])},
                               {uint16_t(period), uint16_t(32)}};
    }

    // attack ms, decay ms, sustain level, release ms -> a volume envelope with a sustain point.
    void envelope(int line, const std::string& text, Instrument& ins) {
        std::vector<int> v = numbers(line, text, 4);
        double ticksPerMs = song.bpm * 0.4 / 1000.0;
        // At least one tick per stage, so the envelope's points stay in strictly rising order even
        // for a length of 0 ms.
        auto ticks = [&](int ms) { return std::max(1, int(std::lround(ms * ticksPerMs))); };
        int sustain = std::min(64, v[2]);
        // At bpm 125, "40,100,32,200" gives 2, 5 and 10 ticks and so the points (0, 0), (2, 64),
        // (7, 32), (17, 0).
        int t1 = v[0] > 0 ? ticks(v[0]) : 1;
        int t2 = t1 + ticks(v[1]);
        int t3 = t2 + ticks(v[3]);
        // Without an attack the envelope begins at full level and holds it for one tick before the
        // decay.
        ins.volumeEnvelope = {{0, uint16_t(v[0] > 0 ? 0 : 64)},
                              {uint16_t(t1), 64},
                              {uint16_t(t2), uint16_t(sustain)},
                              {uint16_t(t3), 0}};
        // Counted from 0, this is the third point, where the decay has reached the sustain level.
        ins.sustainPoint = 2;
    }

    // One token, with aliases resolved; the phrase state carries the sticky instrument and length.
    Parsed token(int line, const std::string& text, PhraseState& state, bool chordMode, int depth = 0) {
        // Eight replacements in a row are allowed; the ninth is taken for a cycle, which would
        // otherwise recurse without end.
        if (depth > 8) fail(line, "alias refers to itself: " + text);
        size_t headEnd = 0;
        // These three signs are a head on their own, so modifiers or further signs may follow
        // directly. Other heads run on over letters, digits, '#', '_' and the '/' of a slash bass.
        if (!text.empty() && (text[0] == '.' || text[0] == '-' || text[0] == '^')) {
            headEnd = 1;
        } else {
            while (headEnd < text.size() &&
                   (std::isalnum(static_cast<unsigned char>(text[headEnd])) || text[headEnd] == '#' ||
                    text[headEnd] == '_' || text[headEnd] == '/'))
                ++headEnd;
        }
        std::string head = text.substr(0, headEnd);
        std::string mods = text.substr(headEnd);
        auto alias = aliases.find(head);
        // The modifiers are appended to the alias text: with kick = c3@2, "kick%40" is read as
        // "c3@2%40", and a modifier in the word wins over the same one in the alias. Aliases are
        // tried before notes and chords, so one may take over a note's name.
        if (alias != aliases.end()) return token(line, alias->second + mods, state, chordMode, depth + 1);

        Parsed p{};
        // A word of modifiers alone, such as "%40", is a rest that still sets a volume or effect.
        if (head == "." || head == "-" || head.empty()) {
            p.token.kind = Token::Empty;
        } else if (head == "^") {
            p.token.kind = Token::Off;
        } else if (chordMode) {
            chord(line, head, p.token);
        } else {
            int n = parseNote(head);
            if (n < 0) fail(line, "not a note or alias: " + head);
            p.token.kind = Token::Note;
            p.token.note = n;
        }
        size_t i = 0;
        while (i < mods.size()) {
            char c = mods[i++];
            auto number = [&]() {
                size_t j = i;
                while (j < mods.size() && std::isdigit(static_cast<unsigned char>(mods[j])))
                    ++j;
                if (j == i) fail(line, std::string("a number must follow '") + c + "' in " + text);
                // Digit by digit: a run too long for an int is an error of this line, not a crash.
                int v = 0;
                for (size_t k = i; k < j; ++k) {
                    // v is at most 99999 before this step, so the product stays far below the
                    // limit of an int.
                    v = v * 10 + (mods[k] - '0');
                    if (v > 99999) fail(line, std::string("number after '") + c + "' too large in " + text);
                }
                i = j;
                return v;
            };
            if (c == '@') {
                // Instrument and length go into the shared state and hold for the words that
                // follow; volume, effect and '&' belong to this word alone.
                state.instrument = number();
                if (state.instrument < 1 || state.instrument > 128)
                    fail(line, "instrument out of range in " + text);
            } else if (c == '%') {
                p.token.volume = number();
                if (p.token.volume > 64) fail(line, "volume above 64 in " + text);
            } else if (c == ':') {
                state.rows = number();
                if (state.rows < 1 || state.rows > MaxRows) fail(line, "length must be 1..256 in " + text);
            } else if (c == '&') {
                p.token.everyRow = true;
            } else if (c == '!') {
                // Exactly three characters are taken, so another modifier may follow directly.
                // "!A0F" gives effect 10 with parameter 15.
                if (i + 3 > mods.size()) fail(line, "effect needs three characters in " + text);
                int e = effectNumber(mods[i]), h1 = hexDigit(mods[i + 1]), h2 = hexDigit(mods[i + 2]);
                if (e < 0 || e > 35 || h1 < 0 || h2 < 0) fail(line, "bad effect in " + text);
                p.token.effect = e;
                p.token.param = h1 * 16 + h2;
                i += 3;
            } else {
                fail(line, std::string("unexpected '") + c + "' in " + text);
            }
        }
        p.rows = state.rows;
        return p;
    }

    void chord(int line, const std::string& head, Token& t) {
        if (head[0] < 'A' || head[0] > 'G') fail(line, "not a chord: " + head);
        // Bb is 11 - 1 = 10. Cb gives -1, which the wrap on storing turns into 11.
        int root = pitchClass(char(head[0] - 'A' + 'a'));
        size_t i = 1;
        if (i < head.size() && head[i] == '#')
            root++, i++;
        else if (i < head.size() && head[i] == 'b')
            root--, i++;
        std::string quality = head.substr(i);
        // The bass is cut off before the quality is compared, as the names must match in full:
        // "Am7/G" leaves "m7" with bass 7, and plain "A" leaves the empty name of the major chord.
        size_t slash = quality.find('/');
        if (slash != std::string::npos) {
            std::string b = quality.substr(slash + 1);
            quality.resize(slash);
            if (b.empty() || b[0] < 'A' || b[0] > 'G') fail(line, "bad slash bass in " + head);
            t.bass = pitchClass(char(b[0] - 'A' + 'a'));
            if (b.size() > 1 && b[1] == '#') t.bass++;
            if (b.size() > 1 && b[1] == 'b') t.bass--;
            t.bass = (t.bass + 12) % 12;
        }
        for (const ChordQuality& q : chordQualities()) {
            if (quality == q.name) {
                t.kind = Token::Chord;
                t.note = (root + 12) % 12;
                t.chord = q.intervals;
                return;
            }
        }
        fail(line, "unknown chord " + head);
    }

    void phrase(int line, const std::string& rest) {
        size_t colon = rest.find(':');
        if (colon == std::string::npos) fail(line, "phrase needs ':'");
        std::string name = trim(rest.substr(0, colon));
        PhraseState state;
        std::vector<Cell> cells;
        // Each word fills the current length, with its note in the first row: in "c4@1:4 . e4" the
        // rest lasts 4 rows as well, so e4 falls on row 8 of 12.
        for (const std::string& w : words(rest.substr(colon + 1))) {
            Parsed p = token(line, w, state, false);
            size_t at = cells.size();
            if (at + size_t(p.rows) > size_t(MaxRows))
                fail(line, "phrase " + name + " is longer than 256 rows");
            // New rows are empty cells, so a note is held over them until the next note or
            // key-off.
            cells.resize(at + size_t(p.rows));
            Cell& c = cells[at];
            if (p.token.kind == Token::Note) {
                // Rests and key-offs need no instrument, so a phrase may begin with them.
                if (state.instrument == 0) fail(line, "note before any @instrument in phrase " + name);
                c.note = uint8_t(p.token.note);
                c.instrument = uint8_t(state.instrument);
            } else if (p.token.kind == Token::Off) {
                c.note = 97;
            }
            // The volume column stores a set volume as 0x10..0x50, so %40 becomes 0x38.
            if (p.token.volume >= 0) c.volume = uint8_t(0x10 + p.token.volume);
            if (p.token.effect >= 0) {
                // With '&' the effect goes into each row the word covers, otherwise into its
                // first.
                for (size_t r = at; r < (p.token.everyRow ? cells.size() : at + 1); ++r) {
                    cells[r].effect = uint8_t(p.token.effect);
                    cells[r].param = uint8_t(p.token.param);
                }
            }
        }
        if (cells.empty()) fail(line, "empty phrase " + name);
        // Patterns take their cells when they are read, so defining a phrase again affects the
        // patterns below it and not those above.
        phrases[name] = cells;
    }

    void chords(int line, const std::string& rest) {
        size_t colon = rest.find(':');
        if (colon == std::string::npos) fail(line, "chords needs ':'");
        std::vector<std::string> head = words(rest.substr(0, colon));
        if (head.empty()) fail(line, "chords needs a name");
        ChordPhrase cp;
        for (size_t i = 1; i < head.size(); ++i) {
            if (head[i].rfind("center=", 0) == 0) {
                cp.center = parseNote(head[i].substr(7));
                if (cp.center < 0) fail(line, "bad center note " + head[i]);
            } else if (head[i].rfind("step=", 0) == 0) {
                cp.step = toInt(line, head[i].substr(5), 1, 256, "step");
            } else if (head[i].rfind("seq=", 0) == 0) {
                cp.sequence = numbers(line, head[i].substr(4), 0);
                for (int v : cp.sequence)
                    if (v < 1 || v > 16) fail(line, "seq voices must be 1..16");
            } else {
                fail(line, "unknown chords option " + head[i]);
            }
        }
        PhraseState state;
        for (const std::string& w : words(rest.substr(colon + 1))) {
            Parsed p = token(line, w, state, true);
            ChordEvent ev{cp.rows, p.rows, p.token, state.instrument, p.token.note, {}};
            if (p.token.kind == Token::Chord) {
                if (state.instrument == 0) fail(line, "chord before any @instrument in " + head[0]);
                // Around c4 (49), a C chord finds c4 at 49 and e4 at 53, but g3 at 44, which is
                // nearer than g4 at 56. Sorted, voice 1 is 44, voice 2 is 49 and voice 3 is 53.
                for (int iv : p.token.chord)
                    ev.voiced.push_back(nearest((p.token.note + iv) % 12, cp.center));
                std::sort(ev.voiced.begin(), ev.voiced.end());
            }
            // Checked before the rows are added, so the phrase cannot pass the length a pattern
            // can hold.
            if (cp.rows + p.rows > MaxRows) fail(line, "chords " + head[0] + " are longer than 256 rows");
            cp.events.push_back(ev);
            cp.rows += p.rows;
        }
        if (cp.rows == 0) fail(line, "empty chords " + head[0]);
        chordPhrases[head[0]] = cp;
    }

    // The note of pitch class pc closest to center (ties go down).
    static int nearest(int pc, int center) {
        int best = -1;
        // Going upwards with a strict comparison makes the lower note win a tie: for f# around 49,
        // note 43 is kept and 55 is not. pc must be 0..11, or the result is -1.
        for (int n = 1; n <= 96; ++n)
            if ((n - 1) % 12 == pc && (best < 0 || std::abs(n - center) < std::abs(best - center))) best = n;
        return best;
    }

    // Voice v of a chord: its notes from the bottom, then the same an octave up, and so on.
    static int voicedNote(int line, const ChordEvent& ev, int v) {
        const int n = int(ev.voiced.size());
        // Voices count from 1. With 44, 49 and 53, voice 4 is 44 + 12 = 56 and voice 5 is 61.
        const int note = ev.voiced[size_t((v - 1) % n)] + 12 * ((v - 1) / n);
        if (note > 96) fail(line, "chord voice " + std::to_string(v) + " goes above b7");
        return note;
    }

    // Cells of one chord voice: "1".."n", "root" or "arp".
    std::vector<Cell> voice(int line, const ChordPhrase& cp, const std::string& which) {
        // One cell per row of the whole phrase; an event writes inside its own rows, so events
        // cannot overwrite each other.
        std::vector<Cell> cells(size_t(cp.rows));
        for (const ChordEvent& ev : cp.events) {
            Cell& c = cells[size_t(ev.row)];
            if (ev.token.kind == Token::Off) c.note = 97;
            if (ev.token.kind == Token::Chord && which == "seq") {
                if (cp.sequence.empty()) fail(line, "chords without seq= have no .seq voice");
                // i restarts at 0, so each chord begins with the first voice of the sequence, and
                // the loop ends with the chord. With step=4, a chord of 16 rows gets four notes.
                for (int r = 0, i = 0; r < ev.rows; r += cp.step, ++i) {
                    int v = cp.sequence[size_t(i) % cp.sequence.size()];
                    Cell& b = cells[size_t(ev.row + r)];
                    b.note = uint8_t(voicedNote(line, ev, v));
                    b.instrument = uint8_t(ev.instrument);
                    if (ev.token.volume >= 0) b.volume = uint8_t(0x10 + ev.token.volume);
                }
                continue;
            }
            if (ev.token.kind == Token::Chord) {
                int note;
                if (which == "root") {
                    // A slash bass replaces the root in this voice, so C/G puts a g here.
                    note = nearest(ev.token.bass >= 0 ? ev.token.bass : ev.root, cp.center);
                } else if (which == "arp") {
                    note = nearest(ev.root, cp.center); // the arpeggio climbs from the root
                } else {
                    // A name that is neither seq, root nor arp must be a number; it is read again
                    // for each chord.
                    note = voicedNote(line, ev, toInt(line, which, 1, 16, "chord voice"));
                }
                c.note = uint8_t(note);
                c.instrument = uint8_t(ev.instrument);
                if (which == "arp" && ev.token.chord.size() >= 3) {
                    // The parameter holds the two steps above the root, one per hex digit: 0x47
                    // for a major chord and 0x37 for a minor one. Two-note chords have no third
                    // interval and keep the plain note.
                    int x = (ev.token.chord[1] + 12) % 12, y = (ev.token.chord[2] + 12) % 12;
                    for (int r = 0; r < ev.rows; ++r) {
                        cells[size_t(ev.row + r)].effect = 0;
                        cells[size_t(ev.row + r)].param = uint8_t(x * 16 + y);
                    }
                }
            }
            if (ev.token.volume >= 0) c.volume = uint8_t(0x10 + ev.token.volume);
            // Written after the arpeggio, so an effect given with the chord replaces it in the
            // rows it covers.
            if (ev.token.effect >= 0) {
                for (int r = 0; r < (ev.token.everyRow ? ev.rows : 1); ++r) {
                    cells[size_t(ev.row + r)].effect = uint8_t(ev.token.effect);
                    cells[size_t(ev.row + r)].param = uint8_t(ev.token.param);
                }
            }
        }
        return cells;
    }

    // One pattern item with its modifiers; voiceOverride replaces a ".*" voice.
    std::vector<Cell> item(int line, const std::string& text, int voiceOverride) {
        std::vector<std::string> w = words(text);
        if (w.empty()) fail(line, "empty pattern item");
        std::string name = w[0], which;
        // With a dot the name is sought among the chords, without one among the phrases, so both
        // kinds may share a name.
        size_t dot = name.find('.');
        if (dot != std::string::npos) {
            which = name.substr(dot + 1);
            name.resize(dot);
        }
        if (which == "*") {
            // Turns the star into the position within the channel range: "2-4: pad.*" plays voices
            // 1, 2 and 3 on channels 2, 3 and 4.
            if (voiceOverride < 1) fail(line, ".* needs a channel range");
            which = std::to_string(voiceOverride);
        }
        std::vector<Cell> cells;
        if (!which.empty()) {
            auto it = chordPhrases.find(name);
            if (it == chordPhrases.end()) fail(line, "unknown chords " + name);
            cells = voice(line, it->second, which);
        } else {
            auto it = phrases.find(name);
            if (it == phrases.end()) fail(line, "unknown phrase " + name);
            cells = it->second;
        }
        // The modifiers are collected first and then applied in a fixed order, whatever order they
        // were written in: instrument, transposition, volume, delay, repeat. Of two of the same
        // kind the last counts.
        int transpose = 0, delay = 0, percent = 100, repeat = 1, instrument = 0;
        for (size_t i = 1; i < w.size(); ++i) {
            const std::string& m = w[i];
            if (m.size() < 2) fail(line, "bad item modifier " + m);
            std::string v = m.substr(1);
            if (m[0] == '+')
                transpose = toInt(line, v, 0, 96, "transpose");
            else if (m[0] == '-')
                transpose = -toInt(line, v, 0, 96, "transpose");
            else if (m[0] == '>')
                delay = toInt(line, v, 0, 255, "delay");
            else if (m[0] == '*')
                percent = toInt(line, v, 0, 400, "volume percent");
            else if (m[0] == 'x')
                repeat = toInt(line, v, 1, 64, "repeat");
            else if (m[0] == '@')
                instrument = toInt(line, v, 1, 128, "instrument");
            else
                fail(line, "bad item modifier " + m);
        }
        // Works on a copy, so the stored phrase is unchanged for later patterns.
        for (Cell& c : cells) {
            if (instrument && c.instrument) c.instrument = uint8_t(instrument);
            // Key-off (97) and empty cells (0) are left out, as transposing would turn them into
            // notes or other values.
            if (c.note >= 1 && c.note <= 96) {
                int n = c.note + transpose;
                if (n < 1 || n > 96) fail(line, "transposed note out of range in " + text);
                c.note = uint8_t(n);
            }
            if (percent != 100 && (c.volume >= 0x10 && c.volume <= 0x50)) {
                // A volume of 40 at *50 becomes 20, rounded down; percentages above 100 stop at
                // 64.
                c.volume = uint8_t(0x10 + std::min(64, (c.volume - 0x10) * percent / 100));
            } else if (percent != 100 && c.note >= 1 && c.note <= 96) {
                // A note without its own volume would sound at its instrument's, so that is scaled
                // and written out: 48 at *50 gives 24, or 0x28. The instrument change above has to
                // come first. The volume is looked up now, so an instrument whose slot does not
                // exist yet counts as 64.
                int base = 64;
                if (c.instrument >= 1 && size_t(c.instrument) <= song.instruments.size())
                    base = song.instruments[c.instrument - 1].volume;
                c.volume = uint8_t(0x10 + std::min(64, base * percent / 100));
            }
        }
        if (delay > 0) {
            // Echo voices start late: empty rows in front, the tail that would pass the end is dropped.
            size_t d = std::min(size_t(delay), cells.size());
            cells.insert(cells.begin(), d, Cell{});
            cells.resize(cells.size() - d);
        }
        // The delay was applied before, so each repetition starts with its empty rows.
        if (cells.size() * size_t(repeat) > size_t(MaxRows))
            fail(line, "pattern item longer than 256 rows: " + text.substr(0, 40));
        std::vector<Cell> out;
        for (int r = 0; r < repeat; ++r)
            out.insert(out.end(), cells.begin(), cells.end());
        return out;
    }

    void pattern(int line, const std::string& rest) {
        size_t colon = rest.find(':');
        if (colon == std::string::npos) fail(line, "pattern needs ':'");
        std::vector<std::string> head = words(rest.substr(0, colon));
        if (head.empty()) fail(line, "pattern needs a name");
        Pattern pat;
        pat.name = head[0];
        pat.line = line;
        pat.rows = defaultRows;
        for (size_t i = 1; i < head.size(); ++i) {
            if (head[i].rfind("rows=", 0) != 0) fail(line, "unknown pattern option " + head[i]);
            pat.rows = toInt(line, head[i].substr(5), 1, 256, "rows");
        }
        if (patternIndex.count(pat.name)) fail(line, "pattern " + pat.name + " defined twice");
        // Cells lie row by row, with song.channels cells per row. Channels that no line mentions
        // stay empty.
        pat.cells.assign(size_t(pat.rows * song.channels), Cell{});
        // The text after the colon still has its newlines, so each source line is one entry of the
        // form "channels: items".
        std::istringstream lines(rest.substr(colon + 1));
        std::string entry;
        while (std::getline(lines, entry)) {
            entry = trim(entry);
            if (entry.empty()) continue;
            size_t c = entry.find(':');
            if (c == std::string::npos) fail(line, "pattern line needs 'channel:' in " + entry);
            std::string range = trim(entry.substr(0, c));
            size_t dash = range.find('-');
            int first = toInt(line, range.substr(0, dash), 1, song.channels, "channel");
            int last = dash == std::string::npos
                           ? first
                           : toInt(line, range.substr(dash + 1), first, song.channels, "channel");
            // The items are built anew for each channel because a ".*" voice differs between them.
            for (int ch = first; ch <= last; ++ch) {
                std::vector<Cell> cells;
                std::stringstream items(entry.substr(c + 1));
                std::string one;
                // Items separated by commas follow one another in time on the same channel.
                while (std::getline(items, one, ',')) {
                    std::vector<Cell> part = item(line, one, ch - first + 1);
                    cells.insert(cells.end(), part.begin(), part.end());
                    if (cells.size() > size_t(pat.rows))
                        fail(line, "channel " + std::to_string(ch) + " of pattern " + pat.name +
                                       " is longer than the pattern");
                }
                // Nothing after the channel's colon gives no cells, and the modulo below would
                // then divide by zero.
                if (cells.empty())
                    fail(line, "channel " + std::to_string(ch) + " of pattern " + pat.name + " has no rows");
                if (cells.size() > size_t(pat.rows))
                    fail(line, "channel " + std::to_string(ch) + " of pattern " + pat.name +
                                   " is longer than the pattern");
                // A shorter channel repeats until the pattern is full: 16 rows play four times in
                // 64, and 24 rows play twice and then their first 16. A later line for the same
                // channel replaces this one.
                for (int r = 0; r < pat.rows; ++r)
                    pat.cells[size_t(r * song.channels + ch - 1)] = cells[size_t(r) % cells.size()];
            }
        }
        // Entered before the pattern is appended, so the current size is the index it will get.
        patternIndex[pat.name] = int(song.patterns.size());
        song.patterns.push_back(pat);
        if (song.patterns.size() > 256) fail(line, "more than 256 patterns");
    }
};

} // namespace

void tuneSample(double rate, double toneHz, double shift, int8_t* relativeNote, int8_t* finetune) {
    // Semitones to move the sample so that c4 sounds at c4 plus shift. A 440 Hz tone recorded at
    // 8363 Hz gives a ratio of 1 and so -9, as c4 lies nine semitones below a4.
    double semis = 12 * std::log2(440.0 * rate / (toneHz * 8363.0)) - 9 + shift;
    double whole = std::round(semis);
    // The fine part is in 1/128 semitone: 3.25 semitones become relative note 3 and finetune 32.
    // After rounding, at most half a semitone is left, which is 64 steps either way.
    long ft = std::lround((semis - whole) * 128);
    if (ft > 127) ft = 127;
    *relativeNote = int8_t(std::clamp(whole, -96.0, 95.0));
    *finetune = int8_t(ft);
}

Song compileSong(const std::string& source) {
    // A fresh Compiler per source, so no names or cost totals carry over from one song to the
    // next.
    Compiler c;
    return c.compile(source);
}

} // namespace songc
