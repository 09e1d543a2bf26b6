// The report writer's model test program. It also serves as the child process
// of the concurrency test: "--store-reports DSN STUDY COUNT" stores COUNT new
// reports of the study and prints their keys.
#include <gtest/gtest.h>

#include <QFile>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <cstring>

#include "ReporterTestSupport.h"

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  // Settings and report pictures of this process stay in a folder of its own.
  QTemporaryDir home;
  qputenv("XDG_CONFIG_HOME", QFile::encodeName(home.filePath("config")));
  qputenv("XDG_DATA_HOME", QFile::encodeName(home.filePath("data")));
  QGuiApplication app(argc, argv);
  if (argc == 5 && std::strcmp(argv[1], "--store-reports") == 0) {
    return tolmar::reporter::test::StoreReportsChild(argv[2], std::atoi(argv[3]),
                                                     std::atoi(argv[4]));
  }
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
