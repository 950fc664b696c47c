// The XM module player over libxmp, mixing ahead into a ring of blocks on the audio thread.
#include "music/module_player.h"

#include <xmp.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

// Plays one module through libxmp while keeping a record of which order and row each mixed block
// started at. Loading copies the pattern cells into plain vectors, play opens the audio stream,
// and from then on fill calls mixBlock on the audio thread to stay ahead of the device. noteAt
// goes the other way: frames heard give a block, the block's record gives order and row, and these
// index the copied cells. The two threads meet in blocksMixed_ and blockRecords_, and the libxmp
// context may be stopped or released only once the stream is closed.
ModulePlayer modulePlayer;

// The zero check also protects the division below. With 10 bytes left, len 4 and nmemb 3, all 10
// bytes are copied and 2 is returned.
unsigned long memoryFileRead(void* dest, unsigned long len, unsigned long nmemb, void* file) {
    auto* f = static_cast<MemoryFile*>(file);
    if (len == 0 || nmemb == 0 || f->position >= f->size) return 0;
    const size_t left = f->size - f->position;
    const size_t elements = std::min<size_t>(nmemb, left / len);
    // A trailing part of an element is copied too, as fread does, but not counted.
    const size_t bytes = std::min<size_t>(static_cast<size_t>(len) * nmemb, left);
    std::memcpy(dest, f->bytes + f->position, bytes);
    f->position += bytes;
    return static_cast<unsigned long>(elements);
}

// The sum is made in a signed 64-bit type, so a negative offset gives a negative target that can
// be rejected instead of wrapping around as a size_t.
int memoryFileSeek(void* file, long offset, int whence) {
    auto* f = static_cast<MemoryFile*>(file);
    long long base = 0;
    switch (whence) {
    case SEEK_SET: base = 0; break;
    case SEEK_CUR: base = static_cast<long long>(f->position); break;
    case SEEK_END: base = static_cast<long long>(f->size); break;
    default: return -1;
    }
    const long long target = base + offset;
    if (target < 0) return -1;
    f->position = std::min<size_t>(static_cast<size_t>(target), f->size);
    return 0;
}

long memoryFileTell(void* file) { return static_cast<long>(static_cast<MemoryFile*>(file)->position); }

// Nothing to free: a MemoryFile only points at bytes it does not own.
int memoryFileClose(void*) { return 0; }

// The octave between the two numberings is 12, so 13 becomes 1 and 108 becomes 96; other values
// count as no note.
uint8_t xmNoteFromLibxmp(uint8_t note) {
    if (note == XMP_KEY_OFF) return 255;
    if (note >= 13 && note <= 108) return static_cast<uint8_t>(note - 12);
    return 0;
}

namespace {
xmp_context context(void* ctx) { return static_cast<xmp_context>(ctx); }
} // namespace

// 11 blocks of 884 stereo frames make 19,448 samples, allocated once so that the audio thread
// never resizes the ring.
ModulePlayer::ModulePlayer() : ring_(static_cast<size_t>(SampleBlocks) * BlockFrames * 2) {
    for (auto& r : blockRecords_)
        r.store(0);
}

// release still uses the context, so it has to come before the context is freed.
ModulePlayer::~ModulePlayer() {
    release();
    if (ctx_) xmp_free_context(context(ctx_));
}

// The stream closes before the player ends because fill mixes from the same context. An open
// stream implies a started libxmp player: play ends the player itself when no stream opens.
void ModulePlayer::stop() {
    if (!stream_) return;
    platform::audioClose(stream_); // returns when no fill callback runs
    stream_ = nullptr;
    xmp_end_player(context(ctx_));
}

void ModulePlayer::release() {
    stop();
    if (!loaded_) return;
    xmp_release_module(context(ctx_));
    loaded_ = false;
    channels_ = 0;
    cells_.clear();
    patterns_.clear();
    orders_.clear();
}

// The old module goes first, so a failed load leaves nothing loaded. The context is created once
// and reused for later modules.
int ModulePlayer::loadFromMemory(const uint8_t* bytes, size_t size) {
    release();
    if (!ctx_) ctx_ = xmp_create_context();
    // A member, not a local, because libxmp keeps a pointer to it through the callbacks.
    file_ = MemoryFile{bytes, size, 0};
    xmp_callbacks callbacks{memoryFileRead, memoryFileSeek, memoryFileTell, memoryFileClose};
    if (xmp_load_module_from_callbacks(context(ctx_), &file_, callbacks) != 0) return 0;
    loaded_ = true;

    xmp_module_info info;
    xmp_get_module_info(context(ctx_), &info);
    const xmp_module* mod = info.mod;
    channels_ = mod->chn;
    // The pattern cells in XM numbering, so noteAt needs nothing of libxmp's while it plays.
    size_t total = 0;
    // Patterns differ in row count, so the cells are counted first; 64 rows of 8 channels add 512.
    for (int p = 0; p < mod->pat; ++p)
        total += static_cast<size_t>(mod->xxp[p]->rows) * mod->chn;
    cells_.assign(total, 0);
    patterns_.assign(static_cast<size_t>(mod->pat), Pattern{});
    size_t next = 0;
    for (int p = 0; p < mod->pat; ++p) {
        const xmp_pattern* pat = mod->xxp[p];
        patterns_[static_cast<size_t>(p)] = Pattern{pat->rows, next};
        // libxmp stores a track per channel, while cells_ runs row by row with the channels side
        // by side, the layout noteAt indexes. libxmp note 49 with instrument 3 is stored as
        // 0x0325: note 37 in the low byte, 3 in the high byte.
        for (int row = 0; row < pat->rows; ++row)
            for (int c = 0; c < mod->chn; ++c) {
                const xmp_track* track = mod->xxt[pat->index[c]];
                const xmp_event& e = track->event[row];
                cells_[next++] = static_cast<uint16_t>(xmNoteFromLibxmp(e.note) | (e.ins << 8));
            }
    }
    orders_.assign(static_cast<size_t>(mod->len), 0);
    for (int o = 0; o < mod->len; ++o)
        orders_[static_cast<size_t>(o)] = mod->xxo[o];
    return 1;
}

bool ModulePlayer::play() {
    stop();
    if (!loaded_) return false;
    // Starting the player rewinds to order 0, row 0 with the header's speed, BPM and global volume.
    if (xmp_start_player(context(ctx_), Rate, 0) != 0) return false;
    // Reset while no stream exists, so no callback can be using these counters.
    framesDelivered_ = 0;
    blocksMixed_.store(0);
    for (auto& r : blockRecords_)
        r.store(0);
    std::string error;
    stream_ = platform::audioOpen(Rate, 2, DeviceFrames, &ModulePlayer::fill, this, error);
    if (!stream_) {
        xmp_end_player(context(ctx_));
        return false;
    }
    platform::audioStart(stream_);
    return true;
}

// Mixes the next block into the sample ring and files its starting position. The position must be
// read before xmp_play_buffer moves it on. Block 0 has no earlier tick to ask about and keeps
// record 0, which is order 0, row 0.
void ModulePlayer::mixBlock() {
    const int64_t block = blocksMixed_.load(std::memory_order_relaxed);
    uint32_t record = 0;
    if (block > 0) {
        // The position of the last tick mixed is where this block's first frame comes from.
        xmp_frame_info fi;
        xmp_get_frame_info(context(ctx_), &fi);
        // Order 3, row 17 packs to 0x00030011.
        record = static_cast<uint32_t>(fi.pos) << 16 | static_cast<uint32_t>(fi.row & 0xFFFF);
    }
    // Sample slots repeat every 11 blocks and records every 100: block 113 uses sample slot 3 and
    // record slot 13.
    int16_t* out = ring_.data() + static_cast<size_t>(block % SampleBlocks) * BlockFrames * 2;
    // The size is in bytes, 4 per stereo frame. When libxmp returns an error the block becomes
    // silence, so stale samples in the slot are not replayed.
    if (xmp_play_buffer(context(ctx_), out, BlockFrames * 4, 0) != 0)
        std::fill(out, out + BlockFrames * 2, int16_t{0});
    blockRecords_[static_cast<size_t>(block % RingBlocks)].store(record, std::memory_order_relaxed);
    // The release store comes after the record, so a reader that sees the new count also sees the
    // record belonging to it.
    blocksMixed_.store(block + 1, std::memory_order_release);
}

// Copies block by block, since a request can start and end inside blocks. With 2,000 frames
// delivered and 1,024 wanted, it takes 652 from block 2 at offset 232, then 372 from block 3.
void ModulePlayer::fill(void* self, int16_t* samples, int frames) {
    auto& p = *static_cast<ModulePlayer*>(self);
    while (frames > 0) {
        const int64_t current = p.framesDelivered_ / BlockFrames;
        // Keep AheadBlocks mixed past the block being handed over: the sample ring holds just those.
        static_assert(SampleBlocks >= AheadBlocks + 1 && RingBlocks >= SampleBlocks);
        const int64_t want = current + 1 + AheadBlocks;
        // The first pass mixes eleven blocks; after that, each block boundary crossed costs one
        // more.
        while (p.blocksMixed_.load(std::memory_order_relaxed) < want)
            p.mixBlock();
        const int offset = static_cast<int>(p.framesDelivered_ % BlockFrames);
        const int n = std::min(frames, BlockFrames - offset);
        const int16_t* from =
            p.ring_.data() + (static_cast<size_t>(current % SampleBlocks) * BlockFrames + offset) * 2;
        std::copy(from, from + n * 2, samples);
        samples += n * 2;
        frames -= n;
        p.framesDelivered_ += n;
    }
}

uint32_t ModulePlayer::heardRecord() {
    const int64_t mixed = blocksMixed_.load(std::memory_order_acquire);
    if (mixed == 0) return 0;
    int64_t block = platform::audioFramesHeard(stream_) / BlockFrames;
    // Keeps the block among those whose records the ring can still hold; with 11 mixed, that is 0
    // to 10.
    block = std::clamp<int64_t>(block, std::max<int64_t>(0, mixed - RingBlocks), mixed - 1);
    return blockRecords_[static_cast<size_t>(block % RingBlocks)].load(std::memory_order_relaxed);
}

uint16_t ModulePlayer::noteAt(int channel) {
    if (!loaded_ || !stream_ || channel < 0 || channel >= channels_) return 0;
    const uint32_t record = heardRecord();
    const size_t order = record >> 16;
    const int row = static_cast<int>(record & 0xFFFF);
    if (order >= orders_.size()) return 0;
    // The order list is copied from the module as it stands, so the pattern number is checked
    // before it is used as an index.
    const size_t pattern = static_cast<size_t>(orders_[order]);
    if (pattern >= patterns_.size() || row >= patterns_[pattern].rows) return 0;
    return cells_[patterns_[pattern].first + static_cast<size_t>(row * channels_ + channel)];
}

void initModulePlayer() { modulePlayer.release(); }
