// Hostile files must be refused before anything is allocated for them. A test program
// that links this file refuses any single allocation above 1 GB (std::bad_alloc), so that
// a reader which trusts a length and asks for gigabytes fails its test instead of passing
// quietly on a machine with memory to spare. Only this process is limited: the outside
// oracles it starts (pydicom, DCMTK's tools) allocate as they like.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdlib>
#include <new>
#include <vector>

namespace {
constexpr std::size_t kLargestAllocation = std::size_t{1} << 30;
}  // namespace

void* operator new(std::size_t size) {
  if (size > kLargestAllocation) throw std::bad_alloc();
  if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
  throw std::bad_alloc();
}

void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace {

TEST(MemoryCeiling, AFourGigabyteBufferIsRefused) {
  EXPECT_THROW(std::vector<char>(std::size_t{4} << 30), std::bad_alloc);
  std::vector<char> small(std::size_t{1} << 20);
  EXPECT_EQ(small.size(), std::size_t{1} << 20);
}

}  // namespace
