// PSID version 2 files: building them from C64 code and reading their headers back.
#include "psid_builder.h"

namespace psid {

namespace {

// Serialises validated tune settings and C64 code into one byte vector, and parses such a file
// back into a header struct. The .prg entry point strips the two address bytes and hands the rest
// to the main builder, which writes them again in front of the code. The put helpers write into a
// buffer already sized, so they never grow it, and none of the helpers checks bounds: callers must
// establish the size first.
void put16(std::vector<uint8_t>& out, size_t at, uint16_t v) {
    out[at] = static_cast<uint8_t>(v >> 8);
    out[at + 1] = static_cast<uint8_t>(v & 0xFF);
}

void put32(std::vector<uint8_t>& out, size_t at, uint32_t v) {
    put16(out, at, static_cast<uint16_t>(v >> 16));
    put16(out, at + 2, static_cast<uint16_t>(v & 0xFFFF));
}

uint16_t get16(std::span<const uint8_t> in, size_t at) {
    return static_cast<uint16_t>((in[at] << 8) | in[at + 1]);
}

// A text that fills all 32 bytes has no terminator, so the count ends the loop as well as the
// zero.
std::string getText(std::span<const uint8_t> in, size_t at) {
    std::string s;
    for (size_t i = 0; i < TextFieldSize && in[at + i] != 0; ++i)
        s.push_back(static_cast<char>(in[at + i]));
    return s;
}

// The end is exclusive and 32 bits wide, because code reaching 0xFFFF ends at 0x10000.
bool inside(uint16_t address, uint32_t first, uint32_t end) { return address >= first && address < end; }

} // namespace

// The first failing check decides the message. The fault is overwritten on success too, with an
// empty message.
std::vector<uint8_t> buildPsid(const PsidFields& f, uint16_t loadAddress, std::span<const uint8_t> code,
                               toolio::Diagnostic& fault) {
    const uint32_t end = static_cast<uint32_t>(loadAddress) + static_cast<uint32_t>(code.size());
    std::string error;
    if (code.empty())
        error = "no C64 code";
    else if (loadAddress < 2)
        error = "load address below 0x0002";
    else if (end > 0x10000)
        error = "code runs past 0xFFFF";
    else if (f.initAddress == 0 || f.playAddress == 0)
        error = "init and play addresses must not be 0";
    else if (!inside(f.initAddress, loadAddress, end))
        error = "init address outside the loaded code";
    else if (!inside(f.playAddress, loadAddress, end))
        error = "play address outside the loaded code";
    else if (f.songs < 1 || f.songs > 256)
        error = "songs must be 1..256";
    else if (f.startSong < 1 || f.startSong > f.songs)
        error = "start song must be 1..songs";
    else if (f.name.size() > TextFieldSize || f.author.size() > TextFieldSize ||
             f.released.size() > TextFieldSize)
        error = "text fields hold at most 32 bytes";
    else
        error.clear();
    fault = toolio::Diagnostic{{}, 0, 0, error};
    if (!error.empty()) return {};

    // The zero fill supplies the text padding, so shorter names need no extra writes.
    std::vector<uint8_t> out(HeaderSize + 2 + code.size(), 0);
    out[0] = 'P';
    out[1] = 'S';
    out[2] = 'I';
    out[3] = 'D';
    put16(out, 0x04, Version);
    put16(out, 0x06, static_cast<uint16_t>(HeaderSize));
    put16(out, 0x08, 0); // the load address travels in the data
    put16(out, 0x0A, f.initAddress);
    put16(out, 0x0C, f.playAddress);
    put16(out, 0x0E, f.songs);
    put16(out, 0x10, f.startSong);
    put32(out, 0x12, 0); // every song on the vertical blank
    const std::string* texts[3] = {&f.name, &f.author, &f.released};
    // The three text fields are adjacent: t = 1 starts at 0x16 + 32 = 0x36.
    for (size_t t = 0; t < 3; ++t)
        for (size_t i = 0; i < texts[t]->size(); ++i)
            out[0x16 + t * TextFieldSize + i] = static_cast<uint8_t>((*texts[t])[i]);
    put16(out, 0x76, f.flags);
    // startPage, pageLength and the reserved word stay 0.
    out[HeaderSize] = static_cast<uint8_t>(loadAddress & 0xFF);
    // Low byte first, unlike the header: 0x1000 is stored as 00 10.
    out[HeaderSize + 1] = static_cast<uint8_t>(loadAddress >> 8);
    std::copy(code.begin(), code.end(), out.begin() + HeaderSize + 2);
    return out;
}

std::vector<uint8_t> buildPsidFromPrg(const PsidFields& fields, std::span<const uint8_t> prg,
                                      toolio::Diagnostic& fault) {
    if (prg.size() < 3) {
        fault = toolio::Diagnostic{{}, 0, 0, "a .prg needs a load address and at least one byte"};
        return {};
    }
    const uint16_t load = static_cast<uint16_t>(prg[0] | (prg[1] << 8));
    return buildPsid(fields, load, prg.subspan(2), fault);
}

std::optional<PsidHeader> readPsidHeader(std::span<const uint8_t> file) {
    // 0x76 is where the released text ends (0x56 + 32), so every fixed read below stays within the
    // file.
    if (file.size() < 0x76) return std::nullopt;
    const bool magic =
        (file[0] == 'P' || file[0] == 'R') && file[1] == 'S' && file[2] == 'I' && file[3] == 'D';
    if (!magic) return std::nullopt;
    PsidHeader h;
    h.version = get16(file, 0x04);
    h.dataOffset = get16(file, 0x06);
    // An offset equal to the file size passes; with a nonzero load address that gives a dataSize
    // of 0.
    if (h.dataOffset < 0x76 || h.dataOffset > file.size()) return std::nullopt;
    h.loadAddress = get16(file, 0x08);
    h.initAddress = get16(file, 0x0A);
    h.playAddress = get16(file, 0x0C);
    h.songs = get16(file, 0x0E);
    h.startSong = get16(file, 0x10);
    h.speed = (static_cast<uint32_t>(get16(file, 0x12)) << 16) | get16(file, 0x14);
    h.name = getText(file, 0x16);
    h.author = getText(file, 0x36);
    h.released = getText(file, 0x56);
    // Flags occupy 0x76 and 0x77, so the header must reach 0x78; otherwise they stay 0. The offset
    // check above already keeps this read inside the file.
    if (h.version >= 2 && h.dataOffset >= 0x78) h.flags = get16(file, 0x76);
    size_t data = h.dataOffset;
    if (h.loadAddress == 0) {
        // The embedded address needs two bytes, which the offset check does not guarantee.
        if (file.size() < data + 2) return std::nullopt;
        h.effectiveLoadAddress = static_cast<uint16_t>(file[data] | (file[data + 1] << 8));
        data += 2;
    } else {
        h.effectiveLoadAddress = h.loadAddress;
    }
    h.dataSize = file.size() - data;
    return h;
}

} // namespace psid
