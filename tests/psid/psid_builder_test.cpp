// The PSID builder writes the header the player reads, refuses bad fields, and the library loads it.
#include "psid_builder.h"

#include <sidplayfp/SidTune.h>
#include <sidplayfp/SidTuneInfo.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

using psid::PsidFields;

// Valid fields for code of 0x80 bytes loaded at 0x1200: init 0x1234 and play 0x1256 both fall
// inside 0x1200..0x127F. The song count 0x0100 and start song 0x00FE have different high and low
// bytes, so a swapped byte order shows up in the header checks.
PsidFields sampleFields() {
    PsidFields f;
    f.initAddress = 0x1234;
    f.playAddress = 0x1256;
    f.songs = 0x0100;
    f.startSong = 0x00FE;
    f.name = "A tune";
    f.author = "Someone";
    f.released = "2026 Somewhere";
    return f;
}

std::vector<uint8_t> sampleCode() { return std::vector<uint8_t>(0x80, 0x60); } // RTS everywhere

// Joins two bytes with the high one first, so 0x12 0x34 gives 0x1234. The caller must keep offset
// + 1 inside the file.
unsigned at16(const std::vector<uint8_t>& f, size_t offset) { return (f[offset] << 8) | f[offset + 1]; }

TEST(PsidBuilder, HeaderFieldsAreBigEndianAtTheirOffsets) {
    toolio::Diagnostic error;
    auto file = psid::buildPsid(sampleFields(), 0x1200, sampleCode(), error);
    // A refused build returns an empty vector, so this has to stop the test before the bytes are
    // indexed.
    ASSERT_TRUE(error.message.empty()) << error;
    // Header, two address bytes and code: 124 + 2 + 128 = 254 bytes.
    ASSERT_EQ(file.size(), 0x7Cu + 2 + 0x80);

    EXPECT_EQ(std::string(file.begin(), file.begin() + 4), "PSID");
    // 16-bit words of the header by offset. The load address at 0x08 is 0 because the real one
    // travels with the data, and the 32-bit speed field is checked as its two halves at 0x12 and
    // 0x14.
    struct Field {
        size_t offset;
        unsigned value;
    } fields[] = {
        {0x04, 2},      {0x06, 0x007C}, {0x08, 0}, {0x0A, 0x1234}, {0x0C, 0x1256},
        {0x0E, 0x0100}, {0x10, 0x00FE}, {0x12, 0}, {0x14, 0},      {0x76, psid::FlagsPal6581},
        {0x78, 0},      {0x7A, 0},
    };
    for (const Field& f : fields)
        EXPECT_EQ(at16(file, f.offset), f.value) << "offset " << f.offset;
    // Reading as a C string stops at the first zero, which works here because the text is shorter
    // than its 32-byte field. The three fields start 32 bytes apart and end at 0x76, where the
    // flags begin.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&file[0x16])), "A tune");
    EXPECT_EQ(file[0x16 + 6], 0) << "text fields are zero-padded";
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&file[0x36])), "Someone");
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&file[0x56])), "2026 Somewhere");
    // The real load address opens the data, low byte first.
    EXPECT_EQ(file[0x7C], 0x00);
    EXPECT_EQ(file[0x7D], 0x12);
    // The code follows directly after the two address bytes.
    EXPECT_EQ(file[0x7E], 0x60);
}

TEST(PsidBuilder, PrgAndCodeFormsGiveTheSameFileAndReadBack) {
    // A PRG opens with its load address, low byte first, so 00 12 means 0x1200, the address the
    // other form takes as an argument.
    std::vector<uint8_t> prg = {0x00, 0x12};
    auto code = sampleCode();
    prg.insert(prg.end(), code.begin(), code.end());
    toolio::Diagnostic error;
    auto fromPrg = psid::buildPsidFromPrg(sampleFields(), prg, error);
    ASSERT_TRUE(error.message.empty()) << error;
    EXPECT_EQ(fromPrg, psid::buildPsid(sampleFields(), 0x1200, code, error));

    auto header = psid::readPsidHeader(fromPrg);
    ASSERT_TRUE(header);
    EXPECT_EQ(header->version, 2);
    EXPECT_EQ(header->dataOffset, 0x7C);
    // Zero in the header sends the reader to the first two data bytes for the effective address,
    // 0x1200. Those two bytes are not counted in dataSize, which stays at 0x80.
    EXPECT_EQ(header->loadAddress, 0);
    EXPECT_EQ(header->effectiveLoadAddress, 0x1200);
    EXPECT_EQ(header->initAddress, 0x1234);
    EXPECT_EQ(header->playAddress, 0x1256);
    EXPECT_EQ(header->songs, 0x0100);
    EXPECT_EQ(header->startSong, 0x00FE);
    EXPECT_EQ(header->speed, 0u);
    EXPECT_EQ(header->name, "A tune");
    EXPECT_EQ(header->author, "Someone");
    EXPECT_EQ(header->released, "2026 Somewhere");
    EXPECT_EQ(header->flags, psid::FlagsPal6581);
    EXPECT_EQ(header->dataSize, 0x80u);
}

TEST(PsidBuilder, FullLengthTextFieldsNeedNoTerminator) {
    PsidFields f = sampleFields();
    // 32 characters fill 0x16..0x35 completely and the author starts at 0x36 with no zero between
    // them. A reader that looked only for a terminator would return the name with "Someone"
    // attached.
    f.name = std::string(32, 'N');
    toolio::Diagnostic error;
    auto file = psid::buildPsid(f, 0x1200, sampleCode(), error);
    ASSERT_TRUE(error.message.empty()) << error;
    auto header = psid::readPsidHeader(file);
    ASSERT_TRUE(header);
    EXPECT_EQ(header->name, f.name);
    EXPECT_EQ(header->author, "Someone");
}

TEST(PsidBuilder, RefusesFieldsOutOfRange) {
    // Each case spoils one thing in an otherwise valid set of arguments. The address cases sit
    // right at the edges of the code: 0x11FF is one byte before it and 0x1280 the first byte after
    // it.
    struct Case {
        const char* what;
        void (*change)(PsidFields&, uint16_t& load, std::vector<uint8_t>& code);
    } cases[] = {
        {"init 0", [](PsidFields& f, uint16_t&, std::vector<uint8_t>&) { f.initAddress = 0; }},
        {"play 0", [](PsidFields& f, uint16_t&, std::vector<uint8_t>&) { f.playAddress = 0; }},
        {"init below the code",
         [](PsidFields& f, uint16_t&, std::vector<uint8_t>&) { f.initAddress = 0x11FF; }},
        {"play past the code",
         [](PsidFields& f, uint16_t&, std::vector<uint8_t>&) { f.playAddress = 0x1280; }},
        {"no songs", [](PsidFields& f, uint16_t&, std::vector<uint8_t>&) { f.songs = 0; }},
        {"too many songs",
         [](PsidFields& f, uint16_t&, std::vector<uint8_t>&) { f.songs = f.startSong = 257; }},
        {"start song 0", [](PsidFields& f, uint16_t&, std::vector<uint8_t>&) { f.startSong = 0; }},
        {"start song past songs",
         [](PsidFields& f, uint16_t&, std::vector<uint8_t>&) {
             // Both numbers are within 1..256 on their own; only their relation is wrong, song 255
             // of 254.
             f.startSong = 0x00FF;
             f.songs = 0x00FE;
         }},
        {"name too long",
         [](PsidFields& f, uint16_t&, std::vector<uint8_t>&) { f.name = std::string(33, 'x'); }},
        {"author too long",
         [](PsidFields& f, uint16_t&, std::vector<uint8_t>&) { f.author = std::string(33, 'x'); }},
        {"no code", [](PsidFields&, uint16_t&, std::vector<uint8_t>& c) { c.clear(); }},
        {"code past 0xFFFF",
         [](PsidFields& f, uint16_t& l, std::vector<uint8_t>&) {
             // 0xFFA0 + 0x80 = 0x10020, past the 16-bit address space. Init and play move along
             // with the load address so that they are not the reason for the refusal.
             l = 0xFFA0;
             f.initAddress = f.playAddress = 0xFFA0;
         }},
        {"load address 0",
         [](PsidFields& f, uint16_t& l, std::vector<uint8_t>&) {
             // Code at 0 would cover 0x00..0x7F, so init and play at 0x10 lie inside it and only
             // the zero load address is left to refuse.
             l = 0;
             f.initAddress = f.playAddress = 0x10;
         }},
    };
    for (const Case& c : cases) {
        // Fresh copies for each case, so one change cannot leak into the next.
        PsidFields f = sampleFields();
        uint16_t load = 0x1200;
        auto code = sampleCode();
        c.change(f, load, code);
        toolio::Diagnostic error;
        EXPECT_TRUE(psid::buildPsid(f, load, code, error).empty()) << c.what;
        EXPECT_FALSE(error.message.empty()) << c.what;
    }
    toolio::Diagnostic error;
    // A PRG holding only its load address has no code.
    EXPECT_TRUE(psid::buildPsidFromPrg(sampleFields(), std::vector<uint8_t>{0x00, 0x12}, error).empty());
    EXPECT_FALSE(error.message.empty());
}

TEST(PsidBuilder, ReaderRefusesWhatIsNotAPsidFile) {
    toolio::Diagnostic error;
    auto good = psid::buildPsid(sampleFields(), 0x1200, sampleCode(), error);
    auto badMagic = good;
    badMagic[1] = 'X';
    auto badOffset = good;
    badOffset[6] = 0x40; // data offset 0x407C, past the end
    // 0x70 bytes cut the file off inside the 0x7C-byte header.
    std::vector<uint8_t> truncated(good.begin(), good.begin() + 0x70);
    // 0x7D bytes hold the whole header but only one of the two load address bytes.
    std::vector<uint8_t> noLoadAddress(good.begin(), good.begin() + 0x7D);
    EXPECT_FALSE(psid::readPsidHeader(badMagic));
    EXPECT_FALSE(psid::readPsidHeader(badOffset));
    EXPECT_FALSE(psid::readPsidHeader(truncated));
    EXPECT_FALSE(psid::readPsidHeader(noLoadAddress));
    // The unchanged file is accepted, so the refusals above come from the damage and not from the
    // sample.
    EXPECT_TRUE(psid::readPsidHeader(good));
}

TEST(PsidBuilder, TheLibraryLoadsWhatItBuilds) {
    toolio::Diagnostic error;
    auto file = psid::buildPsid(sampleFields(), 0x1200, sampleCode(), error);
    // The tune is read from memory, so no temporary file is needed.
    SidTune tune(file.data(), static_cast<uint_least32_t>(file.size()));
    ASSERT_TRUE(tune.getStatus()) << tune.statusString();
    const SidTuneInfo* info = tune.getInfo();
    EXPECT_EQ(info->songs(), 0x0100u);
    EXPECT_EQ(info->startSong(), 0x00FEu);
    // The library reports the address taken from the data, not the zero in the header, and its
    // data length likewise leaves out the two address bytes.
    EXPECT_EQ(info->loadAddr(), 0x1200u);
    EXPECT_EQ(info->initAddr(), 0x1234u);
    EXPECT_EQ(info->playAddr(), 0x1256u);
    EXPECT_EQ(info->c64dataLen(), 0x80u);
    // Clock and chip model both come from the FlagsPal6581 word at 0x76.
    EXPECT_EQ(info->clockSpeed(), SidTuneInfo::CLOCK_PAL);
    EXPECT_EQ(info->sidModel(0), SidTuneInfo::SIDMODEL_6581);
}

} // namespace
