// Hostile files must be refused before anything is allocated for them. A test program
// that links this file runs under a ceiling on its address space, so that a reader which
// trusts a length and asks for gigabytes fails its test (std::bad_alloc) instead of
// passing quietly on a machine with memory to spare.
#include <sys/resource.h>

#include <gtest/gtest.h>

#include <cstddef>
#include <new>
#include <vector>

namespace {

constexpr rlim_t kCeiling = rlim_t{3} << 30;

const bool kCeilingSet = [] {
  rlimit limit{};
  if (getrlimit(RLIMIT_AS, &limit) != 0) return false;
  if (limit.rlim_cur != RLIM_INFINITY && limit.rlim_cur <= kCeiling) return true;
  limit.rlim_cur = kCeiling;
  return setrlimit(RLIMIT_AS, &limit) == 0;
}();

TEST(MemoryCeiling, AFourGigabyteBufferIsRefused) {
  ASSERT_TRUE(kCeilingSet);
  EXPECT_THROW(std::vector<char>(std::size_t{4} << 30), std::bad_alloc);
}

}  // namespace
