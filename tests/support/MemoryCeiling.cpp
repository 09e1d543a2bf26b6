// Hostile files must be refused before anything is allocated for them. In a test program
// that links this file, asking for more than 1 GB at once ends the process with a message,
// so that a reader which trusts a length and asks for gigabytes fails its test, even where
// the library would catch std::bad_alloc and report an ordinary error, and even on a
// machine with memory to spare. Only this process is watched: the outside oracles it
// starts (pydicom, DCMTK's tools) allocate as they like.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <vector>

namespace {
constexpr std::size_t kLargestAllocation = std::size_t{1} << 30;
}  // namespace

void* operator new(std::size_t size) {
  if (size > kLargestAllocation) {
    std::fprintf(stderr, "allocation of %zu bytes refused: no test input may ask for that much\n", size);
    std::abort();
  }
  if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
  throw std::bad_alloc();
}

void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace {

TEST(MemoryCeilingDeathTest, AFourGigabyteBufferEndsTheTest) {
  EXPECT_DEATH(std::vector<char>(std::size_t{4} << 30), "allocation of 4294967296 bytes refused");
  std::vector<char> small(std::size_t{1} << 20);
  EXPECT_EQ(small.size(), std::size_t{1} << 20);
}

}  // namespace
