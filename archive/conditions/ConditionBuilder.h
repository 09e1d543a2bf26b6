#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <optional>

#include "archive/conditions/SqlCondition.h"

namespace tolmar::archive {

// What the query bar holds when its query button is pressed, as typed (the
// builder trims every text on both sides).
struct QueryBarInput {
  QString name;
  QString studyNumber;
  int sexIndex = -1;  // the drop list: 0 "男", 1 "女", 2 "其他"; -1 nothing chosen
  QString modality;   // one modality or a comma-separated list
  bool useDateRange = false;
  QDate firstDay;
  QDate lastDay;
  QString recentDays;  // an entry of the combo box or a typed number
  // Not a control of the bar: the patient number `tolmar query --number` adds,
  // after the name, as the condition dialog's patient number does.
  QString patientNumber;
};

// The condition dialog's fields, as typed (trimmed on the right when used).
struct ConditionDialogInput {
  QString patientName;
  QString patientNo;
  QString studyNo;
  QString studyPlace;
  QString transferTime;
  QString discNo;  // the word NULL (any case) means "on no disc"
  QString modality;
  QString recentDays;
  bool saveCondition = false;
};

// A condition ready to be stored on a device, or the value that was refused.
struct BuiltCondition {
  SqlCondition sql;
  QString deviceForm;
  bool saveFlag = false;
  // Set when a value holds the item separator ";~;": such a value would split
  // the command text it travels in, so the condition is refused.
  std::optional<QString> refusedValue;

  bool Refused() const { return refusedValue.has_value(); }
};

// Sex codes of the query bar's drop list, in its order.
inline const QStringList kSexCodes = {QStringLiteral("M"), QStringLiteral("F"),
                                      QStringLiteral("O")};
// Entries of the query bar's recent-days combo box, in its order, and their days.
QStringList RecentDayEntries();
// The entry's number of days, or the text read as an integer (leading blanks
// and digits; anything else counts 0).
int RecentDaysFromText(const QString& text);
// Leading decimal digits of a text, after blanks and a sign; 0 when none.
long ReadLeadingInteger(const QString& text);

// True when the value may travel in a condition (it holds no ";~;").
bool IsAcceptableValue(const QString& value);

// The query bar's condition: the SQL form for the device's information mode
// and the device form sent to a device in mode 1.
BuiltCondition BuildQueryBarCondition(const QueryBarInput& input, int infoMode);
// The buttons "今天" and "昨天": the day of now minus daysBack.
SqlCondition BuildDayCondition(const QDateTime& now, int daysBack);
// The condition dialog's condition after the formula builder's SQL formula.
BuiltCondition BuildDialogCondition(const ConditionDialogInput& input,
                                    const SqlCondition& formula = {});

// "%04d.%02d.%02d", the day number of the last day plus one when exclusive
// (the 31st gives 32: the bound is compared as text).
QString DottedDay(const QDate& day, int dayOffset = 0);
QString CompactDay(const QDate& day, int dayOffset = 0);

}  // namespace tolmar::archive
