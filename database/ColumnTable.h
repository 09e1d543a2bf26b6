#pragma once

#include <QString>
#include <QStringList>
#include <array>
#include <cstddef>
#include <cstdint>

#include "database/CFieldExchange.h"
#include "database/CQVRecordset.h"

namespace tolmar::db {

// One bound column of a table or view class: its name, how it is bound and the
// member that holds it. A class lists its columns once, in binding order, and
// that one table gives the exchange (and with it the statements and the schema),
// the field count and the key.
template <class Record>
struct Column {
  const char* name = "";
  FieldType type = FieldType::Long;
  int width = 0;     // texts: the largest value held; 0 for the default of 255
  bool key = false;  // part of the columns that find a row again
  int32_t Record::*number = nullptr;  // Long and Int
  QString Record::*text = nullptr;    // Text and Memo
  double Record::*real = nullptr;     // Double

  // The same column as part of the key.
  constexpr Column Key() const {
    Column column = *this;
    column.key = true;
    return column;
  }
};

template <class Record>
constexpr Column<Record> LongColumn(const char* name, int32_t Record::*member) {
  return {name, FieldType::Long, 0, false, member, nullptr, nullptr};
}

// A short integer column (values kept within 16 bits when stored).
template <class Record>
constexpr Column<Record> IntColumn(const char* name, int32_t Record::*member) {
  return {name, FieldType::Int, 0, false, member, nullptr, nullptr};
}

template <class Record>
constexpr Column<Record> TextColumn(const char* name, QString Record::*member, int width = 0) {
  return {name, FieldType::Text, width, false, nullptr, member, nullptr};
}

template <class Record>
constexpr Column<Record> MemoColumn(const char* name, QString Record::*member) {
  return {name, FieldType::Memo, 0, false, nullptr, member, nullptr};
}

template <class Record>
constexpr Column<Record> DoubleColumn(const char* name, double Record::*member) {
  return {name, FieldType::Double, 0, false, nullptr, nullptr, member};
}

constexpr bool SameName(const char* a, const char* b) {
  while (*a != '\0' && *a == *b) {
    ++a;
    ++b;
  }
  return *a == *b;
}

// Each column is bound to a member of its kind, and no name and no member is
// used twice (a column copied and not fully changed binds one member twice).
template <class Record, size_t N>
constexpr bool ColumnsWellFormed(const std::array<Column<Record>, N>& columns) {
  for (size_t i = 0; i < N; ++i) {
    const Column<Record>& c = columns[i];
    const bool number = c.type == FieldType::Long || c.type == FieldType::Int;
    const bool text = c.type == FieldType::Text || c.type == FieldType::Memo;
    const bool real = c.type == FieldType::Double;
    if ((c.number != nullptr) != number || (c.text != nullptr) != text ||
        (c.real != nullptr) != real) {
      return false;
    }
    for (size_t j = 0; j < i; ++j) {
      const Column<Record>& d = columns[j];
      if (SameName(c.name, d.name)) return false;
      if ((number && c.number == d.number) || (text && c.text == d.text) ||
          (real && c.real == d.real)) {
        return false;
      }
    }
  }
  return true;
}

// The recordset of a class `Derived` that names its table or view in `kTable`
// and its columns in `kColumns` (a std::array of Column<Derived>). Columns
// marked as key find a row again for Edit and Delete; without any, the first
// column does.
template <class Derived, class Base = CQVRecordset>
class TableRecordset : public Base {
 public:
  explicit TableRecordset(DbConnection* database = nullptr) : Base(database) {
    static_assert(ColumnsWellFormed(Derived::kColumns),
                  "a column is bound to a member of another kind, or a name or member is used twice");
    this->m_nFields = static_cast<int>(Derived::kColumns.size());
  }

  QString GetDefaultSQL() const override {
    if (!this->m_strDefaultSQL.isEmpty()) return this->m_strDefaultSQL;
    return QLatin1Char('[') + QString::fromLatin1(Derived::kTable) + QLatin1Char(']');
  }

  void DoFieldExchange(CFieldExchange& fx) override {
    auto& record = static_cast<Derived&>(*this);
    for (const Column<Derived>& column : Derived::kColumns) {
      switch (column.type) {
        case FieldType::Long: fx.Long(column.name, record.*column.number); break;
        case FieldType::Int: fx.Int(column.name, record.*column.number); break;
        case FieldType::Text: fx.Text(column.name, record.*column.text, column.width); break;
        case FieldType::Memo: fx.Memo(column.name, record.*column.text); break;
        case FieldType::Double: fx.Double(column.name, record.*column.real); break;
      }
    }
  }

  QStringList KeyColumns() override {
    QStringList keys;
    for (const Column<Derived>& column : Derived::kColumns) {
      if (column.key) keys << QString::fromLatin1(column.name);
    }
    return keys.isEmpty() ? Base::KeyColumns() : keys;
  }
};

}  // namespace tolmar::db
