/*
 * Keeps every common phrase in memory, sorted by Before, and mirrors each database change in that
 * vector. Load replaces the whole vector. Add, Change and Remove write T_RPT_TERM_DICT first and
 * touch memory only after the database has accepted the change, using Insert to keep the order.
 * StartingWith relies on that order for a binary search. Pointers from Find stay valid only until
 * the next Load, Insert or removal.
 */
#include "reporter/templates/PhraseBook.h"

#include <algorithm>

#include "database/CTableRptTermDict.h"
#include "database/DbConnection.h"
#include "database/UniqueIdAllocator.h"
#include "reporter/templates/FieldText.h"

namespace tolmar::reporter {
namespace {

// Code-unit order: every abbreviation that begins with a text sits in one run.
bool Before(const Phrase& a, const Phrase& b) {
  // Equal abbreviations fall back to the id, so duplicates keep one fixed order and the sort and
  // bound searches see a strict weak order.
  const int order = a.abbreviation.compare(b.abbreviation, Qt::CaseSensitive);
  return order != 0 ? order < 0 : a.id < b.id;
}

bool Report(QString* error, const QString& reason) {
  if (error) *error = reason;
  return false;
}

}  // namespace

bool PhraseBook::Load(db::DbConnection& db, QString* error) {
  db::CTableRptTermDict table(&db);
  table.m_strSort = QStringLiteral("F_TERM_INDEX");
  if (!table.Open()) return Report(error, table.LastError());
  std::vector<Phrase> phrases;
  for (; !table.IsEOF(); table.MoveNext()) {
    phrases.push_back({table.m_F_TERM_ID, table.m_F_TERM_INDEX, table.m_F_TERM_DETAIL});
  }
  table.Close();
  // The engine's collation is its own; the book keeps one order of its own.
  std::sort(phrases.begin(), phrases.end(), Before);
  // The book is replaced only after the whole read succeeds; a failed Open keeps the old phrases.
  m_phrases = std::move(phrases);
  return true;
}

std::vector<Phrase> PhraseBook::StartingWith(const QString& typed) const {
  // lower_bound finds the first abbreviation not below the typed text, and all abbreviations
  // beginning with it follow in one run. Example: typed "ab" among "a", "ab1", "abc", "b" starts
  // at "ab1", collects "ab1" and "abc" and stops at "b". An empty typed text returns every phrase.
  const auto first = std::lower_bound(
      m_phrases.begin(), m_phrases.end(), typed, [](const Phrase& phrase, const QString& text) {
        return phrase.abbreviation.compare(text, Qt::CaseSensitive) < 0;
      });
  std::vector<Phrase> found;
  for (auto it = first; it != m_phrases.end() && it->abbreviation.startsWith(typed, Qt::CaseSensitive);
       ++it) {
    found.push_back(*it);
  }
  return found;
}

const Phrase* PhraseBook::Find(int32_t id) const {
  // Linear search, because the vector is sorted by abbreviation, not by id.
  for (const Phrase& phrase : m_phrases) {
    if (phrase.id == id) return &phrase;
  }
  return nullptr;
}

void PhraseBook::Insert(Phrase phrase) {
  // upper_bound places the phrase after any equal one, so the vector stays sorted.
  m_phrases.insert(std::upper_bound(m_phrases.begin(), m_phrases.end(), phrase, Before),
                   std::move(phrase));
}

bool PhraseBook::Add(db::DbConnection& db, const QString& abbreviation, const QString& text,
                     int32_t* id, QString* error) {
  const QString cutAbbreviation = CutToFieldBytes(abbreviation, FieldBytes::kPhraseAbbreviation);
  const QString cutText = CutToFieldBytes(text, FieldBytes::kPhraseText);
  // Checked after cutting, so an abbreviation of spaces alone is refused before anything is
  // opened.
  if (cutAbbreviation.trimmed().isEmpty()) return Report(error, QStringLiteral("no abbreviation"));
  if (!db.BeginTransaction()) return Report(error, db.LastError());
  db::CTableRptTermDict table(&db);
  table.m_strFilter = QStringLiteral("1=0");
  const auto fail = [&](const QString& reason) {
    db.RollbackTransaction();
    return Report(error, reason);
  };
  if (!table.Open()) return fail(table.LastError());
  const int32_t newId = db::AllocUniqueID(&db, QStringLiteral("[T_RPT_TERM_DICT]"));
  if (newId == 0) return fail(db.LastError());
  if (!table.AddNew()) return fail(table.LastError());
  table.m_F_TERM_ID = newId;
  table.m_F_TERM_INDEX = cutAbbreviation;
  table.m_F_TERM_DETAIL = cutText;
  if (!table.Update()) return fail(table.LastError());
  table.Close();
  if (!db.CommitTransaction()) return Report(error, db.LastError());
  // Memory follows only after the commit, so a failed add leaves the book as it was.
  Insert({newId, cutAbbreviation, cutText});
  if (id) *id = newId;
  return true;
}

bool PhraseBook::Change(db::DbConnection& db, int32_t id, const QString& abbreviation,
                        const QString& text, QString* error) {
  const QString cutAbbreviation = CutToFieldBytes(abbreviation, FieldBytes::kPhraseAbbreviation);
  const QString cutText = CutToFieldBytes(text, FieldBytes::kPhraseText);
  if (cutAbbreviation.trimmed().isEmpty()) return Report(error, QStringLiteral("no abbreviation"));
  db::CTableRptTermDict table(&db);
  table.m_strFilter = QStringLiteral("F_TERM_ID=?");
  table.m_filterParams = {id};
  if (!table.Open()) return Report(error, table.LastError());
  if (table.IsEOF()) return Report(error, QStringLiteral("phrase %1 no longer exists").arg(id));
  if (!table.Edit()) return Report(error, table.LastError());
  table.m_F_TERM_INDEX = cutAbbreviation;
  table.m_F_TERM_DETAIL = cutText;
  if (!table.Update()) return Report(error, table.LastError());
  table.Close();
  // The phrase is taken out and put back because a new abbreviation may move it; an id the book
  // did not hold is simply added.
  std::erase_if(m_phrases, [id](const Phrase& phrase) { return phrase.id == id; });
  Insert({id, cutAbbreviation, cutText});
  return true;
}

bool PhraseBook::Remove(db::DbConnection& db, int32_t id, QString* error) {
  if (!db.ExecuteSQL(QStringLiteral("DELETE FROM T_RPT_TERM_DICT WHERE F_TERM_ID=?"), {id}))
    return Report(error, db.LastError());
  // Erased from memory only when the delete statement succeeded.
  std::erase_if(m_phrases, [id](const Phrase& phrase) { return phrase.id == id; });
  return true;
}

}  // namespace tolmar::reporter
