// Letting go of pages of the program's own read-only data, on Linux: what the desktop and the
// headless platforms' forgetCompiledInBytes do.
#pragma once

#include <cstddef>
#include <cstdint>

#if defined(__linux__) && !defined(__EMSCRIPTEN__)
#include <link.h>
#include <sys/mman.h>
#include <unistd.h>
#endif

namespace platform {

#if defined(__linux__) && !defined(__EMSCRIPTEN__)

namespace readonly {

struct Pages {
    uintptr_t first = 0;
    uintptr_t last = 0; // one past the end
    bool inside = false;
};

// Sets inside when the pages lie in a loaded segment that is only readable (neither writable nor
// executable) and outside the part relocated at load time (PT_GNU_RELRO): such pages are the
// file's bytes as they are, never written by the process.
inline int findSegment(dl_phdr_info* info, size_t, void* data) {
    auto* p = static_cast<Pages*>(data);
    bool inSegment = false;
    for (int i = 0; i < info->dlpi_phnum; ++i) {
        const ElfW(Phdr)& h = info->dlpi_phdr[i];
        const uintptr_t start = info->dlpi_addr + h.p_vaddr;
        const uintptr_t end = start + h.p_filesz;
        const bool overlaps = p->first < end && start < p->last;
        if (h.p_type == PT_GNU_RELRO && overlaps) return 0;
        if (h.p_type == PT_LOAD && h.p_flags == PF_R && p->first >= start && p->last <= end) inSegment = true;
    }
    p->inside = p->inside || inSegment;
    return 0;
}

} // namespace readonly

// The whole pages within [bytes, bytes + size) leave the process's memory when they hold nothing
// but read-only bytes of a loaded file; they come back from the file when read again. Anything
// else (heap, writable or relocated data, a partial page) is left as it is, since dropping such
// pages would lose what they hold.
inline void releaseReadOnlyPages(const void* bytes, size_t size) {
    const long pageSize = sysconf(_SC_PAGESIZE);
    if (!bytes || pageSize <= 0) return;
    const uintptr_t page = static_cast<uintptr_t>(pageSize);
    const uintptr_t at = reinterpret_cast<uintptr_t>(bytes);
    if (size > UINTPTR_MAX - at) return;
    readonly::Pages p;
    p.first = (at + page - 1) / page * page;
    p.last = (at + size) / page * page;
    if (p.last <= p.first) return;
    dl_iterate_phdr(readonly::findSegment, &p);
    if (!p.inside) return;
    // The page-aligned start as an offset into the caller's pointer, not a pointer made from an integer.
    auto* start = const_cast<unsigned char*>(static_cast<const unsigned char*>(bytes) + (p.first - at));
    madvise(start, p.last - p.first, MADV_DONTNEED);
}

#else

inline void releaseReadOnlyPages(const void*, size_t) {}

#endif

} // namespace platform
