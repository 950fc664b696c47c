// Checks shared by the fuzz harnesses: a broken promise stops the run with the reason, so that
// libFuzzer saves the input and the corpus replay fails on it.
#pragma once

#include "tool_io.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace fuzzcheck {

[[noreturn]] inline void broken(const std::string& what) {
    std::fprintf(stderr, "fuzz check failed: %s\n", what.c_str());
    std::abort();
}

inline void expect(bool ok, const std::string& what) {
    if (!ok) broken(what);
}

// Lines of a text as its readers count them: a final line without a newline counts too.
inline int lineCount(const std::string& text) {
    int lines = 1;
    for (char c : text)
        lines += c == '\n';
    return lines;
}

// The number after "line " at the start of a message, -1 when the message names no line.
inline int messageLine(const std::string& message) {
    if (message.rfind("line ", 0) != 0) return -1;
    int n = 0;
    size_t i = 5;
    if (i >= message.size() || message[i] < '0' || message[i] > '9') return -1;
    for (; i < message.size() && message[i] >= '0' && message[i] <= '9'; ++i)
        if ((n = n * 10 + (message[i] - '0')) > 100000000) return -1;
    return i < message.size() && message[i] == ':' ? n : -1;
}

// A refusal names a line of the input and says what is wrong, briefly.
inline void expectLineMessage(const std::string& message, const std::string& text) {
    const int line = messageLine(message);
    expect(line >= 1 && line <= lineCount(text), "message names no line of the input: " + message);
    expect(message.size() < 400, "message longer than 400 bytes: " + message.substr(0, 80));
}

// The same for a fault given as a diagnostic.
inline void expectLineFault(const toolio::Diagnostic& fault, const std::string& text) {
    expect(fault.line >= 1 && fault.line <= lineCount(text),
           "fault names no line of the input: " + fault.message);
    expect(fault.message.size() < 400, "message longer than 400 bytes: " + fault.message.substr(0, 80));
}

inline std::string asText(const uint8_t* data, size_t size) {
    return std::string(reinterpret_cast<const char*>(data), size);
}

} // namespace fuzzcheck
