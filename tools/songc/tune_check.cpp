// Renders an XM module with libxmp and measures it: loudness, peaks, silences, channel use, note range.
#include "tune_check.h"

#include <xmp.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace songc {

namespace {

// Plays a module held in memory through libxmp at 44,100 Hz, frame by frame until its first loop,
// and gathers sums over the 16-bit samples or the rows passed. Each public function makes its own
// context and frees it before returning, so calls share nothing. One helper turns a sum of squares
// and a sample count into dBFS, with -200 for silence or no samples: a steady 16384 gives about
// -6.
double toDb(double sumSquares, double count) {
    if (count <= 0 || sumSquares <= 0) return -200;
    return 10 * std::log10(sumSquares / count / (32768.0 * 32768.0));
}

} // namespace

// The mean covers the whole tune, rests included, so a channel sounding half the time reads about
// 3 dB lower than one sounding throughout. A module that does not load gives -200, the same as
// silence.
double soloRmsDb(const std::vector<uint8_t>& bytes, int channel) {
    xmp_context ctx = xmp_create_context();
    if (xmp_load_module_from_memory(ctx, bytes.data(), long(bytes.size())) != 0) {
        xmp_free_context(ctx);
        return -200;
    }
    xmp_start_player(ctx, 44100, 0);
    // libxmp takes mutes only while a player runs, so this follows xmp_start_player.
    for (int c = 0; c < XMP_MAX_CHANNELS; ++c)
        xmp_channel_mute(ctx, c, c == channel ? 0 : 1);
    double sum = 0, count = 0;
    xmp_frame_info fi;
    while (xmp_play_frame(ctx) == 0) {
        xmp_get_frame_info(ctx, &fi);
        // The first frame of the repeat is already rendered here. Leaving before it is added keeps
        // it out of the mean, and without this test a looping song would not end.
        if (fi.loop_count > 0) break;
        const int16_t* pcm = static_cast<const int16_t*>(fi.buffer);
        for (int i = 0; i < fi.buffer_size / 2; ++i)
            sum += double(pcm[i]) * pcm[i];
        count += fi.buffer_size / 2;
    }
    xmp_end_player(ctx);
    xmp_release_module(ctx);
    xmp_free_context(ctx);
    return toDb(sum, count);
}

std::vector<std::vector<int>> heardRows(const std::vector<uint8_t>& bytes) {
    std::vector<std::vector<int>> rows;
    xmp_context ctx = xmp_create_context();
    if (xmp_load_module_from_memory(ctx, bytes.data(), long(bytes.size())) != 0) {
        xmp_free_context(ctx);
        return rows;
    }
    xmp_module_info mi;
    xmp_get_module_info(ctx, &mi);
    const xmp_module* mod = mi.mod;
    xmp_start_player(ctx, 44100, 0);
    int lastOrder = -1, lastRow = -1;
    xmp_frame_info fi;
    while (xmp_play_frame(ctx) == 0) {
        xmp_get_frame_info(ctx, &fi);
        if (fi.loop_count > 0) break;
        // A row lasts several frames, so a frame with the same order and row as the one before
        // adds nothing: at speed 6, six frames give one entry.
        if (fi.pos == lastOrder && fi.row == lastRow) continue;
        lastOrder = fi.pos, lastRow = fi.row;
        std::vector<int> row = {fi.pos, fi.row};
        const xmp_pattern* pat = mod->xxp[fi.pattern];
        for (int c = 0; c < mod->chn; ++c) {
            int note = mod->xxt[pat->index[c]]->event[fi.row].note;
            // Key-off is tested first because its code is also above 12. A libxmp note of 61
            // becomes 49 in the file's numbering.
            row.push_back(note == XMP_KEY_OFF ? 97 : note > 12 ? note - 12 : 0);
        }
        rows.push_back(row);
    }
    xmp_end_player(ctx);
    xmp_release_module(ctx);
    xmp_free_context(ctx);
    return rows;
}

TuneReport checkTune(const std::vector<uint8_t>& bytes) {
    TuneReport r;
    xmp_context ctx = xmp_create_context();
    if (xmp_load_module_from_memory(ctx, bytes.data(), long(bytes.size())) != 0) {
        r.error = "libxmp cannot load the module";
        xmp_free_context(ctx);
        return r;
    }
    r.loaded = true;
    xmp_module_info mi;
    xmp_get_module_info(ctx, &mi);
    const xmp_module* mod = mi.mod;
    r.channels = mod->chn;
    r.orders = mod->len;
    r.patterns = mod->pat;
    r.instruments = mod->ins;
    r.speed = mod->spd;
    r.bpm = mod->bpm;
    r.channelSounded.assign(size_t(r.channels), false);
    r.orderRmsDb.assign(size_t(mod->len), -200);
    r.orderPeak.assign(size_t(mod->len), 0);
    std::vector<double> orderSum(size_t(mod->len), 0), orderCount(size_t(mod->len), 0);

    xmp_start_player(ctx, 44100, 0);
    double sum = 0;
    long count = 0;
    // 2205 frames at 44,100 Hz make 50 ms. The fill below counts left and right samples
    // separately, so a window is full at 4410.
    const int window = 2205;
    double windowSum = 0;
    int windowFill = 0;
    int silentWindows = 0, longestSilentWindows = 0;
    int lastOrder = -1, lastRow = -1;
    long rowsPlayed = 0, rowsWithNote = 0;
    double sumL = 0, sumR = 0, sumLL = 0, sumRR = 0, sumLR = 0;
    xmp_frame_info fi;
    while (xmp_play_frame(ctx) == 0) {
        xmp_get_frame_info(ctx, &fi);
        if (fi.loop_count > 0) break;
        if (fi.pos != lastOrder || fi.row != lastRow) {
            lastOrder = fi.pos, lastRow = fi.row;
            ++rowsPlayed;
            const xmp_pattern* pat = mod->xxp[fi.pattern];
            bool hit = false;
            for (int c = 0; c < mod->chn; ++c) {
                const xmp_event& e = mod->xxt[pat->index[c]]->event[fi.row];
                // libxmp keeps notes one octave up from the file's numbering.
                int note = e.note > 0 && e.note <= 108 ? e.note - 12 : 0;
                // Empty cells and key-offs became 0 above, so they cannot count as a hit. libxmp's
                // 58 is 46 here, the lowest note that does.
                if (note >= 46 && note <= 83) hit = true;
            }
            if (hit) ++rowsWithNote;
        }
        for (int c = 0; c < mod->chn && c < XMP_MAX_CHANNELS; ++c) {
            // The player's live state is read on every frame rather than the pattern's notes, so a
            // note held at volume zero does not mark the channel as sounding.
            const xmp_channel_info& ci = fi.channel_info[c];
            if (ci.period > 0 && ci.volume > 0 && ci.sample != 0xff) r.channelSounded[size_t(c)] = true;
        }
        const int16_t* pcm = static_cast<const int16_t*>(fi.buffer);
        int samples = fi.buffer_size / 2;
        for (int i = 0; i + 1 < samples; i += 2) {
            const double left = pcm[i], right = pcm[i + 1];
            sumL += left, sumR += right, sumLL += left * left, sumRR += right * right, sumLR += left * right;
        }
        for (int i = 0; i < samples; ++i) {
            int v = pcm[i];
            double d = v;
            sum += d * d;
            r.peak = std::max(r.peak, std::abs(v));
            if (v >= 32767 || v <= -32768) ++r.clipped;
            if (fi.pos >= 0 && fi.pos < mod->len) {
                orderSum[size_t(fi.pos)] += d * d;
                orderCount[size_t(fi.pos)] += 1;
                r.orderPeak[size_t(fi.pos)] = std::max(r.orderPeak[size_t(fi.pos)], std::abs(v));
            }
            windowSum += d * d;
            if (++windowFill == window * 2) {
                // Windows run on across frame borders. A loud one ends the run, so three silent,
                // one loud and two silent windows leave the longest at 3, reported as 0.15 s.
                if (toDb(windowSum, windowFill) < -60) {
                    longestSilentWindows = std::max(longestSilentWindows, ++silentWindows);
                } else {
                    silentWindows = 0;
                }
                windowSum = 0;
                windowFill = 0;
            }
        }
        count += samples;
    }
    xmp_end_player(ctx);
    xmp_release_module(ctx);
    xmp_free_context(ctx);
    // count holds left and right samples, so 882,000 of them are 441,000 frames, or 10 seconds.
    r.seconds = double(count) / 2 / 44100.0;
    r.rmsDb = toDb(sum, double(count));
    r.longestSilence = longestSilentWindows * 0.05;
    r.analyzerRowShare = rowsPlayed ? double(rowsWithNote) / double(rowsPlayed) : 0;
    const double frames = double(count) / 2;
    if (frames > 0) {
        // Covariance and variances are the mean of products minus the product of means, which
        // takes out a constant offset. When a variance is not positive, the report keeps its
        // default of 1.
        const double covLR = sumLR / frames - sumL / frames * (sumR / frames);
        const double varL = sumLL / frames - sumL / frames * (sumL / frames);
        const double varR = sumRR / frames - sumR / frames * (sumR / frames);
        if (varL > 0 && varR > 0) r.stereoCorrelation = covLR / std::sqrt(varL * varR);
    }
    for (size_t i = 0; i < orderSum.size(); ++i)
        r.orderRmsDb[i] = toDb(orderSum[i], orderCount[i]);
    return r;
}

} // namespace songc
