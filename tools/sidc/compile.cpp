// Lays a parsed tune out as the driver's tables: order lists, pattern bytes, instruments, waves.
#include "sidc.h"

#include <cmath>
#include <map>
#include <sstream>
#include <tuple>

namespace sidc {

namespace {

// Thrown from any depth of the layout and caught only in compile, which turns it into a
// Diagnostic, so the helpers need no error results.
struct Fail {
    int line; // 0: the whole file
    std::string what;
};

[[noreturn]] void fail(int line, const std::string& what) { throw Fail{line, what}; }

// Frame at which row r starts, for frames-per-row speeds repeating row by row.
int64_t frameOfRow(const std::vector<int>& speeds, int64_t row) {
    int64_t cycle = 0;
    for (int s : speeds)
        cycle += s;
    const int64_t n = static_cast<int64_t>(speeds.size());
    // Whole cycles are multiplied out and only the rest is added up. With speeds {3, 4} a cycle is
    // 7 frames, so row 5 starts at 2 * 7 + 3 = 17. The speeds must not be empty, as n divides.
    int64_t f = (row / n) * cycle;
    for (int64_t i = 0; i < row % n; ++i)
        f += speeds[static_cast<size_t>(i)];
    return f;
}

int patternRows(const Pattern& p) {
    int rows = 0;
    for (const Step& s : p.steps)
        rows += s.rows;
    return rows;
}

// Splits a step of `frames` into chunks of MinStepFrames..MaxStepFrames.
std::vector<int> chunks(int frames) {
    std::vector<int> out;
    while (frames > MaxStepFrames) {
        // If a full chunk would leave less than the minimum, this one gives up a few frames so
        // that the last is exactly MinStepFrames. With limits of, say, 3 and 60, 62 frames become
        // 59 and 3, not 60 and 2.
        int c = frames - MaxStepFrames < MinStepFrames ? frames - MinStepFrames : MaxStepFrames;
        out.push_back(c);
        frames -= c;
    }
    out.push_back(frames);
    return out;
}

std::vector<uint8_t> patternBytes(const Pattern& p, const std::vector<int>& speeds, int64_t startRow) {
    std::vector<uint8_t> out;
    // pendingIns is what the source last asked for; the emitted pair is what the bytes last said.
    // Starting at -1 makes each variant state its own instrument and length, so it can follow any
    // other pattern.
    int pendingIns = -1, emittedIns = -1, emittedLength = -1;
    int64_t row = startRow;
    for (const Step& s : p.steps) {
        // The length is the distance between two row starts, so it depends on where the step
        // falls: with speeds {3, 4} a one-row step takes 3 frames on an even row and 4 on an odd
        // one.
        const int frames = static_cast<int>(frameOfRow(speeds, row + s.rows) - frameOfRow(speeds, row));
        row += s.rows;
        if (frames < MinStepFrames)
            fail(s.line, "pattern " + p.name + ": a step of " + std::to_string(frames) +
                             " frames; the driver needs at least " + std::to_string(MinStepFrames));
        // An instrument named on a rest or a tie is kept here until the next note, the only place
        // where it is written.
        if (s.instrument >= 0) pendingIns = s.instrument;
        bool first = true;
        for (int c : chunks(frames)) {
            // Only the first chunk carries the step's own kind. The others are ties, so a long
            // note is held and not struck again.
            const Step::Kind kind = first ? s.kind : Step::Tie;
            if (kind == Step::Note) {
                if (pendingIns < 0) fail(s.line, "pattern " + p.name + ": a note before any instrument");
                if (pendingIns != emittedIns) {
                    // At most 64 instruments pass compile, so these bytes stay within 0x80 to
                    // 0xbf, clear of the length bytes from 0xc0.
                    out.push_back(static_cast<uint8_t>(0x80 + pendingIns));
                    emittedIns = pendingIns;
                }
                if (s.glide) {
                    out.push_back(0x62);
                    out.push_back(static_cast<uint8_t>(s.glide));
                }
            }
            // Lengths are stored less one and only when they change. A first note 57 of 10 frames
            // with instrument 2 gives 0x82 0xc9 0x39; the same note again gives 0x39 alone. The
            // note, rest or tie byte comes last, after all that modifies it.
            if (c != emittedLength) {
                out.push_back(static_cast<uint8_t>(0xc0 + c - 1));
                emittedLength = c;
            }
            out.push_back(kind == Step::Note   ? static_cast<uint8_t>(s.note)
                          : kind == Step::Rest ? 0x60
                                               : 0x61);
            first = false;
        }
    }
    out.push_back(0xff);
    return out;
}

void byteLines(std::ostringstream& out, const std::string& label, const std::vector<std::string>& values) {
    out << label << "\n";
    for (size_t i = 0; i < values.size(); i += 16) {
        out << "        .byte ";
        for (size_t k = i; k < values.size() && k < i + 16; ++k)
            out << (k > i ? ", " : "") << values[k];
        out << "\n";
    }
    // An empty table still gets a byte, so its label does not share an address with the next one.
    if (values.empty()) out << "        .byte 0\n";
}

std::string hex(unsigned v) {
    char buf[8];
    // The mask keeps the low byte only, so -1 comes out as $ff and wider values must be split by
    // the caller.
    std::snprintf(buf, sizeof buf, "$%02x", v & 0xff);
    return buf;
}

std::vector<std::string> hexAll(const std::vector<uint8_t>& bytes) {
    std::vector<std::string> out;
    for (uint8_t b : bytes)
        out.push_back(hex(b));
    return out;
}

} // namespace

uint16_t noteFrequency(int n) {
    // Note 57 is A-4 at 440 Hz. The SID adds the register to a 24-bit phase at the PAL clock of
    // 985248 Hz, hence 2^24 over the clock: 440 Hz gives 7492.5 and rounds to 7493.
    const double hz = 440.0 * std::pow(2.0, (n - 57) / 12.0);
    const double v = std::floor(hz * 16777216.0 / 985248.0 + 0.5);
    // From n = 95 up the value no longer fits 16 bits and is held at 65535 instead of wrapping to
    // a low pitch.
    return v > 65535.0 ? 65535 : static_cast<uint16_t>(v);
}

namespace {

// Pattern variants (one per pattern, speeds and starting frame phase it is played at) and the
// order lists that name them, three per song.
struct Layout {
    // The phase is part of the key because uneven speeds give the same steps other lengths at
    // another starting row. The speeds are compared by value, so songs of equal speeds share
    // variants. The mapped number indexes variants and is the byte that order lists hold.
    std::map<std::tuple<int, std::vector<int>, int64_t>, int> variantIndex;
    std::vector<std::vector<uint8_t>> variants;
    std::vector<std::vector<uint8_t>> orders; // song * 3 + voice
};

std::string songRef(const Song& song) { return "song \"" + song.name + "\""; }

// The variant of a pattern played from row `row` of a song, laid out when first asked for.
int variantOf(Layout& layout, const Pattern& p, int pattern, const std::vector<int>& speeds, int64_t phase) {
    auto key = std::make_tuple(pattern, speeds, phase);
    auto found = layout.variantIndex.find(key);
    if (found != layout.variantIndex.end()) return found->second;
    const int index = static_cast<int>(layout.variants.size());
    layout.variants.push_back(patternBytes(p, speeds, phase));
    layout.variantIndex.emplace(key, index);
    return index;
}

// One voice's order list; sets the frames where it loops back and where it ends.
std::vector<uint8_t> voiceOrder(const SongFile& file, const Song& song, const VoiceOrder& vo, Layout& layout,
                                int64_t& loopFrame, int64_t& endFrame) {
    const int64_t period = static_cast<int64_t>(song.speeds.size());
    std::vector<uint8_t> order;
    int64_t row = 0;
    int transpose = 0;
    size_t loopByte = 0;
    loopFrame = 0;
    for (size_t i = 0; i < vo.items.size(); ++i) {
        const OrderItem& item = vo.items[i];
        if (i == vo.loop) {
            // Taken before the transpose byte is written, so the jump lands on that byte. Without
            // it the loop would come back with the transpose of the last pattern. The 1000 below
            // matches no real transpose, which forces the byte out even if nothing changed.
            loopByte = order.size();
            loopFrame = frameOfRow(song.speeds, row);
            transpose = 1000; // restate the transpose where the loop comes back
        }
        const Pattern& p = file.patterns[static_cast<size_t>(item.pattern)];
        // The range is checked for each use of a pattern, since the same notes may fit under one
        // transpose and not under another; that is why the song's line is reported.
        for (const Step& s : p.steps)
            if (s.kind == Step::Note && (s.note + item.transpose < 0 || s.note + item.transpose >= NoteCount))
                fail(song.line, songRef(song) + ": pattern " + p.name + " transposed by " +
                                    std::to_string(item.transpose) + " leaves the note range");
        if (item.transpose != transpose) {
            // Transposes are centred on 0xa0: 12 down is 0x94, 12 up is 0xac. Variant numbers lie
            // below 0x80, which keeps the two apart.
            order.push_back(static_cast<uint8_t>(0xa0 + item.transpose));
            transpose = item.transpose;
        }
        // Row starts repeat their spacing every period, so the remainder is all that patternBytes
        // needs: with two speeds, a pattern starting at row 5 has phase 1 and shares the variant
        // laid out for row 1.
        order.push_back(static_cast<uint8_t>(variantOf(layout, p, item.pattern, song.speeds, row % period)));
        row += patternRows(p);
    }
    endFrame = frameOfRow(song.speeds, row);
    // The end mark is followed by the offset to resume at. That offset is a single byte, hence the
    // limit of 256 bytes for the list, these two included.
    order.push_back(0xfe);
    order.push_back(static_cast<uint8_t>(loopByte));
    if (order.size() > 256) fail(song.line, songRef(song) + ": an order list over 256 bytes");
    return order;
}

// The three voices of a song, which must loop and end on the same frames.
SongTiming songOrders(const SongFile& file, const Song& song, Layout& layout) {
    int64_t loopFrame[3], endFrame[3];
    // Voices are appended in order, song after song, which is what makes the index song * 3 +
    // voice hold.
    for (int v = 0; v < 3; ++v)
        layout.orders.push_back(voiceOrder(file, song, song.voices[v], layout, loopFrame[v], endFrame[v]));
    for (int v = 1; v < 3; ++v)
        if (loopFrame[v] != loopFrame[0] || endFrame[v] != endFrame[0])
            fail(song.line, songRef(song) + ": voice " + std::to_string(v + 1) + " loops at frame " +
                                std::to_string(loopFrame[v]) + " and ends at " + std::to_string(endFrame[v]) +
                                ", voice 1 at " + std::to_string(loopFrame[0]) + " and " +
                                std::to_string(endFrame[0]));
    // Voice 1 can speak for the whole song only because the check above found the other two equal
    // to it.
    return {static_cast<int>(loopFrame[0]), static_cast<int>(endFrame[0])};
}

// Wave table: each instrument's rows, then a jump to where they go on.
struct WaveTable {
    // wave and note are columns of one table and must grow together, as a row number indexes both.
    std::vector<uint8_t> wave, note, start; // start: each instrument's first row
};

WaveTable waveTable(const SongFile& file) {
    WaveTable t;
    for (const Instrument& ins : file.instruments) {
        t.start.push_back(static_cast<uint8_t>(t.wave.size()));
        const size_t start = t.wave.size();
        for (const WaveRow& r : ins.wave) {
            // A fixed note is marked by bit 7, so 57 becomes 0xb9. Other values keep seven bits of
            // two's complement, so -12 becomes 0x74.
            t.wave.push_back(r.wave);
            t.note.push_back(r.fixed ? static_cast<uint8_t>(0x80 | r.note)
                                     : static_cast<uint8_t>(r.note & 0x7f));
        }
        // Without a loop the jump goes to the last row, which is size - 1 only until the jump row
        // itself is added. For three rows starting at 10, a waveLoop of 1 leads to row 11 and no
        // loop leads to row 12; the jump sits in row 13.
        const size_t next = ins.waveLoop >= 0 ? start + static_cast<size_t>(ins.waveLoop) : t.wave.size() - 1;
        t.wave.push_back(0xff);
        t.note.push_back(static_cast<uint8_t>(next));
        // Row numbers are stored in bytes, both as jump targets and as starts. Checking after each
        // instrument also keeps the next start within a byte.
        if (t.wave.size() > 255) fail(ins.line, "the wave table is over 255 rows at instrument " + ins.name);
    }
    return t;
}

// Address tables and the bytes of every order list and pattern variant.
void emitSequences(std::ostringstream& asm_, const Layout& layout) {
    // Writes symbolic low and high halves, such as <order0 and >order0, and leaves the addresses
    // to the assembler, as the place of the data is not known here.
    auto addresses = [&](const std::string& table, const std::string& label, size_t count) {
        std::vector<std::string> lo, hi;
        for (size_t i = 0; i < count; ++i) {
            lo.push_back("<" + label + std::to_string(i));
            hi.push_back(">" + label + std::to_string(i));
        }
        byteLines(asm_, table + "Lo", lo);
        byteLines(asm_, table + "Hi", hi);
    };
    addresses("songOrder", "order", layout.orders.size());
    addresses("pattern", "pattern", layout.variants.size());
    for (size_t i = 0; i < layout.orders.size(); ++i)
        byteLines(asm_, "order" + std::to_string(i), hexAll(layout.orders[i]));
    for (size_t i = 0; i < layout.variants.size(); ++i)
        byteLines(asm_, "pattern" + std::to_string(i), hexAll(layout.variants[i]));
}

void emitInstruments(std::ostringstream& asm_, const SongFile& file, const WaveTable& waves) {
    // Makes one table per property, all in the order of file.instruments, so the number that a
    // pattern byte carries picks the same instrument in each.
    auto column = [&](const std::string& label, auto get) {
        std::vector<std::string> values;
        for (const Instrument& ins : file.instruments)
            values.push_back(hex(static_cast<unsigned>(get(ins))));
        byteLines(asm_, label, values);
    };
    column("insAD", [](const Instrument& i) { return i.ad; });
    column("insSR", [](const Instrument& i) { return i.sr; });
    // These are row numbers into wtWave and wtNote below, so all three must come from the same
    // WaveTable.
    byteLines(asm_, "insWave", hexAll(waves.start));
    column("insPwLo", [](const Instrument& i) { return i.pulse & 0xff; });
    column("insPwHi", [](const Instrument& i) { return i.pulse >> 8; });
    column("insPwSpeed", [](const Instrument& i) { return i.pulseSpeed & 0xff; });
    column("insPwMinLo", [](const Instrument& i) { return i.pulseMin & 0xff; });
    column("insPwMinHi", [](const Instrument& i) { return i.pulseMin >> 8; });
    column("insPwMaxLo", [](const Instrument& i) { return i.pulseMax & 0xff; });
    column("insPwMaxHi", [](const Instrument& i) { return i.pulseMax >> 8; });
    column("insVibDelay", [](const Instrument& i) { return i.vibDelay; });
    column("insVibDepth", [](const Instrument& i) { return i.vibDepth; });
    column("insVibSpeed", [](const Instrument& i) { return i.vibSpeed; });
    column("insFlags", [](const Instrument& i) { return (i.hardRestart ? 1 : 0) | (i.route ? 2 : 0); });
    column("insFilter", [](const Instrument& i) { return i.filter; });
    byteLines(asm_, "wtWave", hexAll(waves.wave));
    byteLines(asm_, "wtNote", hexAll(waves.note));
}

void emitFilters(std::ostringstream& asm_, const SongFile& file) {
    auto column = [&](const std::string& label, auto get) {
        // Each column opens with a zero entry, so the first program is at index 1, and a tune
        // without programs still has entry 0 to read.
        std::vector<std::string> values{"$00"};
        for (const FilterProgram& f : file.filters)
            values.push_back(hex(static_cast<unsigned>(get(f))));
        byteLines(asm_, label, values);
    };
    column("fltCut", [](const FilterProgram& f) { return f.cut; });
    // The speed is split as 16-bit two's complement: -2 gives $fe here and $ff in the high column.
    column("fltSpeedLo", [](const FilterProgram& f) { return f.speed & 0xff; });
    column("fltSpeedHi", [](const FilterProgram& f) { return (f.speed >> 8) & 0xff; });
    column("fltMin", [](const FilterProgram& f) { return f.min; });
    column("fltMax", [](const FilterProgram& f) { return f.max; });
    // Resonance goes to the upper four bits, where the SID's register $D417 has it: 15 becomes
    // $f0.
    column("fltRes", [](const FilterProgram& f) { return f.res << 4; });
    column("fltMode", [](const FilterProgram& f) { return f.mode; });
    column("fltFlags", [](const FilterProgram& f) { return f.bounce ? 1 : 0; });
}

void emitFrequencies(std::ostringstream& asm_) {
    std::vector<std::string> lo, hi;
    // Runs one entry past the last note, so that n + 1 can be looked up even for the highest n.
    for (int n = 0; n <= NoteCount; ++n) {
        lo.push_back(hex(noteFrequency(n) & 0xff));
        hi.push_back(hex(noteFrequency(n) >> 8));
    }
    byteLines(asm_, "freqLo", lo);
    byteLines(asm_, "freqHi", hi);
}

} // namespace

bool compile(const SongFile& file, Compiled& out, toolio::Diagnostic& fault) {
    // On failure out may already hold the timing of earlier songs, so callers must go by the
    // result and not by its contents.
    out = Compiled{};
    try {
        // The first one past a limit is where the file says too much.
        if (file.instruments.size() > 64) fail(file.instruments[64].line, "more than 64 instruments");
        // Three order lists a song make 255 for 85 songs, which a one-byte index still reaches.
        if (file.songs.size() > 85) fail(file.songs[85].line, "more than 85 songs");
        Layout layout;
        for (const Song& song : file.songs)
            out.timing.push_back(songOrders(file, song, layout));
        // The number of variants is known only once all songs are laid out. By then the order
        // lists hold the numbers cut to bytes, so the check has to come before anything is emitted
        // from them.
        if (layout.variants.size() > 128)
            fail(0, "more than 128 patterns after laying out each speed and phase");
        out.patternVariants = layout.variants.size();
        const WaveTable waves = waveTable(file);

        std::ostringstream asm_;
        asm_ << "; Song data of \"" << file.title << "\", written by sidc.\n";
        asm_ << "songCount = " << file.songs.size() << "\n";
        emitSequences(asm_, layout);
        emitInstruments(asm_, file, waves);
        emitFilters(asm_, file);
        emitFrequencies(asm_);
        out.dataAsm = asm_.str();
    } catch (const Fail& f) {
        // The file name stays empty because only the caller knows it. Exceptions other than Fail,
        // such as a lack of memory, pass through to main.
        fault = toolio::Diagnostic{{}, f.line, 0, f.what};
        return false;
    }
    fault = {};
    return true;
}

} // namespace sidc
