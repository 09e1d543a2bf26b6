/*
 * Turns the query bar's and the condition dialog's inputs into SQL conditions built piece by piece
 * with SqlCondition; typed values go in through Value() rather than the SQL text. Each builder
 * first checks its text values for the item separator and, if one holds it, returns at once with
 * that value. Otherwise it collects one term per filled field and joins the terms with AND. The
 * query bar also builds a device form: a chain of separator-prefixed object keys and values. Day
 * bounds are written as text, dotted for SQL and compact for the device form.
 */
#include "archive/conditions/ConditionBuilder.h"

#include <array>
#include <climits>

#include "archive/browser/InformationMode.h"
#include "suite/ObjectText.h"

namespace tolmar::archive {
namespace {

// The item separator; a value holding it is refused rather than escaped.
const QString kSeparator = QStringLiteral(";~;");
const QString kAnd = QStringLiteral(" AND ");

struct RecentDayEntry {
  const char* text;
  int days;
};
// Combo entries paired with their day counts, in the combo box's order.
constexpr std::array<RecentDayEntry, 6> kRecentDayEntries = {{
    {"今天", 1},
    {"今天和昨天", 2},
    {"最近三天", 3},
    {"最近七天", 7},
    {"最近一月", 30},
    {"最近二月", 60},
}};

SqlCondition Contains(const char* column, const QString& value) {
  SqlCondition term;
  // The value is wrapped in "%" on both sides, so it matches anywhere in the column.
  term.Sql(QStringLiteral("(%1").arg(QLatin1String(column)))
      .Like()
      .Value(QStringLiteral("%") + value + QStringLiteral("%"))
      .LikeEnd()
      .Sql(QStringLiteral(")"));
  return term;
}

SqlCondition RecentDaysTerm(int days) {
  SqlCondition term;
  // Both bounds are placeholder texts relative to today rather than dates; with 3 days the lower
  // bound is "@TODAY-3@ 24".
  term.Sql(QStringLiteral("((F_STU_DATE>"))
      .Value(QStringLiteral("@TODAY-%1@ 24").arg(days))
      .Sql(QStringLiteral(") AND (F_STU_DATE<"))
      .Value(QStringLiteral("@TODAY+1@"))
      .Sql(QStringLiteral("))"));
  return term;
}

// The first value that holds the separator, if any.
std::optional<QString> FirstRefused(std::initializer_list<QString> values) {
  for (const QString& value : values) {
    // Values are checked in the caller's order, so the first one holding the separator is the one
    // reported.
    if (!IsAcceptableValue(value)) return value;
  }
  return std::nullopt;
}

QString TrimRight(const QString& text) {
  // Only trailing spaces are removed; leading spaces stay part of the value.
  qsizetype end = text.size();
  while (end > 0 && text[end - 1].isSpace()) --end;
  return text.left(end);
}

}  // namespace

QStringList RecentDayEntries() {
  QStringList entries;
  for (const auto& entry : kRecentDayEntries) entries << QString::fromUtf8(entry.text);
  return entries;
}

long ReadLeadingInteger(const QString& text) {
  qsizetype i = 0;
  while (i < text.size() && text[i].isSpace()) ++i;
  bool negative = false;
  // The sign is consumed once: "+5" reads 5 and "-5" reads -5.
  if (i < text.size() && (text[i] == u'-' || text[i] == u'+')) negative = text[i++] == u'-';
  long long value = 0;
  for (; i < text.size() && text[i] >= u'0' && text[i] <= u'9'; ++i) {
    value = value * 10 + (text[i].unicode() - u'0');
    // Capped at INT_MAX while reading, so a long run of digits stops growing there. " 12abc" gives
    // 12, "abc" gives 0.
    if (value > INT_MAX) value = INT_MAX;
  }
  return static_cast<long>(negative ? -value : value);
}

int RecentDaysFromText(const QString& text) {
  const QString trimmed = text.trimmed();
  for (const auto& entry : kRecentDayEntries) {
    // A combo entry must match the whole trimmed text; anything else is read as a leading integer,
    // so "7 days" gives 7.
    if (trimmed == QString::fromUtf8(entry.text)) return entry.days;
  }
  return static_cast<int>(ReadLeadingInteger(trimmed));
}

bool IsAcceptableValue(const QString& value) { return !value.contains(kSeparator); }

QString DottedDay(const QDate& day, int dayOffset) {
  return QStringLiteral("%1.%2.%3")
      .arg(day.year(), 4, 10, QLatin1Char('0'))
      .arg(day.month(), 2, 10, QLatin1Char('0'))
      .arg(day.day() + dayOffset, 2, 10, QLatin1Char('0'));
}

QString CompactDay(const QDate& day, int dayOffset) {
  return QStringLiteral("%1%2%3")
      .arg(day.year(), 4, 10, QLatin1Char('0'))
      .arg(day.month(), 2, 10, QLatin1Char('0'))
      .arg(day.day() + dayOffset, 2, 10, QLatin1Char('0'));
}

BuiltCondition BuildQueryBarCondition(const QueryBarInput& input, int infoMode) {
  BuiltCondition built;
  const QString name = input.name.trimmed();
  const QString patientNumber = input.patientNumber.trimmed();
  const QString studyNumber = input.studyNumber.trimmed();
  const QString modality = input.modality.trimmed();
  // An index outside the three codes, -1 included, adds no sex term.
  const QString sex = input.sexIndex >= 0 && input.sexIndex < kSexCodes.size()
                          ? kSexCodes[input.sexIndex]
                          : QString();
  built.refusedValue = FirstRefused({name, patientNumber, studyNumber, modality, input.recentDays});
  // A refused input returns with an empty condition and an empty device form.
  if (built.Refused()) return built;
  const bool useDates = input.useDateRange && input.firstDay.isValid() && input.lastDay.isValid();

  std::vector<SqlCondition> terms;
  if (!name.isEmpty()) terms.push_back(Contains("F_PAT_NAME", name));
  if (!patientNumber.isEmpty()) terms.push_back(Contains("F_PAT_NO", patientNumber));
  // In standard-patient mode only name, patient number and sex filter; the study number, modality
  // and day terms are left out.
  const bool standard = infoMode == InfoMode::kStandardPatient;
  if (!standard && !studyNumber.isEmpty()) terms.push_back(Contains("F_STU_NO", studyNumber));
  if (!sex.isEmpty()) {
    SqlCondition term;
    term.Sql(QStringLiteral("(F_SEX=")).Value(sex).Sql(QStringLiteral(")"));
    terms.push_back(term);
  }
  if (!standard && !modality.isEmpty()) {
    // A single modality matches as a substring; a comma list is matched the other way round below.
    if (!modality.contains(u',')) {
      terms.push_back(Contains("F_MODALITY", modality));
    } else {
      // The study matches when its modality occurs in the list.
      SqlCondition term;
      // The typed list is the subject and the column the pattern, so "CT,MR" matches a study whose
      // modality is MR.
      term.Sql(QStringLiteral("( "))
          .Value(modality)
          .Like()
          .Sql(QStringLiteral("'%'+F_MODALITY+'%'"))
          .LikeEnd()
          .Sql(QStringLiteral(" )"));
      terms.push_back(term);
    }
  }
  if (!standard) {
    // A valid date range takes precedence over the recent-days field, and its upper bound is the
    // day after the last day, exclusive.
    if (useDates) {
      SqlCondition term;
      term.Sql(QStringLiteral("( ( F_STU_DATE >= "))
          .Value(DottedDay(input.firstDay))
          .Sql(QStringLiteral(" ) AND ( F_STU_DATE < "))
          .Value(DottedDay(input.lastDay, 1))
          .Sql(QStringLiteral(" ) )"));
      terms.push_back(term);
    } else {
      const int days = RecentDaysFromText(input.recentDays);
      // Zero or negative days add no term.
      if (days > 0) terms.push_back(RecentDaysTerm(days));
    }
  }
  built.sql = SqlCondition::Join(terms, kAnd);

  using namespace suite;
  // Only the name gets a trailing "*".
  if (!name.isEmpty()) built.deviceForm += kSeparator + ObjectKey::kPatientName + name + u'*';
  if (!patientNumber.isEmpty())
    built.deviceForm += kSeparator + ObjectKey::kPatientNo + patientNumber;
  if (!studyNumber.isEmpty()) built.deviceForm += kSeparator + ObjectKey::kPatientNo + studyNumber;
  if (!sex.isEmpty()) built.deviceForm += kSeparator + ObjectKey::kPatientSex + sex;
  if (useDates) {
    built.deviceForm += kSeparator + ObjectKey::kStudyDate + CompactDay(input.firstDay) + u'-' +
                        CompactDay(input.lastDay, 1);
  }
  return built;
}

SqlCondition BuildDayCondition(const QDateTime& now, int daysBack) {
  const QDateTime t = now.addDays(-daysBack);
  // Takes the dates one day either side of the target. A strict lower bound of the previous day's
  // text plus " 24" and a strict upper bound of the next day's text leave only the target day's
  // texts between them.
  const QDate before = t.addSecs(-24 * 3600).date();
  const QDate after = t.addSecs(24 * 3600).date();
  SqlCondition condition;
  condition.Sql(QStringLiteral("( ( F_STU_DATE > "))
      .Value(DottedDay(before) + QStringLiteral(" 24"))
      .Sql(QStringLiteral(" ) AND ( F_STU_DATE < "))
      .Value(DottedDay(after))
      .Sql(QStringLiteral(" ) )"));
  return condition;
}

BuiltCondition BuildDialogCondition(const ConditionDialogInput& input,
                                    const SqlCondition& formula) {
  BuiltCondition built;
  built.saveFlag = input.saveCondition;
  const QString patientName = TrimRight(input.patientName);
  const QString patientNo = TrimRight(input.patientNo);
  const QString studyNo = TrimRight(input.studyNo);
  const QString studyPlace = TrimRight(input.studyPlace);
  const QString transferTime = TrimRight(input.transferTime);
  // Upper-cased, so "null" in any case selects the IS NULL test.
  const QString discNo = TrimRight(input.discNo).toUpper();
  const QString modality = TrimRight(input.modality);
  built.refusedValue = FirstRefused({patientName, patientNo, studyNo, studyPlace, transferTime,
                                     discNo, modality, input.recentDays});
  if (built.Refused()) return built;

  // The formula is one term among the fields: an OR inside it must not
  // reach past it, so it is bracketed when anything joins it.
  std::vector<SqlCondition> terms{formula.TrimmedRight()};
  if (!patientName.isEmpty()) terms.push_back(Contains("F_PAT_NAME", patientName));
  if (!patientNo.isEmpty()) terms.push_back(Contains("F_PAT_NO", patientNo));
  if (!studyNo.isEmpty()) terms.push_back(Contains("F_STU_NO", studyNo));
  if (!studyPlace.isEmpty()) terms.push_back(Contains("F_STU_PLACE", studyPlace));
  if (!transferTime.isEmpty()) terms.push_back(Contains("F_STU_SPARE9", transferTime));
  if (!discNo.isEmpty()) {
    SqlCondition term;
    if (discNo == QStringLiteral("NULL")) {
      term.Sql(QStringLiteral("(F_CD_NO is NULL)"));
    } else {
      term.Sql(QStringLiteral("(F_CD_NO = ")).Value(discNo).Sql(QStringLiteral(")"));
    }
    terms.push_back(term);
  }
  if (!modality.isEmpty()) {
    SqlCondition term;
    term.Sql(QStringLiteral("(F_MODALITY = ")).Value(modality).Sql(QStringLiteral(")"));
    terms.push_back(term);
  }
  // Only a leading number counts here; no combo entry names are looked up.
  const long days = ReadLeadingInteger(input.recentDays);
  if (days > 0) terms.push_back(RecentDaysTerm(static_cast<int>(days)));
  // The formula is bracketed only when another term joins it and it is not empty; on its own it
  // stays bare.
  if (terms.size() > 1 && !terms.front().IsEmpty()) {
    SqlCondition bracketed;
    bracketed.Sql(QStringLiteral("(")).Append(terms.front()).Sql(QStringLiteral(")"));
    terms.front() = bracketed;
  }
  // Trailing blanks are trimmed off the joined result.
  built.sql = SqlCondition::Join(terms, kAnd).TrimmedRight();
  return built;
}

}  // namespace tolmar::archive
