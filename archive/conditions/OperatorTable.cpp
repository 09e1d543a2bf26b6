/*
 * Maps the words shown on the formula builder's buttons to the SQL they produce, and lists which
 * of those words are relational comparisons.
 */
#include "archive/conditions/OperatorTable.h"

#include <QStringList>
#include <array>

namespace tolmar::archive {
namespace {

struct OperatorWord {
  const char* shown;
  const char* sql;
};

// The lookup is a linear, case-sensitive exact match, so "like" or "and" find nothing. Only Like
// carries surrounding spaces in its SQL.
constexpr std::array<OperatorWord, 10> kOperators = {{
    {"=", "="},
    {">", ">"},
    {"<", "<"},
    {">=", ">="},
    {"<=", "<="},
    {"<>", "<>"},
    {"Like", " LIKE "},
    {"AND", "AND"},
    {"OR", "OR"},
    {"NOT", "NOT"},
}};

}  // namespace

std::optional<QString> TranslateOperator(const QString& shownWord) {
  for (const auto& word : kOperators) {
    if (shownWord == QLatin1String(word.shown)) return QString::fromLatin1(word.sql);
  }
  return std::nullopt;
}

// Built once on the first call. The list follows button order, not table order.
const QStringList& RelationalOperators() {
  static const QStringList kButtons = {
      QStringLiteral(">"),  QStringLiteral("<"),  QStringLiteral("="),   QStringLiteral(">="),
      QStringLiteral("<="), QStringLiteral("<>"), QStringLiteral("Like")};
  return kButtons;
}

}  // namespace tolmar::archive
