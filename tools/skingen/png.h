// Minimal PNG writer for the previews (8-bit RGB or palette), deterministic for one zlib version.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace skingen {

// Returns false when the file cannot be written.
bool writePngIndexed(const std::string& path, int w, int h, const std::array<uint8_t, 768>& palette,
                     const std::vector<uint8_t>& index);
bool writePngRgb(const std::string& path, int w, int h, const std::vector<uint32_t>& xrgb);

} // namespace skingen
