#pragma once

#include <QString>
#include <QStringList>
#include <functional>

namespace tolmar::db {
class DbConnection;
}
namespace tolmar::suite {
class ProfileStore;
class StringTable;
}  // namespace tolmar::suite

namespace tolmar::reporter {

class CReporterDoc;
class CReportPage;
class PageWidget;
class ReporterPrompts;
class TermTables;

// What the dictionary windows (templates, phrases, term tables, formats,
// settings) work with: the open report and its page, the data sources, the
// user's settings and the program's texts and message boxes.
struct DictionaryContext {
  std::function<db::DbConnection*()> database;  // "TolmarPacs"
  std::function<db::DbConnection*()> pacs;      // "Pacs": the term tables
  CReporterDoc* document = nullptr;
  CReportPage* page = nullptr;
  PageWidget* pageWidget = nullptr;
  suite::ProfileStore* profile = nullptr;
  const suite::StringTable* strings = nullptr;
  ReporterPrompts* prompts = nullptr;
  TermTables* termTables = nullptr;
  QString programFolder;

  QString Text(int id) const;
  QString Format(int id, const QStringList& arguments) const;
  void Message(int id, const QStringList& arguments = {}) const;
  // Message 462 with the database's reason.
  void DatabaseMessage(const QString& reason) const;
  bool Confirm(int id) const;
  db::DbConnection* Database() const { return database ? database() : nullptr; }
};

}  // namespace tolmar::reporter
