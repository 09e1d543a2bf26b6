#pragma once

#include <QDate>
#include <QString>
#include <QVariant>
#include <QVariantList>
#include <vector>

namespace tolmar::archive {

// A condition over the columns of the study views. The program writes the SQL
// around the user's values and the values stay apart from it: they are bound
// when the archive manager reads the database itself, and written as literals
// with their quotes doubled where the condition travels as text (the
// Relayhouse's "SQL=" item, what `tolmar query --conditions` prints).
class SqlCondition {
 public:
  // SQL the program writes itself; never user text.
  SqlCondition& Sql(const QString& text);
  // A value: a text the user typed, or a number.
  SqlCondition& Value(const QVariant& value);
  // " LIKE " and the end of its pattern. Read locally on PostgreSQL they become
  // ILIKE with no escape character, so a pattern matches there as it does on
  // SQLite (without regard to case, a backslash an ordinary character).
  SqlCondition& Like();
  SqlCondition& LikeEnd();
  SqlCondition& Append(const SqlCondition& other);

  bool IsEmpty() const;
  SqlCondition TrimmedRight() const;

  // Values as literals: the condition's text form.
  QString Text() const;
  // Values as "?" placeholders, in the order of BoundValues().
  enum class Engine { Standard, Postgres };
  QString BoundText(Engine engine = Engine::Standard) const;
  // The values, with the date placeholders "@TODAY-n@" and "@TODAY+1@"
  // resolved against today (the Relayhouse resolves them in the text form).
  QVariantList BoundValues(const QDate& today) const;

  // The terms joined by connector; empty terms are left out.
  static SqlCondition Join(const std::vector<SqlCondition>& terms, const QString& connector);

  bool operator==(const SqlCondition& other) const;

 private:
  enum class Kind { Sql, Value, Like, LikeEnd };
  struct Part {
    Kind kind = Kind::Sql;
    QString sql;
    QVariant value;
  };
  QString Render(bool literals, Engine engine) const;
  std::vector<Part> m_parts;
};

// "@TODAY-n@" becomes the date n days before today and "@TODAY+1@" tomorrow,
// both as "%04d.%02d.%02d".
QString ResolveDatePlaceholders(const QString& text, const QDate& today);

// A value as an SQL literal: texts quoted with their quotes doubled, numbers
// in decimal.
QString SqlLiteral(const QVariant& value);

}  // namespace tolmar::archive
