// The committed stand-in tunes are exactly what their generator writes.
#include "placeholder_tunes.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

TEST(PlaceholderTunes, RegenerateByteForByte) {
    for (int n = 1; n <= 4; ++n) {
        // A tune with a song source is the song compiler's output, checked by its own tests.
        if (std::ifstream(std::string(QUILL_SOURCE_DIR) + "/assets/music/tune" + std::to_string(n) + ".song"))
            continue;
        std::ifstream file(std::string(QUILL_SOURCE_DIR) + "/assets/music/xm/tune" + std::to_string(n) +
                               ".xm",
                           std::ios::binary);
        const std::vector<uint8_t> committed{std::istreambuf_iterator<char>(file), {}};
        EXPECT_TRUE(committed == xm::write(xm::placeholderTune(n))) << "tune " << n << ": run make assets";
    }
}
