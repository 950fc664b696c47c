// Reads tune sources: statements, instruments, filter programs, patterns and songs.
#include "sidc.h"

#include <cctype>
#include <cstdlib>
#include <sstream>

namespace sidc {

namespace {

// Turns the source text into a SongFile, statement by statement. parseSource has the text split
// into token lists, then hands each list to the parser its first word names; that parser checks
// the values and appends one finished entry to the SongFile. Entries refer to each other by index,
// looked up when the reference is read, so a filter, instrument or pattern must be defined before
// the statement that uses it. A fault is thrown as Fail and ends the parse; parseSource catches it
// and makes it the caller's Diagnostic.
struct Statement {
    int line = 0;
    std::vector<std::string> tokens;
};

struct Fail {
    int line;
    std::string what;
};

[[noreturn]] void fail(int line, const std::string& what) { throw Fail{line, what}; }

// Splits into statements; quoted strings stay one token (quotes kept). A comment starts where a
// token would start with '#' or ';', so C#4 is a note.
std::vector<Statement> statements(const std::string& text) {
    std::vector<Statement> out;
    std::istringstream in(text);
    std::string raw;
    int line = 0;
    while (std::getline(in, raw)) {
        ++line;
        std::vector<std::string> tokens;
        size_t i = 0;
        while (i < raw.size()) {
            char c = raw[i];
            if (c == '#' || c == ';') break;
            if (std::isspace(static_cast<unsigned char>(c))) {
                ++i;
                continue;
            }
            size_t start = i;
            if (c == '"') {
                size_t end = raw.find('"', i + 1);
                if (end == std::string::npos) fail(line, "unterminated text");
                i = end + 1;
            } else {
                while (i < raw.size() && !std::isspace(static_cast<unsigned char>(raw[i])))
                    ++i;
            }
            tokens.push_back(raw.substr(start, i - start));
        }
        // Blank and comment-only lines drop out before the continuation test, so an indented
        // comment neither joins a statement nor fails at the top of the source. With a token
        // present, raw[0] exists.
        if (tokens.empty()) continue;
        const bool continues = std::isspace(static_cast<unsigned char>(raw[0]));
        if (continues) {
            if (out.empty()) fail(line, "continuation line without a statement");
            // The added tokens take the line number of the statement's first line, so later faults
            // in a continuation are reported there.
            out.back().tokens.insert(out.back().tokens.end(), tokens.begin(), tokens.end());
        } else {
            out.push_back({line, tokens});
        }
    }
    return out;
}

long parseNumber(const std::string& s, int base, long lo, long hi, int line, const std::string& what) {
    if (s.empty()) fail(line, what + ": no value");
    char* end = nullptr;
    long v = std::strtol(s.c_str(), &end, base);
    if (*end != 0) fail(line, what + ": not a number: " + s);
    if (v < lo || v > hi) fail(line, what + " out of range: " + s);
    return v;
}

// Strips the quotes that statements() leaves on. The length test keeps a lone quote from counting
// as both ends; a pair with nothing between gives an empty text.
std::string unquote(const std::string& s, int line) {
    if (s.size() < 2 || s.front() != '"' || s.back() != '"') fail(line, "expected a quoted text");
    return s.substr(1, s.size() - 2);
}

// "C-4", "C#4", "Db4" -> note number, or -1 when s is no note.
int noteNumber(const std::string& s) {
    if (s.size() != 3) return -1;
    static const int names[7] = {9, 11, 0, 2, 4, 5, 7}; // A..G
    char letter = static_cast<char>(std::toupper(static_cast<unsigned char>(s[0])));
    if (letter < 'A' || letter > 'G') return -1;
    int pc = names[letter - 'A'];
    if (s[1] == '#')
        ++pc;
    else if (s[1] == 'b')
        --pc;
    else if (s[1] != '-')
        return -1;
    if (s[2] < '0' || s[2] > '7') return -1;
    // Db4 gives 4 * 12 + 2 - 1 = 49, the same as C#4. An accidental can cross the octave: B#3 is
    // 48, as is C-4, while Cb0 (-1) and B#7 (96) fall outside the range and count as no note.
    int n = (s[2] - '0') * 12 + pc;
    return (n < 0 || n >= NoteCount) ? -1 : n;
}

bool keyValue(const std::string& token, std::string& key, std::string& value) {
    size_t eq = token.find('=');
    if (eq == std::string::npos) return false;
    key = token.substr(0, eq);
    value = token.substr(eq + 1);
    return true;
}

// Index of the first entry with that name, or -1. The parsers use it both to refuse a second
// definition and to resolve references; as duplicates are refused, the first match is the only
// one.
template <class T> int findNamed(const std::vector<T>& items, const std::string& name) {
    for (size_t i = 0; i < items.size(); ++i)
        if (items[i].name == name) return static_cast<int>(i);
    return -1;
}

void parseFilter(const Statement& st, SongFile& file) {
    if (st.tokens.size() < 2) fail(st.line, "filter needs a name");
    FilterProgram f;
    f.name = st.tokens[1];
    if (findNamed(file.filters, f.name) >= 0) fail(st.line, "filter " + f.name + " defined twice");
    for (size_t i = 2; i < st.tokens.size(); ++i) {
        std::string key, value;
        const std::string& t = st.tokens[i];
        if (t == "bounce") {
            f.bounce = true;
        } else if (!keyValue(t, key, value)) {
            fail(st.line, "unknown filter setting: " + t);
        } else if (key == "cut") {
            f.cut = static_cast<uint8_t>(parseNumber(value, 16, 0, 0xff, st.line, "cut"));
        } else if (key == "speed") {
            // Decimal, though the bounds are written in hex: -3840 to 3840, which is at most 15
            // cutoff steps a frame.
            f.speed = static_cast<int>(parseNumber(value, 10, -0xf00, 0xf00, st.line, "speed"));
        } else if (key == "min") {
            f.min = static_cast<uint8_t>(parseNumber(value, 16, 0x10, 0xf0, st.line, "min"));
        } else if (key == "max") {
            f.max = static_cast<uint8_t>(parseNumber(value, 16, 0x10, 0xf0, st.line, "max"));
        } else if (key == "res") {
            f.res = static_cast<uint8_t>(parseNumber(value, 16, 0, 0xf, st.line, "res"));
        } else if (key == "mode") {
            // The default mode is dropped first, so only the listed parts count: lp+hp gives 0x10
            // | 0x40 = 0x50.
            f.mode = 0;
            std::istringstream parts(value);
            std::string part;
            while (std::getline(parts, part, '+')) {
                if (part == "lp")
                    f.mode |= 0x10;
                else if (part == "bp")
                    f.mode |= 0x20;
                else if (part == "hp")
                    f.mode |= 0x40;
                else
                    fail(st.line, "unknown filter mode: " + part);
            }
        } else {
            fail(st.line, "unknown filter setting: " + key);
        }
    }
    // Checked after all settings because they depend on each other and on the defaults: min=90
    // alone fails, since cut is still 80.
    if (f.min > f.max) fail(st.line, "filter min above max");
    if (f.cut < f.min || f.cut > f.max) fail(st.line, "filter cut outside min..max");
    file.filters.push_back(f);
}

// Takes the *N off first, then splits wave byte and note at the colon. 41:C-5*3 appends three rows
// with wave 0x41 and fixed note 60.
void parseWaveRow(const std::string& t, Instrument& ins, int line) {
    std::string body = t;
    int repeat = 1;
    size_t star = body.find('*');
    if (star != std::string::npos) {
        repeat = static_cast<int>(parseNumber(body.substr(star + 1), 10, 1, 64, line, "repeat"));
        body = body.substr(0, star);
    }
    WaveRow row;
    size_t colon = body.find(':');
    row.wave = static_cast<uint8_t>(parseNumber(body.substr(0, colon), 16, 0, 0xfe, line, "wave byte"));
    if (colon != std::string::npos) {
        std::string n = body.substr(colon + 1);
        // Tried as a note name first; an offset such as +12 or -12 has no letter in front, so it
        // falls through to the number.
        int fixed = noteNumber(n);
        if (fixed >= 0) {
            row.fixed = true;
            row.note = fixed;
        } else {
            row.note = static_cast<int>(parseNumber(n, 10, -64, 63, line, "wave note offset"));
        }
    }
    for (int i = 0; i < repeat; ++i)
        ins.wave.push_back(row);
}

// Builds an Instrument from the defaults, or from a copy of the base named by `like`, then
// overwrites what the tokens set. The copy takes everything, filter and wave included, and keeps
// no link to the base.
void parseInstrument(const Statement& st, SongFile& file) {
    if (st.tokens.size() < 2) fail(st.line, "instrument needs a name");
    Instrument ins;
    size_t i = 2;
    if (st.tokens.size() > 3 && st.tokens[2] == "like") {
        int base = findNamed(file.instruments, st.tokens[3]);
        if (base < 0) fail(st.line, "unknown instrument " + st.tokens[3]);
        ins = file.instruments[static_cast<size_t>(base)];
        i = 4;
    }
    ins.name = st.tokens[1];
    ins.line = st.line;
    if (findNamed(file.instruments, ins.name) >= 0)
        fail(st.line, "instrument " + ins.name + " defined twice");
    for (; i < st.tokens.size(); ++i) {
        const std::string& t = st.tokens[i];
        std::string key, value;
        if (t == "hr") {
            ins.hardRestart = true;
        } else if (t == "route") {
            ins.route = true;
            // Drops a program taken over from the base; between route and filter= the later one
            // wins.
            ins.filter = 0;
        } else if (t == "wave") {
            // The rows replace those of the base instead of adding to them. The inner loop takes
            // every remaining token, so wave has to be the last setting of an instrument.
            ins.wave.clear();
            ins.waveLoop = -1;
            for (++i; i < st.tokens.size(); ++i) {
                if (st.tokens[i] == "|") {
                    if (ins.waveLoop >= 0) fail(st.line, "two loop marks in a wave");
                    // The mark stores the number of rows read so far, repeats expanded: 41*2 | 40
                    // loops to row 2.
                    ins.waveLoop = static_cast<int>(ins.wave.size());
                } else {
                    parseWaveRow(st.tokens[i], ins, st.line);
                }
            }
            if (ins.wave.empty()) fail(st.line, "empty wave");
            // A mark after the last row has no row to go on at, so the wave holds its last row as
            // if unmarked.
            if (ins.waveLoop >= static_cast<int>(ins.wave.size())) ins.waveLoop = -1;
        } else if (!keyValue(t, key, value)) {
            fail(st.line, "unknown instrument setting: " + t);
        } else if (key == "ad") {
            ins.ad = static_cast<uint8_t>(parseNumber(value, 16, 0, 0xff, st.line, "ad"));
        } else if (key == "sr") {
            ins.sr = static_cast<uint8_t>(parseNumber(value, 16, 0, 0xff, st.line, "sr"));
        } else if (key == "pulse") {
            ins.pulse = static_cast<uint16_t>(parseNumber(value, 16, 0, 0xfff, st.line, "pulse"));
        } else if (key == "pmin") {
            ins.pulseMin = static_cast<uint16_t>(parseNumber(value, 16, 0, 0xfff, st.line, "pmin"));
        } else if (key == "pmax") {
            ins.pulseMax = static_cast<uint16_t>(parseNumber(value, 16, 0, 0xfff, st.line, "pmax"));
        } else if (key == "pspeed") {
            ins.pulseSpeed = static_cast<int>(parseNumber(value, 10, -127, 127, st.line, "pspeed"));
        } else if (key == "vib") {
            int v[3];
            std::istringstream parts(value);
            std::string part;
            for (int k = 0; k < 3; ++k) {
                if (!std::getline(parts, part, ',')) fail(st.line, "vib needs delay,depth,speed");
                v[k] = static_cast<int>(parseNumber(part, 10, 0, k == 1 ? 7 : 127, st.line, "vib"));
            }
            ins.vibDelay = v[0];
            ins.vibDepth = v[1];
            ins.vibSpeed = v[2];
        } else if (key == "filter") {
            int f = findNamed(file.filters, value);
            if (f < 0) fail(st.line, "unknown filter " + value);
            ins.filter = f + 1;
            ins.route = true;
        } else {
            fail(st.line, "unknown instrument setting: " + key);
        }
    }
    // Tested on the finished instrument, so one made with `like` can go without a wave of its own.
    if (ins.wave.empty()) fail(st.line, "instrument " + ins.name + " has no wave");
    if (ins.pulseSpeed != 0 && ins.pulseMin >= ins.pulseMax) fail(st.line, "pmin must be below pmax");
    file.instruments.push_back(ins);
}

// Splits "X:N" into X and the row count N (0 when absent).
std::string withRows(const std::string& t, int& rows, int line) {
    size_t colon = t.find(':');
    if (colon == std::string::npos) {
        rows = 0;
        return t;
    }
    rows = static_cast<int>(parseNumber(t.substr(colon + 1), 10, 1, 256, line, "length"));
    return t.substr(0, colon);
}

// The steps among tokens: an @instrument or a ^glide only changes the step after it.
bool isStep(const std::string& token) { return token[0] != '@' && token[0] != '^'; }

size_t stepCount(const std::vector<std::string>& tokens) {
    size_t n = 0;
    for (const std::string& t : tokens)
        n += isStep(t);
    return n;
}

// Words other than steps ride along with them; this bound keeps a group of only those from
// multiplying without limit.
constexpr size_t MaxPatternWords = 4 * MaxPatternSteps;

// Expands [ ... ]*N groups (nested at most MaxGroupDepth deep) in a pattern's steps; the steps
// they make are counted before they are made, so a pattern never grows past MaxPatternSteps.
std::vector<std::string> expandGroups(const std::vector<std::string>& tokens, size_t& i, int line,
                                      int depth) {
    std::vector<std::string> out;
    size_t steps = 0;
    auto tooMany = [&] {
        fail(line, "the pattern expands to more than " + std::to_string(MaxPatternSteps) + " steps");
    };
    while (i < tokens.size()) {
        const std::string& t = tokens[i++];
        if (t == "[") {
            if (depth >= MaxGroupDepth)
                fail(line, "groups nested more than " + std::to_string(MaxGroupDepth) + " deep");
            // i is shared with the nested call, which returns with it just past the closing token;
            // that is why tokens[i - 1] is the ] or ]*N. A group that never closes fails inside
            // the call and does not get here.
            std::vector<std::string> body = expandGroups(tokens, i, line, depth + 1);
            const std::string& close = tokens[i - 1];
            int repeat = 1;
            if (close.size() > 2 && close[1] == '*')
                repeat = static_cast<int>(parseNumber(close.substr(2), 10, 1, 64, line, "repeat"));
            else if (close != "]")
                fail(line, "a group ends with ] or ]*N");
            const size_t bodySteps = stepCount(body), times = static_cast<size_t>(repeat);
            // Checked on the product before anything is copied: 100 steps so far and a group of 80
            // steps repeated 50 times make 4100, over the 4096 allowed.
            if (steps + bodySteps * times > MaxPatternSteps) tooMany();
            if (out.size() + body.size() * times > MaxPatternWords)
                fail(line, "the pattern expands to more than " + std::to_string(MaxPatternWords) + " words");
            for (size_t k = 0; k < times; ++k)
                out.insert(out.end(), body.begin(), body.end());
            steps += bodySteps * times;
        } else if (t[0] == ']') {
            if (depth == 0) fail(line, "] without [");
            return out;
        } else {
            if (isStep(t) && ++steps > MaxPatternSteps) tooMany();
            if (out.size() + 1 > MaxPatternWords)
                fail(line, "the pattern expands to more than " + std::to_string(MaxPatternWords) + " words");
            out.push_back(t);
        }
    }
    // Inside a group, running out of tokens means its ] never came; at depth 0 it is the normal
    // end.
    if (depth > 0) fail(line, "[ without ]");
    return out;
}

// Flattens the groups first, then walks the tokens while carrying three values: the row length,
// which stays until changed, and a pending instrument and glide, which the next note uses up.
void parsePattern(const Statement& st, SongFile& file) {
    if (st.tokens.size() < 2) fail(st.line, "pattern needs a name");
    Pattern p;
    p.name = st.tokens[1];
    p.line = st.line;
    if (findNamed(file.patterns, p.name) >= 0) fail(st.line, "pattern " + p.name + " defined twice");
    int rows = 1, instrument = -1, glide = 0;
    size_t from = 2;
    const std::vector<std::string> tokens = expandGroups(st.tokens, from, st.line, 0);
    for (const std::string& t : tokens) {
        if (t[0] == '@') {
            instrument = findNamed(file.instruments, t.substr(1));
            if (instrument < 0) fail(st.line, "unknown instrument " + t.substr(1));
            continue;
        }
        if (t[0] == '^') {
            glide = static_cast<int>(parseNumber(t.substr(1), 10, 1, 255, st.line, "glide"));
            continue;
        }
        int n = 0;
        std::string head = withRows(t, n, st.line);
        if (n) rows = n;
        Step s;
        s.rows = rows;
        s.line = st.line;
        if (head == "r") {
            s.kind = Step::Rest;
        } else if (head == "~") {
            s.kind = Step::Tie;
        } else {
            s.note = noteNumber(head);
            if (s.note < 0) fail(st.line, "not a note or step: " + t);
            s.kind = Step::Note;
            s.instrument = instrument;
            s.glide = glide;
            // Back to -1, unchanged, so only the first note after an @ word carries the
            // instrument. Rests and ties do not get here and leave it pending.
            instrument = -1;
            glide = 0;
        }
        if (s.kind != Step::Note && glide) fail(st.line, "a glide must lead into a note");
        p.steps.push_back(s);
    }
    if (p.steps.empty()) fail(st.line, "pattern " + p.name + " is empty");
    file.patterns.push_back(p);
}

// Reads settings until the first v1, v2 or v3, then fills the order list of the current voice.
// Each item is stored as a pattern index plus the transpose in force, so patterns must be defined
// before the song.
void parseSong(const Statement& st, SongFile& file) {
    if (st.tokens.size() < 2) fail(st.line, "song needs a name");
    Song song;
    song.name = unquote(st.tokens[1], st.line);
    song.line = st.line;
    int voice = -1, transpose = 0;
    // Loop index 0 is both the default and a mark before the first item, so a second mark can only
    // be told with a flag.
    bool loopSet[3] = {false, false, false};
    for (size_t i = 2; i < st.tokens.size(); ++i) {
        const std::string& t = st.tokens[i];
        std::string key, value;
        if (t == "v1" || t == "v2" || t == "v3") {
            voice = t[1] - '1';
            transpose = 0;
            if (!song.voices[voice].items.empty()) fail(st.line, t + " given twice");
        } else if (voice < 0 && keyValue(t, key, value)) {
            if (key != "speed") fail(st.line, "unknown song setting: " + key);
            song.speeds.clear();
            std::istringstream parts(value);
            std::string part;
            while (std::getline(parts, part, ','))
                song.speeds.push_back(static_cast<int>(parseNumber(part, 10, 1, 32, st.line, "speed")));
            if (song.speeds.empty()) fail(st.line, "speed needs a value");
        } else if (voice < 0) {
            fail(st.line, "expected v1, v2 or v3 before " + t);
        } else if (t == "|") {
            if (loopSet[voice]) fail(st.line, "two loop marks in one voice");
            loopSet[voice] = true;
            song.voices[voice].loop = song.voices[voice].items.size();
        } else if (t[0] == 't' && t.size() > 1 && (t[1] == '+' || t[1] == '-' || t[1] == '0')) {
            // The test above runs before the pattern lookup, so a pattern whose name starts with
            // t+, t- or t0 cannot be used in a song.
            transpose = static_cast<int>(parseNumber(t.substr(1), 10, -32, 31, st.line, "transpose"));
        } else {
            std::string name = t;
            int repeat = 1;
            size_t star = t.find('*');
            if (star != std::string::npos) {
                name = t.substr(0, star);
                repeat = static_cast<int>(parseNumber(t.substr(star + 1), 10, 1, 64, st.line, "repeat"));
            }
            int p = findNamed(file.patterns, name);
            if (p < 0) fail(st.line, "unknown pattern " + name);
            // Each repeat becomes an item of its own, and the loop mark counts those: A*2 | B
            // loops to item 2.
            for (int k = 0; k < repeat; ++k)
                song.voices[voice].items.push_back({p, transpose});
        }
    }
    for (int v = 0; v < 3; ++v) {
        if (song.voices[v].items.empty())
            fail(st.line, "song \"" + song.name + "\" has no v" + std::to_string(v + 1));
        if (song.voices[v].loop >= song.voices[v].items.size())
            fail(st.line, "loop mark after the last item");
    }
    file.songs.push_back(song);
}

} // namespace

// Clears out, then fills it statement by statement, so after a failure it can hold the entries
// read before the fault.
bool parseSource(const std::string& text, SongFile& out, toolio::Diagnostic& fault) {
    out = SongFile{};
    int startLine = 0; // the start statement's, for a start song past the last song
    try {
        // The whole text is split before the first statement is parsed, so an unterminated text
        // near the end is reported ahead of a bad setting at the top.
        for (const Statement& st : statements(text)) {
            const std::string& head = st.tokens[0];
            if (head == "title" || head == "author" || head == "released") {
                if (st.tokens.size() != 2) fail(st.line, head + " takes one quoted text");
                std::string v = unquote(st.tokens[1], st.line);
                if (v.size() > 32) fail(st.line, head + " is longer than 32 bytes");
                (head == "title" ? out.title : head == "author" ? out.author : out.released) = v;
            } else if (head == "start") {
                if (st.tokens.size() != 2) fail(st.line, "start takes a song number");
                startLine = st.line;
                out.startSong = static_cast<int>(parseNumber(st.tokens[1], 10, 1, 256, st.line, "start"));
            } else if (head == "filter") {
                parseFilter(st, out);
            } else if (head == "instrument") {
                parseInstrument(st, out);
            } else if (head == "pattern") {
                parsePattern(st, out);
            } else if (head == "song") {
                parseSong(st, out);
            } else {
                fail(st.line, "unknown statement: " + head);
            }
        }
        if (out.songs.empty()) fail(0, "no song");
        // Tested after the loop, since start may stand before the songs it counts. The default of
        // 1 passes once there is a song, so a failure here has a start line.
        if (out.startSong > static_cast<int>(out.songs.size()))
            fail(startLine, "start song beyond the last song");
    } catch (const Fail& f) {
        // Messages quote the faulty text; a runaway line is cut so the message stays readable.
        const std::string what = f.what.size() > 200 ? f.what.substr(0, 200) + "..." : f.what;
        fault = toolio::Diagnostic{{}, f.line, 0, what};
        return false;
    }
    fault = {};
    return true;
}

} // namespace sidc
