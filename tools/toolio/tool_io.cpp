// Inputs read whole after checking what they are; outputs through temporaries and renames.
#include "tool_io.h"

#include <cstdio>
#include <fstream>
#include <sys/stat.h>

namespace toolio {

namespace {

template <class Buffer> bool readInto(const std::string& path, Buffer& out, std::string& error) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) {
        error = "cannot read";
        return false;
    }
    if (static_cast<uint64_t>(st.st_size) > MaxInputBytes) {
        error = "cannot read: larger than " + std::to_string(MaxInputBytes >> 20) + " MiB";
        return false;
    }
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = "cannot read";
        return false;
    }
    out.clear();
    char chunk[65536];
    while (in.read(chunk, sizeof chunk) || in.gcount() > 0) {
        out.insert(out.end(), chunk, chunk + in.gcount());
        if (out.size() > MaxInputBytes) {
            error = "cannot read: larger than " + std::to_string(MaxInputBytes >> 20) + " MiB";
            return false;
        }
    }
    if (in.bad()) {
        error = "cannot read";
        return false;
    }
    return true;
}

std::string temporaryOf(const std::string& path) { return path + ".partial"; }

bool writeOne(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (!out) return false;
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    out.close();
    return static_cast<bool>(out);
}

} // namespace

bool readFile(const std::string& path, std::string& text, std::string& error) {
    return readInto(path, text, error);
}

bool readFile(const std::string& path, std::vector<uint8_t>& bytes, std::string& error) {
    return readInto(path, bytes, error);
}

bool OutputSet::commit(std::string& error) {
    auto failAt = [&](const std::string& path) {
        error = path + ": cannot write";
        for (const auto& f : files)
            std::remove(temporaryOf(f.first).c_str());
        return false;
    };
    for (const auto& f : files) {
        // A target that exists but is no file (a folder of that name) could not be replaced.
        struct stat st {};
        if (::stat(f.first.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) return failAt(f.first);
        if (!writeOne(temporaryOf(f.first), f.second)) return failAt(f.first);
    }
    // Every temporary is complete and beside its target, so the renames only replace names.
    for (const auto& f : files)
        if (std::rename(temporaryOf(f.first).c_str(), f.first.c_str()) != 0) return failAt(f.first);
    return true;
}

bool writeFile(const std::string& path, const std::string& bytes, std::string& error) {
    OutputSet set;
    set.add(path, bytes);
    return set.commit(error);
}

} // namespace toolio
