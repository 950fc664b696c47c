// A small PNG encoder (stored deflate blocks) for previews and test pictures; no outside library.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace glyphgen {

// Encodes width x height 0x00RRGGBB pixels as an 8-bit RGB PNG.
std::vector<uint8_t> encodePng(const uint32_t* pixels, int width, int height);
bool writeFile(const std::string& path, const std::vector<uint8_t>& bytes);
bool readFile(const std::string& path, std::vector<uint8_t>& bytes);

} // namespace glyphgen
