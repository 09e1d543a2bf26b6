/*
 * Keeps a condition as an ordered list of parts: SQL text the program writes, user values, and
 * markers for the start and end of LIKE. Builders append parts by chaining calls. A single Render
 * walk turns the parts into either a literal text form or a placeholder form whose "?" order
 * matches BoundValues, expanding the LIKE markers for the engine. Date placeholders in text values
 * are resolved only by BoundValues, so Text keeps them as typed.
 */
#include "archive/conditions/SqlCondition.h"

#include <QRegularExpression>

#include "database/SqlDialect.h"

namespace tolmar::archive {
namespace {

// Only integer variant types count as numbers, so a double or a numeric string is quoted as text
// by SqlLiteral.
bool IsNumber(const QVariant& value) {
  switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::Long:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
      return true;
    default:
      return false;
  }
}

}  // namespace

SqlCondition& SqlCondition::Sql(const QString& text) {
  // Empty text adds no part, but whitespace-only text is kept.
  if (!text.isEmpty()) m_parts.push_back({Kind::Sql, text, {}});
  return *this;
}

SqlCondition& SqlCondition::Value(const QVariant& value) {
  m_parts.push_back({Kind::Value, {}, value});
  return *this;
}

SqlCondition& SqlCondition::Like() {
  m_parts.push_back({Kind::Like, {}, {}});
  return *this;
}

SqlCondition& SqlCondition::LikeEnd() {
  m_parts.push_back({Kind::LikeEnd, {}, {}});
  return *this;
}

SqlCondition& SqlCondition::Append(const SqlCondition& other) {
  m_parts.insert(m_parts.end(), other.m_parts.begin(), other.m_parts.end());
  return *this;
}

// Whitespace-only SQL parts count as empty, but any value or LIKE marker makes the condition
// non-empty.
bool SqlCondition::IsEmpty() const {
  for (const Part& part : m_parts) {
    if (part.kind != Kind::Sql || !part.sql.trimmed().isEmpty()) return false;
  }
  return true;
}

// Strips trailing whitespace from the last SQL parts and drops any that become empty. It stops at
// a non-SQL part or at an SQL part that keeps text, so the parts ["(a", "  "] become ["(a"].
SqlCondition SqlCondition::TrimmedRight() const {
  SqlCondition trimmed = *this;
  while (!trimmed.m_parts.empty() && trimmed.m_parts.back().kind == Kind::Sql) {
    QString& sql = trimmed.m_parts.back().sql;
    qsizetype end = sql.size();
    while (end > 0 && sql[end - 1].isSpace()) --end;
    sql.truncate(end);
    if (!sql.isEmpty()) break;
    trimmed.m_parts.pop_back();
  }
  return trimmed;
}

// With literals false, each value becomes "?" in part order, and BoundValues walks the same parts
// in the same order. The two must stay aligned.
QString SqlCondition::Render(bool literals, Engine engine) const {
  const bool postgres = engine == Engine::Postgres;
  QString text;
  for (const Part& part : m_parts) {
    switch (part.kind) {
      case Kind::Sql:
        text += part.sql;
        break;
      case Kind::Value:
        text += literals ? SqlLiteral(part.value) : QStringLiteral("?");
        break;
      case Kind::Like:
        text += postgres ? QStringLiteral(" ILIKE ") : QStringLiteral(" LIKE ");
        break;
      case Kind::LikeEnd:
        // The standard form has no ESCAPE clause, while PostgreSQL gets an empty escape character.
        if (postgres) text += QStringLiteral(" ESCAPE ''");
        break;
    }
  }
  return text;
}

QString SqlCondition::Text() const { return Render(true, Engine::Standard); }

QString SqlCondition::BoundText(Engine engine) const { return Render(false, engine); }

QVariantList SqlCondition::BoundValues(const QDate& today) const {
  QVariantList values;
  for (const Part& part : m_parts) {
    if (part.kind != Kind::Value) continue;
    // Only string values have date placeholders resolved; numbers pass through as stored.
    if (part.value.typeId() == QMetaType::QString) {
      values.append(ResolveDatePlaceholders(part.value.toString(), today));
    } else {
      values.append(part.value);
    }
  }
  return values;
}

SqlCondition SqlCondition::Join(const std::vector<SqlCondition>& terms, const QString& connector) {
  SqlCondition joined;
  bool first = true;
  for (const SqlCondition& term : terms) {
    // Empty terms are skipped before any connector is added, so no connector leads or doubles: [a,
    // empty, b] joins as a, connector, b.
    if (term.IsEmpty()) continue;
    if (!first) joined.Sql(connector);
    joined.Append(term);
    first = false;
  }
  return joined;
}

bool SqlCondition::operator==(const SqlCondition& other) const {
  // Both forms are compared, so a value and the same text written as SQL differ, because BoundText
  // shows "?" for the value.
  return Text() == other.Text() && BoundText() == other.BoundText();
}

QString ResolveDatePlaceholders(const QString& text, const QDate& today) {
  // The day count takes one to five digits. "@TODAY-3@" becomes today.addDays(-3), written as
  // year, month and day with zero padding. An @ that matches nothing is copied unchanged.
  static const QRegularExpression kPlaceholder(QStringLiteral("@TODAY([+-])(\\d{1,5})@"));
  // Text without an @ cannot hold a placeholder, so it is returned as is.
  if (!text.contains(u'@')) return text;
  QString resolved;
  qsizetype last = 0;
  auto matches = kPlaceholder.globalMatch(text);
  while (matches.hasNext()) {
    const auto match = matches.next();
    // Copies the text between the end of the previous match and the start of this one.
    resolved += QStringView(text).mid(last, match.capturedStart() - last);
    const int days = match.captured(2).toInt();
    const QDate date = today.addDays(match.captured(1) == u"-" ? -days : days);
    resolved += QStringLiteral("%1.%2.%3")
                    .arg(date.year(), 4, 10, QLatin1Char('0'))
                    .arg(date.month(), 2, 10, QLatin1Char('0'))
                    .arg(date.day(), 2, 10, QLatin1Char('0'));
    last = match.capturedEnd();
  }
  resolved += QStringView(text).mid(last);
  return resolved;
}

QString SqlLiteral(const QVariant& value) {
  // Numbers are written in decimal through toLongLong. Anything else is converted to a string and
  // quoted by the dialect.
  if (IsNumber(value)) return QString::number(value.toLongLong());
  return db::SqlDialect::Literal(value.toString());
}

}  // namespace tolmar::archive
