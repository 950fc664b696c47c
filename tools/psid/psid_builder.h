// Builds and reads PSID version 2 files: the container of the intro's C64 tunes.
//
// A PSID v2 file is a 0x7C-byte header followed by the C64 data. Every multi-byte header field is
// big-endian. The files made here always carry a header load address of 0, so the real load address
// is the first two bytes of the data, low byte first (the layout of a CBM .prg file, which is what
// an assembler such as 64tass writes by default). Speed is 0: every song is timed by the 50 Hz
// vertical blank.
//
// Header layout (offsets from the start of the file):
//   0x00  4  magic "PSID"            0x16 32  name (Latin-1, zero-padded, need not end in 0)
//   0x04  2  version (2)             0x36 32  author
//   0x06  2  dataOffset (0x007C)     0x56 32  released
//   0x08  2  loadAddress (0)         0x76  2  flags (bits 2-3 clock, bits 4-5 SID model)
//   0x0A  2  initAddress             0x78  1  startPage (0: the player looks for free memory)
//   0x0C  2  playAddress             0x79  1  pageLength
//   0x0E  2  songs (1..256)          0x7A  2  reserved (0)
//   0x10  2  startSong (1..songs)
//   0x12  4  speed (0)
//
// Typical use (the tune generators): assemble the player and song data to a .prg, fill PsidFields,
// call buildPsidFromPrg, write the bytes. readPsidHeader reads the same fields back (tests, tools).
#pragma once

#include "tool_io.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace psid {

constexpr size_t HeaderSize = 0x7C;
constexpr uint16_t Version = 2;
// Clock PAL (bits 2-3 = 01) and SID model 6581 (bits 4-5 = 01): what the intro emulates.
constexpr uint16_t FlagsPal6581 = 0x0014;
constexpr size_t TextFieldSize = 32;

// The fields a builder chooses. Addresses are C64 addresses; songs are numbered from 1.
struct PsidFields {
    uint16_t initAddress = 0; // entered once with the song index (0-based) in A; must not be 0
    uint16_t playAddress = 0; // entered once per 50 Hz frame; must not be 0
    uint16_t songs = 1;       // 1..256
    uint16_t startSong = 1;   // 1..songs; players may ignore it (the intro always plays song 1)
    std::string name;         // at most 32 bytes each; shorter texts are zero-padded
    std::string author;
    std::string released;
    uint16_t flags = FlagsPal6581;
};

// What readPsidHeader finds in a file.
struct PsidHeader {
    uint16_t version = 0;
    uint16_t dataOffset = 0;
    uint16_t loadAddress = 0; // the header field (0 in our files)
    uint16_t initAddress = 0;
    uint16_t playAddress = 0;
    uint16_t songs = 0;
    uint16_t startSong = 0;
    uint32_t speed = 0;
    std::string name; // up to the first zero byte
    std::string author;
    std::string released;
    uint16_t flags = 0;
    uint16_t effectiveLoadAddress = 0; // the header field, or the first two data bytes when it is 0
    size_t dataSize = 0;               // C64 bytes loaded, without the two address bytes
};

// Builds a complete file from C64 code that loads at loadAddress. Returns an empty vector and sets
// error when a field is out of range or the code does not fit below 0x10000.
std::vector<uint8_t> buildPsid(const PsidFields& fields, uint16_t loadAddress, std::span<const uint8_t> code,
                               toolio::Diagnostic& fault);

// Same, from a .prg image: two bytes of load address (low byte first), then the code.
std::vector<uint8_t> buildPsidFromPrg(const PsidFields& fields, std::span<const uint8_t> prg,
                                      toolio::Diagnostic& fault);

// Reads the header of a PSID (or RSID) file; nothing when the file is too short or the magic or the
// data offset is wrong.
std::optional<PsidHeader> readPsidHeader(std::span<const uint8_t> file);

} // namespace psid
