// The archive manager's model tests: one Qt application object (results of
// the worker threads arrive through its event queue) and the test databases.
#include <gtest/gtest.h>

#include <QCoreApplication>

#include "TestDatabases.h"

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  tolmar::db::test::RegisterTestDatabaseEnvironment();
  return RUN_ALL_TESTS();
}
