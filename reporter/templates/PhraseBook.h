#pragma once

#include <QString>
#include <cstdint>
#include <vector>

namespace tolmar::db {
class DbConnection;
}

namespace tolmar::reporter {

// A common phrase (T_RPT_TERM_DICT): found by its abbreviation, inserted at
// the cursor.
struct Phrase {
  int32_t id = 0;
  QString abbreviation;  // at most 16 bytes of the code page
  QString text;          // at most 64 bytes
};

// All phrases in memory in abbreviation order, loaded whenever a phrase
// window opens. Abbreviations compare exactly and with case.
class PhraseBook {
 public:
  bool Load(db::DbConnection& db, QString* error = nullptr);
  const std::vector<Phrase>& Phrases() const { return m_phrases; }
  // The phrases whose abbreviation begins with the typed text, in order.
  std::vector<Phrase> StartingWith(const QString& typed) const;
  const Phrase* Find(int32_t id) const;

  // Maintenance (dialog "诊断词汇"): the abbreviation and text are cut to
  // their fields on a character boundary and bound into the statements; the
  // book follows the database. False with the database's reason.
  bool Add(db::DbConnection& db, const QString& abbreviation, const QString& text,
           int32_t* id = nullptr, QString* error = nullptr);
  bool Change(db::DbConnection& db, int32_t id, const QString& abbreviation, const QString& text,
              QString* error = nullptr);
  bool Remove(db::DbConnection& db, int32_t id, QString* error = nullptr);

 private:
  void Insert(Phrase phrase);

  std::vector<Phrase> m_phrases;
};

}  // namespace tolmar::reporter
