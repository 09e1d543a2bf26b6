/*
 * Prepares a database on one engine for each test. When that engine is PostgreSQL, SetUp first
 * makes sure the server is running. It then wipes that engine's database, opens a DbConnection
 * through the engine's ODBC DSN and creates the schema, leaving the connection in m_db for the
 * test body. EngineTest takes the engine from the gtest parameter. TOLMAR_ON_BOTH_ENGINES
 * instantiates a suite once for SQLite and once for PostgreSQL, so every TEST_P runs twice, and
 * child processes can reach the same database by DsnName.
 */
#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "TestDatabases.h"
#include "database/DatabaseSchema.h"
#include "database/DbConnection.h"
#include "MissingOracle.h"

namespace tolmar::db::test {

// Runs a test on each engine with a fresh database holding the whole schema.
// PostgreSQL cases are skipped only when its server programs are not installed.
template <typename Param>
class EngineFixtureBase : public ::testing::TestWithParam<Param> {
 protected:
  virtual Engine CurrentEngine() const = 0;

  void SetUp() override {
    auto& databases = TestDatabases::Instance();
    QString reason;
    // A server that is installed but cannot be brought up is a failure. Only a missing
    // installation, reported through `missing`, takes the oracle-missing path.
    if (CurrentEngine() == Engine::Postgres) {
      bool missing = false;
      if (!databases.EnsurePostgres(reason, missing)) {
        if (missing) TOLMAR_ORACLE_MISSING() << reason.toStdString();
        FAIL() << reason.toStdString();
      }
    }
    // The wipe runs before every test, so rows left by an earlier test or by the other engine's
    // run never reach the counts a test checks.
    ASSERT_TRUE(databases.Wipe(CurrentEngine(), reason)) << reason.toStdString();
    m_db = std::make_unique<DbConnection>();
    ASSERT_TRUE(m_db->Open(Connect())) << m_db->LastError().toStdString();
    ASSERT_TRUE(CreateSchema(*m_db)) << m_db->LastError().toStdString();
  }

  // Closes the connection after each test, before the next SetUp wipes the database again.
  void TearDown() override { m_db.reset(); }

  // Builds the connection string as "ODBC;DSN=" followed by the engine's DSN name. The `--dsn`
  // option given to the tool names the same source.
  QString Connect() const { return QStringLiteral("ODBC;DSN=") + TestDatabases::DsnName(CurrentEngine()); }

  std::unique_ptr<DbConnection> m_db;
};

class EngineTest : public EngineFixtureBase<Engine> {
 protected:
  Engine CurrentEngine() const override { return GetParam(); }
};

inline std::string EngineName(Engine engine) {
  // These names become the suffixes of the instantiated test names. Any engine other than Sqlite
  // is named Postgres.
  return engine == Engine::Sqlite ? "Sqlite" : "Postgres";
}

#define TOLMAR_ON_BOTH_ENGINES(Suite)                                                          \
  INSTANTIATE_TEST_SUITE_P(Engines, Suite,                                                     \
                           ::testing::Values(::tolmar::db::test::Engine::Sqlite,               \
                                             ::tolmar::db::test::Engine::Postgres),            \
                           [](const auto& info) { return ::tolmar::db::test::EngineName(info.param); })

}  // namespace tolmar::db::test
