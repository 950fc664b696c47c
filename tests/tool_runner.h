// The editor's tools run as programs from a test: a scratch folder of the test's own, a command
// line's exit status and what it wrote to stderr, and the file helpers around them.
#pragma once

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace tool_runner {

namespace fs = std::filesystem;

inline std::string readFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

inline void writeFile(const fs::path& p, const std::string& text) {
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out << text;
}

// One word for the shell (the tests' paths hold no single quote).
inline std::string quote(const fs::path& p) { return "'" + p.string() + "'"; }

// How a command line ended, and what it wrote to stderr.
struct Result {
    int status = -1;        // the exit status; -1 when a signal ended it
    bool signalled = false; // a signal (a crash), not an exit, ended it
    std::string err;
};

// Runs command through the shell with stdout discarded and stderr kept in errFile.
inline Result run(const std::string& command, const fs::path& errFile) {
    const int raw = std::system((command + " 2>" + quote(errFile) + " >/dev/null").c_str());
    Result r;
    r.signalled = !WIFEXITED(raw);
    r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    r.err = readFile(errFile);
    return r;
}

// A scratch folder of this test's own, made empty before it and removed afterwards; run keeps the
// tool's stderr there as ErrFile.
class ScratchTest : public ::testing::Test {
  protected:
    static constexpr const char* ErrFile = "stderr.txt";

    void SetUp() override {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        dir = fs::temp_directory_path() / ("quill-tools-" + std::to_string(::getpid()) + "-" +
                                           info->test_suite_name() + "-" + info->name());
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }

    Result run(const std::string& command) const { return tool_runner::run(command, dir / ErrFile); }

    fs::path dir;
};

} // namespace tool_runner
