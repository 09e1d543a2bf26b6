#pragma once

#include <QString>
#include <optional>

namespace tolmar::archive {

// The words of the formula builder as shown and as they go into SQL. Nothing
// outside this table ever becomes an operator.
std::optional<QString> TranslateOperator(const QString& shownWord);
// The relational operators of the builder's buttons, in button order.
const QStringList& RelationalOperators();

}  // namespace tolmar::archive
