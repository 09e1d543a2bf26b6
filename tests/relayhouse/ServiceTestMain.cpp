// The Relayhouse service tests run on the private bus ctest starts for them; the
// servers they need are started once here and stopped at the end.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <cstdio>
#include <cstdlib>

#include "RelayTestEnvironment.h"
#include "dcmtk/config/osconfig.h"
#include "dcmtk/oflog/oflog.h"

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  // The in-process test node speaks only of errors.
  OFLog::configure(OFLogger::ERROR_LOG_LEVEL);
  ::testing::InitGoogleTest(&argc, argv);
  if (!qEnvironmentVariableIsSet("TOLMAR_TEST_PRIVATE_BUS")) {
    std::printf(
        "The Relayhouse service tests need the private test bus; run them through ctest.\n");
    return std::getenv("CI") ? 1 : 0;
  }
  auto& environment = tolmar::relay::test::RelayTestEnvironment::Instance();
  if (!environment.SetUp()) {
    std::printf("Relayhouse service tests: %s\n", qPrintable(environment.Problem()));
    environment.TearDown();
    // A missing outside program skips the tests on a developer's machine, never on CI.
    return environment.ProgramsMissing() && !std::getenv("CI") ? 0 : 1;
  }
  const int result = RUN_ALL_TESTS();
  environment.TearDown();
  return result;
}
