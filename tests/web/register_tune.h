// A tiny PSID tune for the SID level programs: its init routine stores (register, value) pairs into
// the SID, so a program can set up a voice exactly and measure what each emulation makes of it.
#pragma once

#include <cstdint>
#include <cstring>
#include <iterator>
#include <utility>
#include <vector>

// A PSID version 2 file whose init routine stores each (register, value) pair into the SID in
// order and whose play routine only returns.
inline std::vector<uint8_t> registerTune(const std::vector<std::pair<int, int>>& writes) {
    std::vector<uint8_t> code;
    for (const auto& [reg, value] : writes) {
        const uint8_t store[] = {0xA9, static_cast<uint8_t>(value), 0x8D, static_cast<uint8_t>(reg), 0xD4};
        code.insert(code.end(), std::begin(store), std::end(store)); // LDA #value; STA $D4reg
    }
    code.push_back(0x60); // init: RTS
    const int play = 0x1000 + static_cast<int>(code.size());
    code.push_back(0x60);             // play: RTS
    code.resize(code.size() + 16, 0); // the library reads the C64 data a word at a time
    std::vector<uint8_t> f(0x7C, 0);
    std::memcpy(f.data(), "PSID", 4);
    f[5] = 2;     // version
    f[7] = 0x7C;  // data offset
    f[10] = 0x10; // init $1000
    f[12] = static_cast<uint8_t>(play >> 8);
    f[13] = static_cast<uint8_t>(play & 0xFF);
    f[15] = 1;         // songs
    f[17] = 1;         // start song
    f.push_back(0x00); // load address $1000, low byte first
    f.push_back(0x10);
    f.insert(f.end(), code.begin(), code.end());
    return f;
}
