#pragma once

#include <QDate>
#include <QString>
#include <QStringList>
#include <QVariantList>

#include "database/SqlDialect.h"

namespace tolmar::relay {

// What a condition tells a DICOM query, as far as it can: every key is a superset
// of what the condition selects, so the condition itself still decides.
struct FindKeys {
  QString patientName;  // DICOM wildcards * and ?
  QString patientId;
  QString patientSex;
  QString modality;
  QDate studyDateFrom;  // inclusive; null when open
  QDate studyDateTo;    // inclusive; null when open
};

// The archive manager's SQL condition over the study list (V_STUDY), as its query
// bar, condition dialog and formula builder write it, made safe to run: only the
// study list's column names, the words AND, OR, NOT, LIKE, IS, NULL, comparison
// operators, "+" between texts, parentheses, numbers and quoted texts are taken;
// every text and number becomes a bound value. "@TODAY-n@" and "@TODAY+n@"
// inside texts become the date n days before or after `today` ("%04d.%02d.%02d").
// LIKE matches without regard to case on both engines, as it did where the
// conditions were first written.
class SqlCondition {
 public:
  // False with `error` for anything else (a semicolon, a function, an unknown
  // column, unbalanced parentheses, an unterminated text).
  bool Parse(const QString& text, const QDate& today, QString& error);

  bool IsEmpty() const { return m_sql.isEmpty(); }
  // The condition with "?" for each value, column names bare as the programs write
  // them (the connection's dialect quotes them), LIKE as the engine needs it.
  QString Sql(const db::SqlDialect& dialect) const;
  const QVariantList& Values() const { return m_values; }
  // Keys implied by the terms joined by AND at the top of the condition.
  const FindKeys& Keys() const { return m_keys; }

 private:
  QString m_sql;  // LIKE written as "\x01LIKE" until the dialect is known
  QVariantList m_values;
  FindKeys m_keys;
};

// The device form of the query bar: "PATIENT_NAME=", "PATIENT_NO=", "PATIENT_SEX="
// and "STUDY_DATE=FIRST-END" items. The archive manager writes END as the last day
// plus one without carrying into the month (the 31st gives day 32): END is
// exclusive, and the last day asked for is the day before it.
bool ParseDeviceForm(const QString& commandText, FindKeys& keys, QString& error);

// The "SQL=" item of a command text; empty when there is none.
QString SqlItem(const QString& commandText);

}  // namespace tolmar::relay
