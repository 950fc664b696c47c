// Turns a compiled Song into the XM writer's Module: one sample per instrument, as trackers do.
#include "to_xm.h"
#include "tool_io.h"

#include <stdexcept>

namespace songc {

// Copies a compiled song into the structure that xm::write takes: header, orders, pattern cells,
// then instruments with at most one sample each. compileToXm chains the stages, so a
// DiagnosticError from here reaches its caller. Patterns and instruments keep their positions,
// which the order list and the cells refer to by number.
xm::Module toModule(const Song& song) {
    // The length is counted in bytes, so characters that take several bytes use up the limit
    // faster. The diagnostic has no file name; the caller has to supply it.
    if (song.title.size() > 20)
        throw toolio::DiagnosticError(
            toolio::Diagnostic{{}, 0, 0, "title longer than 20 characters: " + song.title});
    xm::Module m;
    m.name = song.title;
    m.channels = song.channels;
    m.ticksPerRow = song.speed;
    m.bpm = song.bpm;
    m.linearFrequencies = true;
    m.restartPosition = song.restart;
    // Narrowed to a byte, so orders must already be within 0..255.
    for (int o : song.orders)
        m.orders.push_back(uint8_t(o));
    for (const Pattern& p : song.patterns) {
        xm::Pattern xp(p.rows, song.channels);
        for (size_t i = 0; i < p.cells.size(); ++i) {
            const Cell& c = p.cells[i];
            // One flat index serves both grids, so they need the same layout and size.
            xp.cells[i] = {c.note, c.instrument, c.volume, c.effect, c.param};
        }
        m.patterns.push_back(xp);
    }
    for (const Instrument& in : song.instruments) {
        xm::Instrument xi;
        xi.name = in.name;
        // An instrument without frames keeps only its name, but is still added below so that later
        // instruments do not shift.
        if (!in.sample.empty()) {
            xm::Sample s;
            s.name = in.name;
            s.sixteenBit = in.bits == 16;
            s.frames = in.sample;
            if (in.loop) {
                s.loop = xm::LoopType::Forward;
                s.loopStart = in.loopStart;
                s.loopLength = in.loopLength;
            }
            s.volume = in.volume;
            s.panning = in.panning;
            s.finetune = in.finetune;
            s.relativeNote = in.relativeNote;
            xi.samples.push_back(s);
            if (!in.volumeEnvelope.empty()) {
                xi.volumeEnvelope.enabled = true;
                for (const EnvelopePoint& p : in.volumeEnvelope)
                    xi.volumeEnvelope.points.push_back({p.tick, p.value});
                // A negative sustainPoint means the envelope has none.
                if (in.sustainPoint >= 0) {
                    xi.volumeEnvelope.sustain = true;
                    xi.volumeEnvelope.sustainPoint = uint8_t(in.sustainPoint);
                }
            }
            if (!in.panningEnvelope.empty()) {
                xi.panningEnvelope.enabled = true;
                for (const EnvelopePoint& p : in.panningEnvelope)
                    xi.panningEnvelope.points.push_back({p.tick, p.value});
                // The panning envelope loops from its first to its last point: 4 points give a
                // loopEnd of 3. The check for empty keeps size() - 1 from wrapping.
                xi.panningEnvelope.loop = true;
                xi.panningEnvelope.loopStart = 0;
                xi.panningEnvelope.loopEnd = uint8_t(in.panningEnvelope.size() - 1);
            }
            xi.fadeout = in.fadeout;
            xi.vibratoType = in.vibratoType;
            xi.vibratoSweep = in.vibratoSweep;
            xi.vibratoDepth = in.vibratoDepth;
            xi.vibratoRate = in.vibratoRate;
        }
        m.instruments.push_back(xi);
    }
    return m;
}

std::vector<uint8_t> compileToXm(const std::string& source) {
    return xm::write(toModule(compileSong(source)));
}

} // namespace songc
