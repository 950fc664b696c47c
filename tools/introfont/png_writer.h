// A small PNG encoder (8-bit RGB, its own fixed-code deflate) for previews and frame pictures.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace introfont {

// The PNG file of a width x height picture given as 0x00RRGGBB pixels, row-major from the top left.
std::vector<uint8_t> encodePng(int width, int height, const uint32_t* pixels);

// Writes bytes to path; false when the file cannot be written.
bool writeFile(const std::string& path, const std::vector<uint8_t>& bytes);

} // namespace introfont
