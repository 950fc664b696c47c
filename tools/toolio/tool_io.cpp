// Inputs read whole after checking what they are; outputs through temporaries, a journal and
// renames that can be undone; the one formatter of the tools' messages.
#include "tool_io.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <iostream>
#include <set>
#include <sys/stat.h>
#include <unistd.h>

namespace toolio {

namespace {

// Reads inputs through one checked descriptor and replaces a group of output files together. A
// commit first settles the leftovers of an earlier run, then writes each new file beside its
// target, then the journal, then renames. The complete journal is the turning point: without it
// leftovers are deleted or moved back, with it the renames are carried on. It is found by the
// first target's name, so the next run has to name the same file first.
RenameFunction renameHook = nullptr;

// Callers read errno after a failure, so a replacement function has to set it too.
int renamePath(const std::string& from, const std::string& to) {
    return renameHook ? renameHook(from.c_str(), to.c_str()) : std::rename(from.c_str(), to.c_str());
}

// The length of the UTF-8 sequence at s[i], or 0 when it is malformed (overlong forms, surrogates
// and code points past U+10FFFF included).
size_t sequenceAt(std::string_view s, size_t i) {
    const auto byte = [&](size_t k) { return static_cast<unsigned char>(s[k]); };
    const unsigned char b = byte(i);
    if (b < 0x80) return 1;
    size_t n = 0;
    char32_t cp = 0, least = 0;
    // The lead byte gives the length, its payload bits and the least code point that needs that
    // length. E2 82 AC starts with 2, takes six bits from each following byte and ends as 20AC.
    if ((b & 0xE0) == 0xC0)
        n = 2, cp = b & 0x1F, least = 0x80;
    else if ((b & 0xF0) == 0xE0)
        n = 3, cp = b & 0x0F, least = 0x800;
    else if ((b & 0xF8) == 0xF0)
        n = 4, cp = b & 0x07, least = 0x10000;
    else
        return 0;
    if (i + n > s.size()) return 0;
    for (size_t k = 1; k < n; ++k) {
        if ((byte(i + k) & 0xC0) != 0x80) return 0;
        cp = cp << 6 | (byte(i + k) & 0x3F);
    }
    // C0 80 decodes to 0, below the 0x80 that two bytes must reach, and is refused as overlong; ED
    // A0 80 decodes to the surrogate D800.
    if (cp < least || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
    return n;
}

// s as valid UTF-8 without control characters, for a message.
std::string printable(std::string_view s) {
    std::string out;
    out.reserve(s.size());
    for (size_t i = 0; i < s.size();) {
        const size_t n = sequenceAt(s, i);
        if (n == 0) {
            out += "\xEF\xBF\xBD";
            // Only one byte is skipped, so decoding starts afresh at the next: E2 followed by 41
            // gives the replacement character and then A.
            ++i;
        } else if (n == 1 && (static_cast<unsigned char>(s[i]) < 0x20 || s[i] == 0x7F)) {
            out += '?';
            ++i;
        } else {
            out.append(s.substr(i, n));
            i += n;
        }
    }
    return out;
}

std::string reason(int error) { return std::strerror(error); }

std::string tooLarge() { return "cannot read: larger than " + std::to_string(MaxInputBytes >> 20) + " MiB"; }

// Opens without waiting (a pipe with no writer would block a plain open) and checks the kind of file
// on the descriptor itself, so nothing can be swapped in between.
template <class Buffer> bool readInto(const std::string& path, Buffer& out, Diagnostic& fault) {
    fault = Diagnostic{path, 0, 0, {}};
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        fault.message = "cannot read: " + reason(errno);
        return false;
    }
    // Closes the descriptor on every way out. The messages take errno before it runs, so a close
    // cannot change the reason given.
    struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{fd};
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        fault.message = "cannot read: " + reason(errno);
        return false;
    }
    if (!S_ISREG(st.st_mode)) {
        fault.message = S_ISDIR(st.st_mode)                          ? "cannot read: a folder, not a file"
                        : S_ISFIFO(st.st_mode)                       ? "cannot read: a pipe, not a file"
                        : S_ISCHR(st.st_mode) || S_ISBLK(st.st_mode) ? "cannot read: a device, not a file"
                                                                     : "cannot read: not a regular file";
        return false;
    }
    if (static_cast<uint64_t>(st.st_size) > MaxInputBytes) {
        fault.message = tooLarge();
        return false;
    }
    // Until here a failure leaves the caller's buffer as it was; a read that fails later leaves
    // the part already read.
    out.clear();
    out.reserve(static_cast<size_t>(st.st_size));
    char chunk[65536];
    for (;;) {
        const ssize_t got = ::read(fd, chunk, sizeof chunk);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) {
            fault.message = "cannot read: " + reason(errno);
            return false;
        }
        if (got == 0) break;
        // A file that grows while it is read is held to the same limit.
        if (out.size() + static_cast<size_t>(got) > MaxInputBytes) {
            fault.message = tooLarge();
            return false;
        }
        out.insert(out.end(), chunk, chunk + got);
    }
    return true;
}

bool exists(const std::string& path) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0;
}

std::string folderOf(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

// Makes the renames in a folder durable.
void syncFolder(const std::string& folder) {
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

void syncFolders(const std::vector<std::string>& targets) {
    std::set<std::string> folders;
    for (const std::string& t : targets)
        folders.insert(folderOf(t));
    for (const std::string& f : folders)
        syncFolder(f);
}

// Writes a whole file and flushes it to the disk; false with errno kept.
bool writeDurably(const std::string& path, const std::string& bytes) {
    // O_TRUNC drops the content of a leftover with this name. O_NOFOLLOW makes the open fail when
    // the name is a symbolic link, so the file it points to is not written.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0666);
    if (fd < 0) return false;
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            // A write of nothing sets no errno, so EIO stands in. The value is saved because close
            // may overwrite it.
            const int e = n < 0 ? errno : EIO;
            ::close(fd);
            errno = e;
            return false;
        }
        done += static_cast<size_t>(n);
    }
    if (::fsync(fd) != 0) {
        const int e = errno;
        ::close(fd);
        errno = e;
        return false;
    }
    return ::close(fd) == 0;
}

constexpr const char* JournalHead = "toolio output set\n";
constexpr const char* JournalEnd = "end\n";

// The targets a journal names; false when it is missing or was cut short.
bool readJournal(const std::string& path, std::vector<std::string>& targets) {
    std::string text;
    Diagnostic ignored;
    if (!exists(path) || !readFile(path, text, ignored)) return false;
    const std::string head = JournalHead, end = JournalEnd;
    // The length test keeps the head and the end from overlapping in a short text. The last bytes
    // tell a whole journal from one cut off while it was written.
    if (text.rfind(head, 0) != 0 || text.size() < head.size() + end.size() ||
        text.compare(text.size() - end.size(), end.size(), end) != 0)
        return false;
    targets.clear();
    size_t at = head.size();
    const size_t stop = text.size() - end.size();
    while (at < stop) {
        const size_t nl = text.find('\n', at);
        // A last name without its own newline runs into the end mark: "/aend" has its newline past
        // stop, so the journal is refused.
        if (nl == std::string::npos || nl > stop) return false;
        targets.push_back(text.substr(at, nl - at));
        at = nl + 1;
    }
    return !targets.empty();
}

// The journal holds full paths so that a later run from another working folder still finds the
// files. When the current folder cannot be had, the path stays relative.
std::string absolute(const std::string& path) {
    if (!path.empty() && path[0] == '/') return path;
    char buffer[4096];
    if (!::getcwd(buffer, sizeof buffer)) return path;
    return std::string(buffer) + "/" + path;
}

} // namespace

std::string format(const Diagnostic& d) {
    std::string s = printable(d.file);
    if (d.line > 0) {
        s += ":" + std::to_string(d.line);
        if (d.column > 0) s += ":" + std::to_string(d.column);
    }
    return s + ": " + printable(d.message);
}

void report(std::ostream& out, const Diagnostic& d) { out << format(d) << "\n"; }

void report(const Diagnostic& d) { report(std::cerr, d); }

bool findMalformedUtf8(std::string_view text, int& line, int& column) {
    line = 1;
    column = 1;
    for (size_t i = 0; i < text.size();) {
        const size_t n = sequenceAt(text, i);
        if (n == 0) return true;
        if (text[i] == '\n') {
            ++line;
            column = 1;
        } else {
            ++column;
        }
        i += n;
    }
    return false;
}

// The column goes into the message and the field stays 0, so format prints "a.txt:3: malformed
// UTF-8 at column 5".
Diagnostic malformedUtf8(const std::string& file, int line, int column) {
    return Diagnostic{file, line, 0, "malformed UTF-8 at column " + std::to_string(column)};
}

bool readFile(const std::string& path, std::string& bytes, Diagnostic& fault) {
    return readInto(path, bytes, fault);
}

bool readFile(const std::string& path, std::vector<uint8_t>& bytes, Diagnostic& fault) {
    return readInto(path, bytes, fault);
}

bool checkText(const std::string& file, std::string& text, Diagnostic& fault) {
    // A spreadsheet or an editor on another system may start the file with a byte-order mark.
    if (text.rfind("\xEF\xBB\xBF", 0) == 0) text.erase(0, 3);
    int line = 0, column = 0;
    if (findMalformedUtf8(text, line, column)) {
        fault = malformedUtf8(file, line, column);
        return false;
    }
    return true;
}

bool readText(const std::string& path, std::string& text, Diagnostic& fault) {
    return readFile(path, text, fault) && checkText(path, text, fault);
}

// The suffixes are added to the full path, so these names lie in the target's own folder and a
// rename between them stays on one file system.
std::string partialOf(const std::string& target) { return target + ".partial"; }
std::string asideOf(const std::string& target) { return target + ".old"; }
std::string journalOf(const std::string& firstTarget) { return firstTarget + ".journal"; }

void setRenameForTests(RenameFunction rename) { renameHook = rename; }

bool recoverSet(const std::vector<std::string>& targets, std::vector<Diagnostic>& notices,
                Diagnostic& fault) {
    if (targets.empty()) return true;
    const std::string journal = journalOf(targets.front());
    std::vector<std::string> listed;
    if (readJournal(journal, listed)) {
        // Every new file was complete before the journal was written: put each in place.
        for (const std::string& t : listed) {
            // No new file beside the target means it was already renamed into place, so finishing
            // can itself be interrupted and taken up again.
            if (!exists(partialOf(t))) continue;
            // An old file already set aside is kept: moving the target again would overwrite it.
            if (exists(t) && !exists(asideOf(t)) && renamePath(t, asideOf(t)) != 0) {
                fault =
                    Diagnostic{t, 0, 0, "cannot finish the set an interrupted run left: " + reason(errno)};
                return false;
            }
            if (renamePath(partialOf(t), t) != 0) {
                fault =
                    Diagnostic{t, 0, 0, "cannot finish the set an interrupted run left: " + reason(errno)};
                return false;
            }
        }
        // The renames are synced before the journal goes, and the old files go last. A run stopped
        // between those two removals leaves old files beside their targets, which the branch
        // without a journal deletes.
        syncFolders(listed);
        std::remove(journal.c_str());
        for (const std::string& t : listed)
            std::remove(asideOf(t).c_str());
        notices.push_back(Diagnostic{targets.front(), 0, 0,
                                     "finished the set of " + std::to_string(listed.size()) +
                                         " files an interrupted run left"});
        return true;
    }
    // No complete journal: no target was replaced yet, and the new files may be cut short.
    bool undid = exists(journal);
    std::remove(journal.c_str());
    for (const std::string& t : targets) {
        if (exists(partialOf(t))) {
            std::remove(partialOf(t).c_str());
            undid = true;
        }
        // With the target in place, the old file is a remnant of a finished set and is deleted.
        // With the target missing, it is the previous content and is moved back.
        if (exists(asideOf(t))) {
            if (exists(t))
                std::remove(asideOf(t).c_str());
            else if (renamePath(asideOf(t), t) != 0) {
                fault = Diagnostic{t, 0, 0, "cannot undo the set an interrupted run left: " + reason(errno)};
                return false;
            }
            undid = true;
        }
    }
    if (undid)
        notices.push_back(
            Diagnostic{targets.front(), 0, 0, "undid the unfinished set an interrupted run left"});
    return true;
}

bool OutputSet::commit(Diagnostic& fault) {
    said.clear();
    // targets[i] belongs to files[i]: the work is done on the full path, while faults name the
    // path as the caller gave it.
    std::vector<std::string> targets;
    for (const auto& f : files)
        targets.push_back(absolute(f.first));
    if (targets.empty()) return true;
    for (size_t i = 0; i < targets.size(); ++i)
        if (targets[i].find('\n') != std::string::npos) {
            fault = Diagnostic{files[i].first, 0, 0, "cannot write: a line break in the name"};
            return false;
        }
    // Runs before any new temporary exists, since it would take those for leftovers and rename or
    // delete them.
    if (!recoverSet(targets, said, fault)) return false;
    for (Diagnostic& n : said)
        n.file = files.front().first;

    const std::string journal = journalOf(targets.front());
    // Touches the temporaries and the journal, not targets or old files, so it is enough only
    // while every target is in its original state.
    auto cleanUp = [&] {
        for (const std::string& t : targets)
            std::remove(partialOf(t).c_str());
        std::remove(journal.c_str());
    };
    auto failAt = [&](size_t i, const std::string& why) {
        fault = Diagnostic{files[i].first, 0, 0, "cannot write: " + why};
        cleanUp();
        return false;
    };
    for (size_t i = 0; i < targets.size(); ++i) {
        // A target that exists but is no file (a folder of that name) could not be replaced.
        struct stat st {};
        // lstat does not follow links, so a symbolic link at the target is refused too; a target
        // that does not exist passes.
        if (::lstat(targets[i].c_str(), &st) == 0 && !S_ISREG(st.st_mode))
            return failAt(i, S_ISDIR(st.st_mode) ? "a folder is in the way"
                                                 : "something not a file is in the way");
        if (!writeDurably(partialOf(targets[i]), files[i].second)) return failAt(i, reason(errno));
    }
    // The journal marks every new file complete: from here an interrupted run is finished, not undone.
    std::string list = JournalHead;
    for (const std::string& t : targets)
        list += t + "\n";
    list += JournalEnd;
    if (!writeDurably(journal, list)) return failAt(0, reason(errno));
    // Syncs the journal's folder entry before the first rename comes to depend on it.
    syncFolder(folderOf(journal));

    // Old files aside, new ones in place, target by target; any failure puts back what was moved.
    std::vector<bool> aside(targets.size(), false), placed(targets.size(), false);
    for (size_t i = 0; i < targets.size(); ++i) {
        int error = 0;
        if (exists(targets[i])) {
            if (renamePath(targets[i], asideOf(targets[i])) != 0)
                error = errno;
            else
                aside[i] = true;
        }
        if (error == 0) {
            if (renamePath(partialOf(targets[i]), targets[i]) != 0)
                error = errno;
            else
                placed[i] = true;
        }
        if (error == 0) continue;
        bool restored = true;
        // Walks back from i itself, whose old file may be aside although its new one failed: for i
        // = 2 it visits 2, 1, 0. Moving an old file back replaces the new one; a placed target
        // that had no old file is removed.
        for (size_t k = i + 1; k-- > 0;) {
            if (aside[k])
                restored = renamePath(asideOf(targets[k]), targets[k]) == 0 && restored;
            else if (placed[k])
                restored = std::remove(targets[k].c_str()) == 0 && restored;
        }
        if (!restored) {
            // The journal stays, so the next run finishes the set.
            fault = Diagnostic{files[i].first, 0, 0,
                               "cannot write: " + reason(error) +
                                   "; the set is half replaced and the next run finishes it"};
            return false;
        }
        return failAt(i, reason(error));
    }
    syncFolders(targets);
    // The set counts as done once the journal is gone. Old files left after that are only
    // remnants, deleted here or by the next run over these targets.
    std::remove(journal.c_str());
    for (size_t i = 0; i < targets.size(); ++i)
        if (aside[i]) std::remove(asideOf(targets[i]).c_str());
    return true;
}

bool commitReported(OutputSet& set, std::ostream& err) {
    Diagnostic fault;
    const bool written = set.commit(fault);
    // Notices come before the fault and are printed on success as well, since recovery may have
    // changed files even when the commit then failed.
    for (const Diagnostic& n : set.notices())
        report(err, n);
    if (!written) report(err, fault);
    return written;
}

bool commitReported(OutputSet& set) { return commitReported(set, std::cerr); }

bool writeFile(const std::string& path, const std::string& bytes, Diagnostic& fault) {
    OutputSet set;
    set.add(path, bytes);
    const bool ok = set.commit(fault);
    // Notices are printed here in either case, while the fault goes back to the caller unprinted.
    for (const Diagnostic& n : set.notices())
        report(n);
    return ok;
}

} // namespace toolio
