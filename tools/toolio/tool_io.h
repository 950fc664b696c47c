// Reading inputs and writing outputs for the editor tools. An input is a regular file of at most
// MaxInputBytes; outputs appear all together or not at all: each is written to a temporary file
// beside its target ("NAME.partial") and renamed into place only when every one was written.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace toolio {

constexpr size_t MaxInputBytes = size_t{64} << 20;

// The whole file. False with error "cannot read" (or why) for a missing or unreadable file, a
// folder or other non-regular file, or one larger than MaxInputBytes.
bool readFile(const std::string& path, std::string& text, std::string& error);
bool readFile(const std::string& path, std::vector<uint8_t>& bytes, std::string& error);

class OutputSet {
  public:
    void add(std::string path, std::string bytes) { files.emplace_back(std::move(path), std::move(bytes)); }
    void add(std::string path, const std::vector<uint8_t>& bytes) {
        add(std::move(path), std::string(bytes.begin(), bytes.end()));
    }
    // Writes every file; false with error "PATH: cannot write" when one fails, and then no target
    // has changed and no temporary is left.
    bool commit(std::string& error);

  private:
    std::vector<std::pair<std::string, std::string>> files;
};

// One output file, written the same way.
bool writeFile(const std::string& path, const std::string& bytes, std::string& error);

} // namespace toolio
