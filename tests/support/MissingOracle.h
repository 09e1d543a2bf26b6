#pragma once
// A test that needs an outside program or data file (DCMTK's tools, pydicom's files, a PostgreSQL
// server, one of our own plug-ins) skips when it is missing on a developer's machine, but fails
// when CI is set: there a missing oracle means an install step is broken, and a quiet skip would
// hide it. Use it like TOLMAR_ORACLE_MISSING(): `TOLMAR_ORACLE_MISSING() << "dcmdump is not installed";`
#include <gtest/gtest.h>

#include <cstdlib>
#include "MissingOracle.h"

namespace tolmar::test {
inline ::testing::TestPartResult::Type OracleMissingResult() {
  const char* ci = std::getenv("CI");
  return ci && *ci ? ::testing::TestPartResult::kFatalFailure : ::testing::TestPartResult::kSkip;
}
}  // namespace tolmar::test

#define TOLMAR_ORACLE_MISSING()                                                                  \
  return ::testing::internal::AssertHelper(::tolmar::test::OracleMissingResult(), __FILE__,      \
                                           __LINE__, "oracle missing") = ::testing::Message()
