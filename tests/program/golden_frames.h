// Scripted runs of the program whose presented frames are fully determined, and their hashes.
//
// The golden test compares the hashes with the committed list; golden_regen writes that list anew.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct GoldenFrame {
    std::string name;
    uint64_t hash = 0;
    // What the frame shows, so a change of content that moves the view is told apart from drawing.
    int scrollTop = 0;
    int subLineOffset = 0;
    int lineCount = 0;
    bool muted = false;
    std::vector<uint32_t> pixels; // the presented surface, 0x00RRGGBB
};

// 64-bit FNV-1a over the pixels' little-endian bytes.
uint64_t frameHash(const uint32_t* pixels, int count);

// Runs every scripted scene from a fresh start and returns its frames in a fixed order.
std::vector<GoldenFrame> captureGoldenFrames();

// One line per frame: name, hash in hex, scroll top, sub-line offset, line count.
std::string formatGoldenFrames(const std::vector<GoldenFrame>& frames);
// The frames of a committed list (pixels left empty); lines starting with '#' are notes.
std::vector<GoldenFrame> parseGoldenFrames(const std::string& text);

// Writes the frame as a binary PPM, for a look at what changed.
bool writePpm(const std::string& path, const std::vector<uint32_t>& pixels);
