// Builds a tune file: compiles the source, assembles the driver with its data, wraps it as PSID.
#include "psid_builder.h"
#include "sidc.h"
#include "tool_io.h"

#include <cerrno>
#include <cstring>
#include <spawn.h>
#include <sys/wait.h>

// POSIX leaves this declaration to the program; posix_spawn takes it so that the child inherits
// the environment.
extern char** environ;

namespace sidc {

namespace {

// Runs a program with arguments, no shell; true when it exits with status 0.
bool run(const std::vector<std::string>& args, std::string& error) {
    std::vector<char*> argv;
    // argv only borrows the text of args, which outlives the spawn; the list has to end in a null
    // pointer.
    for (const std::string& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    pid_t pid = 0;
    // posix_spawn returns its error number instead of setting errno, so rc is what strerror gets.
    // It does not search PATH, so args[0] must be a usable path.
    int rc = posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), environ);
    if (rc != 0) {
        error = "cannot run " + args[0] + ": " + std::strerror(rc);
        return false;
    }
    int status = 0;
    // A signal can interrupt the wait, which is then taken up again; any other error means the
    // child's status cannot be had.
    while (waitpid(pid, &status, 0) < 0)
        if (errno != EINTR) {
            error = "lost " + args[0];
            return false;
        }
    // A child killed by a signal has no exit status, so WIFEXITED is asked first.
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        error = args[0] + " failed";
        return false;
    }
    return true;
}

} // namespace

bool buildTune(const std::string& sourceText, const std::string& driverText, const std::string& tassPath,
               const std::string& workDir, const std::string& stem, std::vector<uint8_t>& sid,
               toolio::Diagnostic& fault) {
    sid.clear();
    SongFile file;
    if (!parseSource(sourceText, file, fault)) return false;
    Compiled compiled;
    if (!compile(file, compiled, fault)) return false;

    // One source: the driver, then the tables it reads.
    const std::string asmPath = workDir + "/" + stem + ".asm";
    const std::string prgPath = workDir + "/" + stem + ".prg";
    if (!toolio::writeFile(asmPath, driverText + "\n" + compiled.dataAsm, fault)) return false;
    std::string error;
    if (!run({tassPath, "-q", "-Wall", "-o", prgPath, asmPath}, error)) {
        fault = toolio::Diagnostic{asmPath, 0, 0, error};
        return false;
    }

    std::vector<uint8_t> prg;
    if (!toolio::readFile(prgPath, prg, fault)) return false;
    // Two bytes of load address and at least one of program.
    if (prg.size() < 3) {
        fault = toolio::Diagnostic{prgPath, 0, 0, "the assembler wrote no program"};
        return false;
    }
    // A PRG opens with its load address, low byte first: $00 $10 reads as $1000.
    if ((prg[0] | (prg[1] << 8)) != LoadAddress) {
        fault = toolio::Diagnostic{prgPath, 0, 0, "the driver does not load at $1000"};
        return false;
    }
    psid::PsidFields fields;
    fields.initAddress = InitAddress;
    fields.playAddress = PlayAddress;
    fields.songs = static_cast<uint16_t>(file.songs.size());
    fields.startSong = static_cast<uint16_t>(file.startSong);
    fields.name = file.title;
    fields.author = file.author;
    fields.released = file.released;
    sid = psid::buildPsidFromPrg(fields, prg, fault);
    // An empty image is the sign of failure. Naming the PRG here keeps main from blaming the
    // source file.
    if (sid.empty()) fault.file = prgPath;
    return !sid.empty();
}

} // namespace sidc
