// Giving back the pages of compiled-in bytes: read-only file pages leave and come back unchanged;
// heap, writable and relocated data are never dropped, since that would lose what they hold.
#include "display/skins.h"
#include "platform/platform.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <numeric>
#include <vector>

#include <unistd.h>

namespace {

// True when the page holding p is mapped into the process now (bit 63 of its pagemap entry).
bool resident(const void* p) {
    FILE* f = std::fopen("/proc/self/pagemap", "rb");
    if (!f) return true;
    const long page = sysconf(_SC_PAGESIZE);
    uint64_t entry = 0;
    const long index = static_cast<long>(reinterpret_cast<uintptr_t>(p) / static_cast<uintptr_t>(page));
    const bool read = std::fseek(f, index * 8, SEEK_SET) == 0 && std::fread(&entry, 8, 1, f) == 1;
    std::fclose(f);
    return !read || (entry >> 63) != 0;
}

uint64_t sum(const unsigned char* p, size_t n) { return std::accumulate(p, p + n, uint64_t{0}); }

constexpr size_t Span = 16 * 4096;

// Pointers the loader relocates at start-up (a position-independent program keeps them in the
// part of its data that is made read-only after relocation).
constexpr const char* Letters = "abcdefghij";
constexpr std::array<const char*, 2048> makePointers() {
    std::array<const char*, 2048> a{};
    for (size_t i = 0; i < a.size(); ++i)
        a[i] = Letters + i % 10;
    return a;
}
extern const std::array<const char*, 2048> Pointers;
const std::array<const char*, 2048> Pointers = makePointers();

unsigned char writable[Span];

} // namespace

TEST(CompiledInBytes, ReadOnlyPagesLeaveAndComeBackUnchanged) {
    const unsigned char* bytes = storedSkinPictures();
    const size_t size = storedSkinPicturesSize();
    const uint64_t before = sum(bytes, size);
    const unsigned char* middle = bytes + size / 2;
    ASSERT_TRUE(resident(middle));
    platform::forgetCompiledInBytes(bytes, size);
    EXPECT_FALSE(resident(middle)) << "the picture's pages were kept";
    EXPECT_EQ(sum(bytes, size), before);
    EXPECT_TRUE(resident(middle));
}

TEST(CompiledInBytes, OtherMemoryKeepsWhatItHolds) {
    std::vector<unsigned char> heap(Span);
    for (size_t i = 0; i < Span; ++i)
        heap[i] = writable[i] = static_cast<unsigned char>(i * 7 + 1);
    const uint64_t expected = sum(heap.data(), Span);
    platform::forgetCompiledInBytes(heap.data(), Span);
    platform::forgetCompiledInBytes(writable, Span);
    platform::forgetCompiledInBytes(Pointers.data(), sizeof Pointers);
    EXPECT_EQ(sum(heap.data(), Span), expected) << "heap";
    EXPECT_EQ(sum(writable, Span), expected) << "writable static data";
    for (size_t i = 0; i < Pointers.size(); ++i)
        ASSERT_EQ(Pointers[i], Letters + i % 10) << "relocated data, entry " << i;
    // A range holding no whole page changes nothing either.
    platform::forgetCompiledInBytes(storedSkinPictures() + 1, 100);
    platform::forgetCompiledInBytes(nullptr, 1 << 20);
}
