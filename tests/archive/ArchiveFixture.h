/*
 * Supplies each archive test with a freshly wiped SQLite database holding the schema, plus a row
 * writer for it, and builds the document on demand with its reader, layout book, child loader and
 * scripted prompts. ScriptedDocumentPrompts answers yes/no questions from a queue and records
 * every question asked. DeferredChildLoader keeps child requests in a queue until the test calls
 * DeliverAll, which reads them through the reader and hands each result to the completion
 * callback. MakeDoc must run after SetUp, because the reader and layouts are built over m_db.
 * TearDown releases the document first and the connection last, the reverse of the order in which
 * they are built on one another.
 */
#pragma once

#include <gtest/gtest.h>

#include <QDate>
#include <deque>
#include <memory>

#include "ArchiveTestData.h"
#include "EngineFixture.h"
#include "TestDatabases.h"
#include "archive/browser/ArchiveReader.h"
#include "archive/browser/CStowmarkDoc.h"
#include "database/DatabaseSchema.h"
#include "suite/SuiteStrings.h"

namespace tolmar::archive::test {

// Answers the document's questions from a script and records them.
class ScriptedDocumentPrompts : public DocumentPrompts {
 public:
  // Answers are consumed front first. Once the queue is empty, every further question is answered
  // No, so an unscripted question never blocks a test.
  std::deque<bool> answers;  // Yes/No in turn; No when exhausted
  // Holds the message ids of both kinds of question in the order asked; tests read back() to see
  // which question came last.
  std::vector<int> asked;

  bool AskYesNo(int messageId, const QString&) override {
    asked.push_back(messageId);
    if (answers.empty()) return false;
    const bool answer = answers.front();
    answers.pop_front();
    return answer;
  }
  // Three-way questions are recorded but always cancelled; the answers queue is neither read nor
  // consumed.
  Answer AskYesNoCancel(int messageId, const QString&) override {
    asked.push_back(messageId);
    return Answer::Cancel;
  }
};

// Holds a child load back until the test delivers it.
class DeferredChildLoader : public ChildLoader {
 public:
  explicit DeferredChildLoader(const ArchiveReader& reader) : m_reader(reader) {}
  void Submit(ChildRequest request) override { pending.push_back(std::move(request)); }
  // Busy for as long as any submitted request still waits for DeliverAll.
  bool Busy() const override { return !pending.empty(); }
  // Results are read synchronously on the test's thread, in submission order. A request submitted
  // during delivery is handled in the same call. When m_completion is empty, each result is read
  // and then dropped.
  void DeliverAll() {
    while (!pending.empty()) {
      ChildRequest request = std::move(pending.front());
      pending.pop_front();
      ChildResult result = m_reader.ReadChildren(request);
      if (m_completion) m_completion(request, std::move(result));
    }
  }
  // Public so that tests can count the waiting requests or copy one of them out.
  std::deque<ChildRequest> pending;

 private:
  const ArchiveReader& m_reader;
};

// A fresh SQLite archive with the schema, and the document's parts around it.
class ArchiveFixture : public ::testing::Test {
 protected:
  // Each ASSERT stops SetUp at the first failure and shows the reason; the test body then does not
  // run.
  void SetUp() override {
    QString reason;
    auto& databases = db::test::TestDatabases::Instance();
    ASSERT_TRUE(databases.Wipe(db::test::Engine::Sqlite, reason)) << reason.toStdString();
    m_db = std::make_unique<db::DbConnection>();
    ASSERT_TRUE(m_db->Open(QStringLiteral("ODBC;DSN=TolmarPacs")))
        << m_db->LastError().toStdString();
    ASSERT_TRUE(db::CreateSchema(*m_db)) << m_db->LastError().toStdString();
    m_data = std::make_unique<ArchiveTestData>(*m_db);
  }
  void TearDown() override {
    m_doc.reset();
    m_loader.reset();
    m_layouts.reset();
    m_reader.reset();
    m_data.reset();
    m_db.reset();
  }

  // The document over the database, loading children at once (or deferred).
  CStowmarkDoc& MakeDoc(bool deferred = false,
                        QString programFolder = QStringLiteral("/nonexistent/")) {
    // The default program folder is a path that does not exist; tests can pass another one.
    m_reader = std::make_unique<ArchiveReader>(m_db.get(), programFolder);
    m_layouts = std::make_unique<LayoutBook>(programFolder, m_db.get());
    if (deferred) {
      auto loader = std::make_unique<DeferredChildLoader>(*m_reader);
      // Non-owning pointer into m_loader, valid while m_loader holds the loader. It stays nullptr
      // when the loader is inline.
      m_deferred = loader.get();
      m_loader = std::move(loader);
    } else {
      m_loader = std::make_unique<InlineChildLoader>(*m_reader);
    }
    m_doc = std::make_unique<CStowmarkDoc>(*m_reader, *m_loader, *m_layouts,
                                           suite::StowmarkStrings(), m_prompts);
    return *m_doc;
  }

  // Searches only the root's direct children, so MakeDoc and BuildTree must have run first.
  // Returns nullptr when no device has that id.
  ArchiveNode* DeviceNode(int id) {
    for (const auto& child : m_doc->Root().Children()) {
      if (child->ObjectId() == id) return child.get();
    }
    return nullptr;
  }

  std::unique_ptr<db::DbConnection> m_db;
  std::unique_ptr<ArchiveTestData> m_data;
  std::unique_ptr<ArchiveReader> m_reader;
  std::unique_ptr<LayoutBook> m_layouts;
  std::unique_ptr<ChildLoader> m_loader;
  DeferredChildLoader* m_deferred = nullptr;
  ScriptedDocumentPrompts m_prompts;
  std::unique_ptr<CStowmarkDoc> m_doc;
};

}  // namespace tolmar::archive::test
