// The Relayhouse's unit tests: one process, so the PostgreSQL server of the queue
// tests starts once.
#include <gtest/gtest.h>

#include <QCoreApplication>

#include "../database/TestDatabases.h"

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  tolmar::db::test::RegisterTestDatabaseEnvironment();
  return RUN_ALL_TESTS();
}
