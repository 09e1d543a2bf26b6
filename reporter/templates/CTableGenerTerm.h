#pragma once

#include <cstdint>

#include "database/CQVRecordset.h"

namespace tolmar::reporter {

// A term table read through the data source "Pacs": a recordset whose table
// and columns a term-table definition names at run time. It binds the key (a
// number, or a text when the definition says so) and the text column of the
// statement it is given, which names them F_TERM_KEY and F_TERM_TEXT (and the
// order column F_TERM_ORDER).
class CTableGenerTerm : public db::CQVRecordset {
 public:
  static inline const char* const kConnect = "ODBC;DSN=Pacs";

  CTableGenerTerm(db::DbConnection* database, bool keyIsText)
      : CQVRecordset(database), m_keyIsText(keyIsText) {
    m_nFields = 2;
  }

  QString GetDefaultConnect() const override { return QString::fromLatin1(kConnect); }
  void DoFieldExchange(db::CFieldExchange& fx) override {
    if (m_keyIsText) {
      fx.Text("F_TERM_KEY", m_strKey);
    } else {
      fx.Long("F_TERM_KEY", m_lKey);
    }
    fx.Text("F_TERM_TEXT", m_strText);
  }

  bool KeyIsText() const { return m_keyIsText; }

  int32_t m_lKey = 0;
  QString m_strKey;
  QString m_strText;

 private:
  bool m_keyIsText;
};

}  // namespace tolmar::reporter
