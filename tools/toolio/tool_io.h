// Reading inputs, writing outputs and reporting faults for the editor tools. An input is a regular
// file of at most MaxInputBytes; a text source is valid UTF-8, read without its byte-order mark.
// Outputs appear all together or not at all: an output set is written to temporaries beside its
// targets, the old files are moved aside, and a failed step puts them back. A run killed half way
// leaves a journal from which the next run over the same targets finishes or undoes the set.
#pragma once

#include <cstddef>
#include <cstdint>
#include <ostream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace toolio {

constexpr size_t MaxInputBytes = size_t{64} << 20;

// One fault (or notice) about a file: 1-based line and column, 0 where there is none.
struct Diagnostic {
    std::string file;
    int line = 0;
    int column = 0;
    std::string message;
};

// "file:line:column: message", "file:line: message" or "file: message"; the one formatter every
// tool prints with. The result is valid UTF-8 whatever the parts hold: a malformed byte becomes
// U+FFFD and a control character '?', so a message never carries raw bytes of a bad source.
std::string format(const Diagnostic& d);
// format(d) and a newline to out.
void report(std::ostream& out, const Diagnostic& d);
// ... to stderr.
void report(const Diagnostic& d);
// format(d), for messages of tests and of callers that stream.
inline std::ostream& operator<<(std::ostream& out, const Diagnostic& d) { return out << format(d); }

// A fault thrown from deep inside a parser; the file is filled in by whoever knows it.
class DiagnosticError : public std::runtime_error {
  public:
    explicit DiagnosticError(Diagnostic d) : std::runtime_error(d.message), diagnostic(std::move(d)) {}
    Diagnostic diagnostic;
};

// Where text stops being valid UTF-8: its 1-based line and column (columns count characters);
// false when it is valid throughout.
bool findMalformedUtf8(std::string_view text, int& line, int& column);
// The diagnostic for it: line set, message "malformed UTF-8 at column N".
Diagnostic malformedUtf8(const std::string& file, int line, int column);

// The whole file. False with fault "cannot read: why" for a missing or unreadable file, a folder,
// a pipe, a device or a file larger than MaxInputBytes; nothing is waited for.
bool readFile(const std::string& path, std::string& bytes, Diagnostic& fault);
bool readFile(const std::string& path, std::vector<uint8_t>& bytes, Diagnostic& fault);
// A text source: readFile, the UTF-8 byte-order mark at its start dropped, and refused when it is
// not valid UTF-8.
bool readText(const std::string& path, std::string& text, Diagnostic& fault);
// The same checks for text already in memory (a parser called as a library).
bool checkText(const std::string& file, std::string& text, Diagnostic& fault);

class OutputSet {
  public:
    void add(std::string path, std::string bytes) { files.emplace_back(std::move(path), std::move(bytes)); }
    void add(std::string path, const std::vector<uint8_t>& bytes) {
        add(std::move(path), std::string(bytes.begin(), bytes.end()));
    }
    // Writes every file. First finishes or undoes what an interrupted run over the same targets
    // left (noted in notices()). False with fault "PATH: cannot write: why" when a step fails, and
    // then every target is as it was and nothing of the set is left behind.
    bool commit(Diagnostic& fault);
    // What committing found and did about an interrupted earlier run, to be reported.
    const std::vector<Diagnostic>& notices() const { return said; }

  private:
    std::vector<std::pair<std::string, std::string>> files;
    std::vector<Diagnostic> said;
};

// Commits the set as every tool does: what committing did about an interrupted earlier run, and
// on failure why, reported to err (stderr when not given). True when every file was written.
bool commitReported(OutputSet& set, std::ostream& err);
bool commitReported(OutputSet& set);

// One output file, written the same way; notices go to stderr.
bool writeFile(const std::string& path, const std::string& bytes, Diagnostic& fault);

// The leftovers of an interrupted set over these targets: finished when its journal says every new
// file was complete, undone otherwise. Notices say which; false when a leftover cannot be handled.
bool recoverSet(const std::vector<std::string>& targets, std::vector<Diagnostic>& notices, Diagnostic& fault);

// Names an output set uses beside a target.
std::string partialOf(const std::string& target); // the new file while it is written
std::string asideOf(const std::string& target);   // the old file while the set is replaced
std::string journalOf(const std::string& firstTarget);

// Test seam: replaces rename(2) for output sets; nullptr restores it.
using RenameFunction = int (*)(const char* from, const char* to);
void setRenameForTests(RenameFunction rename);

} // namespace toolio
