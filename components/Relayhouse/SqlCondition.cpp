/*
 * Turns a user's condition on study-list columns into a SQL condition with bound values, and takes
 * from it the keys that can narrow a DICOM find. Tokenise splits the text, checking each word
 * against the study columns and resolving @TODAY±n@ inside quoted texts; Parser builds a Node tree
 * with OR binding loosest, then AND, NOT and the comparisons. Write rebuilds SQL from the tree
 * with each literal as a ? placeholder, and CollectKeys reads the top-level AND terms into
 * FindKeys. Sql later swaps the LIKE marker for the engine's operator, and ParseDeviceForm reads
 * the keys from a form in a command's text instead.
 */
#include "SqlCondition.h"

#include <QRegularExpression>
#include <memory>
#include <vector>

#include "database/StudyColumns.h"
#include "suite/ItemText.h"
#include "suite/ObjectText.h"

namespace tolmar::relay {
namespace {

// Tokenise always ends the list with one End token, which lets the parser peek without bounds
// checks.
struct Token {
  enum class Kind { Column, Text, Number, Word, Operator, Open, Close, End };
  Kind kind = Kind::End;
  QString text;    // column name (upper case), keyword (upper case), operator
  QVariant value;  // texts and numbers
};

// Expects the name already upper-cased and compares it exactly with each name in StudyColumns.
bool IsColumn(const QString& name) {
  for (const auto& column : db::StudyColumns()) {
    if (name == QLatin1String(column.name)) return true;
  }
  return false;
}

// "@TODAY-n@" and "@TODAY+n@" inside a text.
QString ResolveDates(const QString& text, const QDate& today) {
  // Up to five digits are read; "@TODAY-3@" becomes the date three days before today as
  // yyyy.MM.dd, and "@TODAY@" without sign and number is left as it is.
  static const QRegularExpression placeholder(QStringLiteral("@TODAY([+-])(\\d{1,5})@"));
  QString result;
  qsizetype at = 0;
  auto it = placeholder.globalMatch(text);
  while (it.hasNext()) {
    const auto match = it.next();
    // Copies the text between the previous placeholder and this one unchanged.
    result += text.mid(at, match.capturedStart() - at);
    const int days = match.captured(2).toInt();
    const QDate date = today.addDays(match.captured(1) == QStringLiteral("-") ? -days : days);
    result += date.toString(QStringLiteral("yyyy.MM.dd"));
    at = match.capturedEnd();
  }
  return result + text.mid(at);
}

// On success tokens ends with an End token; on failure error names the first character, number or
// word that could not be read.
bool Tokenise(const QString& text, const QDate& today, std::vector<Token>& tokens, QString& error) {
  qsizetype i = 0;
  const qsizetype n = text.size();
  while (i < n) {
    const QChar c = text[i];
    if (c.isSpace()) {
      ++i;
      continue;
    }
    Token token;
    if (c == u'(' || c == u')') {
      token.kind = c == u'(' ? Token::Kind::Open : Token::Kind::Close;
      ++i;
    } else if (c == u'\'') {
      QString value;
      ++i;
      bool closed = false;
      while (i < n) {
        if (text[i] == u'\'') {
          if (i + 1 < n && text[i + 1] == u'\'') {
            value += u'\'';
            i += 2;
            continue;
          }
          closed = true;
          ++i;
          break;
        }
        value += text[i++];
      }
      if (!closed) {
        error = QStringLiteral("a quoted text is not closed");
        return false;
      }
      token.kind = Token::Kind::Text;
      // Dates are resolved only inside quoted texts, so @TODAY@ outside quotes is rejected as a
      // character.
      token.value = ResolveDates(value, today);
    } else if (c.isDigit() || (c == u'-' && i + 1 < n && text[i + 1].isDigit() &&
                               (tokens.empty() || tokens.back().kind == Token::Kind::Operator ||
                                tokens.back().kind == Token::Kind::Open))) {
      const qsizetype start = i++;
      while (i < n && (text[i].isDigit() || text[i] == u'.')) ++i;
      const QString number = text.mid(start, i - start);
      bool ok = false;
      if (number.contains(u'.')) {
        token.value = number.toDouble(&ok);
      } else {
        // Numbers without a dot become 64-bit integers and those with one become doubles, so both
        // bind with their own type.
        token.value = number.toLongLong(&ok);
      }
      if (!ok) {
        error = QStringLiteral("\"%1\" is not a number").arg(number);
        return false;
      }
      token.kind = Token::Kind::Number;
    } else if (c.isLetter() || c == u'_') {
      const qsizetype start = i++;
      while (i < n && (text[i].isLetterOrNumber() || text[i] == u'_')) ++i;
      // Keywords and columns are matched without case, while the error quotes the word as typed.
      const QString word = text.mid(start, i - start).toUpper();
      if (word == QStringLiteral("AND") || word == QStringLiteral("OR") ||
          word == QStringLiteral("NOT") || word == QStringLiteral("LIKE") ||
          word == QStringLiteral("IS") || word == QStringLiteral("NULL")) {
        token.kind = Token::Kind::Word;
      } else if (IsColumn(word)) {
        token.kind = Token::Kind::Column;
      } else {
        error =
            QStringLiteral("\"%1\" is no column of the study list").arg(text.mid(start, i - start));
        return false;
      }
      token.text = word;
    } else {
      // Two-character operators come first so that "<=" is not read as "<" then "="; "!=" becomes
      // "<>", and "+" joins operands by concatenation.
      static const QStringList operators = {
          QStringLiteral("<>"), QStringLiteral("!="), QStringLiteral("<="), QStringLiteral(">="),
          QStringLiteral("="),  QStringLiteral("<"),  QStringLiteral(">"),  QStringLiteral("+")};
      for (const QString& op : operators) {
        if (text.mid(i, op.size()) == op) {
          token.kind = Token::Kind::Operator;
          token.text = op == QStringLiteral("!=") ? QStringLiteral("<>") : op;
          i += op.size();
          break;
        }
      }
      if (token.kind != Token::Kind::Operator) {
        error = QStringLiteral("\"%1\" is not allowed in a condition").arg(c);
        return false;
      }
    }
    tokens.push_back(std::move(token));
  }
  // The End token the parser stops on.
  tokens.push_back(Token{});
  return true;
}

// A small syntax tree: the condition is rebuilt from it, so only what was
// understood reaches the engine.
struct Node {
  // And and Or hold two or more children, Not and IsNull one, Compare two, and Concat two or more;
  // Column uses text, Value uses value.
  enum class Kind { And, Or, Not, Compare, IsNull, Column, Value, Concat };
  Kind kind = Kind::Value;
  QString text;          // operator or column name
  bool negated = false;  // IS NOT NULL
  QVariant value;
  std::vector<std::unique_ptr<Node>> children;
};

// Each rule returns nullptr on a syntax error and records only the first message through Fail, and
// Parse decides by m_error.
class Parser {
 public:
  explicit Parser(const std::vector<Token>& tokens) : m_tokens(tokens) {}

  // A condition followed by more tokens is an error even though it parsed.
  std::unique_ptr<Node> Parse(QString& error) {
    auto node = Or();
    if (node && Peek().kind != Token::Kind::End)
      Fail(QStringLiteral("unexpected text after the condition"));
    if (!m_error.isEmpty()) {
      error = m_error;
      return nullptr;
    }
    return node;
  }

 private:
  const Token& Peek() const { return m_tokens[m_at]; }
  // Never moves past the last token, End, so Peek after the end keeps returning End.
  const Token& Take() { return m_tokens[m_at < m_tokens.size() - 1 ? m_at++ : m_at]; }
  bool IsWord(const char* word) const {
    return Peek().kind == Token::Kind::Word && Peek().text == QLatin1String(word);
  }
  std::unique_ptr<Node> Fail(const QString& why) {
    if (m_error.isEmpty()) m_error = why;
    return nullptr;
  }

  std::unique_ptr<Node> Or() { return Chain(Node::Kind::Or, "OR", &Parser::And); }
  std::unique_ptr<Node> And() { return Chain(Node::Kind::And, "AND", &Parser::Not); }

  // A single operand is returned without a wrapper; "A AND B AND C" gives one And node with three
  // children instead of nested pairs.
  std::unique_ptr<Node> Chain(Node::Kind kind, const char* word,
                              std::unique_ptr<Node> (Parser::*next)()) {
    auto first = (this->*next)();
    if (!first || !IsWord(word)) return first;
    auto node = std::make_unique<Node>();
    node->kind = kind;
    node->children.push_back(std::move(first));
    while (IsWord(word)) {
      Take();
      auto child = (this->*next)();
      if (!child) return nullptr;
      node->children.push_back(std::move(child));
    }
    return node;
  }

  // Each NOT gets its own node, so "NOT NOT x" nests twice.
  std::unique_ptr<Node> Not() {
    if (IsWord("NOT")) {
      Take();
      auto inner = Not();
      if (!inner) return nullptr;
      auto node = std::make_unique<Node>();
      node->kind = Node::Kind::Not;
      node->children.push_back(std::move(inner));
      return node;
    }
    return Comparison();
  }

  // A parenthesis opens either a nested condition or a parenthesised operand.
  std::unique_ptr<Node> Comparison() {
    // Tries a nested condition first; if it fails, or its closing parenthesis is followed by an
    // operator, LIKE or IS, parsing rewinds and reads the parenthesis as an operand. "(F_A = 1)"
    // returns the inner condition, while "(F_X) = 1" fails as a condition and is reread as an
    // operand.
    if (Peek().kind == Token::Kind::Open) {
      const size_t mark = m_at;
      Take();
      auto inner = Or();
      if (inner && Peek().kind == Token::Kind::Close) {
        Take();
        if (Peek().kind != Token::Kind::Operator && !IsWord("LIKE") && !IsWord("IS")) return inner;
      }
      m_at = mark;  // "(F_X) = 1": an operand after all
      // Fail keeps only the first message, so the one from the abandoned try must be cleared or it
      // would be reported even when the reread succeeds.
      m_error.clear();
    }
    auto left = Operand();
    if (!left) return nullptr;
    if (IsWord("IS")) {
      Take();
      auto node = std::make_unique<Node>();
      node->kind = Node::Kind::IsNull;
      if (IsWord("NOT")) {
        Take();
        node->negated = true;
      }
      // Only IS NULL and IS NOT NULL are accepted after an operand.
      if (!IsWord("NULL")) return Fail(QStringLiteral("IS must be followed by NULL or NOT NULL"));
      Take();
      node->children.push_back(std::move(left));
      return node;
    }
    QString op;
    if (IsWord("LIKE")) {
      op = QStringLiteral("LIKE");
    } else if (Peek().kind == Token::Kind::Operator && Peek().text != QStringLiteral("+")) {
      op = Peek().text;
    } else {
      return Fail(QStringLiteral("a comparison needs an operator (=, <>, <, >, <=, >=, LIKE)"));
    }
    Take();
    auto right = Operand();
    if (!right) return nullptr;
    auto node = std::make_unique<Node>();
    node->kind = Node::Kind::Compare;
    node->text = op;
    node->children.push_back(std::move(left));
    node->children.push_back(std::move(right));
    return node;
  }

  // Operands joined by "+" form one Concat node that Write turns into ||.
  std::unique_ptr<Node> Operand() {
    auto first = Primary();
    if (!first || !(Peek().kind == Token::Kind::Operator && Peek().text == QStringLiteral("+")))
      return first;
    auto node = std::make_unique<Node>();
    node->kind = Node::Kind::Concat;
    node->children.push_back(std::move(first));
    while (Peek().kind == Token::Kind::Operator && Peek().text == QStringLiteral("+")) {
      Take();
      auto next = Primary();
      if (!next) return nullptr;
      node->children.push_back(std::move(next));
    }
    return node;
  }

  std::unique_ptr<Node> Primary() {
    const Token& token = Peek();
    auto node = std::make_unique<Node>();
    switch (token.kind) {
      case Token::Kind::Column:
        node->kind = Node::Kind::Column;
        node->text = token.text;
        Take();
        return node;
      case Token::Kind::Text:
      case Token::Kind::Number:
        node->kind = Node::Kind::Value;
        node->value = token.value;
        Take();
        return node;
      // A parenthesis here holds only an operand or a concatenation; conditions inside it were
      // already tried by Comparison.
      case Token::Kind::Open: {
        Take();
        auto inner = Operand();
        if (!inner) return nullptr;
        if (Peek().kind != Token::Kind::Close)
          return Fail(QStringLiteral("a parenthesis is not closed"));
        Take();
        return inner;
      }
      default:
        break;
    }
    return Fail(token.kind == Token::Kind::End
                    ? QStringLiteral("the condition ends too early")
                    : QStringLiteral("a column, a text or a number is missing"));
  }

  const std::vector<Token>& m_tokens;
  size_t m_at = 0;
  QString m_error;
};

// Written in place of LIKE and replaced by Sql; it can only come from Write, because quoted texts
// become bound values and the tokeniser refuses any character outside its set.
const QString kLikeMark = QStringLiteral("\x01LIKE");

// Every And, Or, Not, IsNull, Compare and Concat is wrapped in parentheses, so the output keeps
// the tree's grouping whatever the engine's precedence. Values are appended in the order their ?
// marks appear: "F_PAT_NAME LIKE 'A%' AND F_SEX = 'F'" gives "((F_PAT_NAME <mark> ?) AND (F_SEX =
// ?))" with the values A% and F.
void Write(const Node& node, QString& sql, QVariantList& values) {
  switch (node.kind) {
    case Node::Kind::And:
    case Node::Kind::Or: {
      sql += u'(';
      for (size_t i = 0; i < node.children.size(); ++i) {
        if (i > 0)
          sql += node.kind == Node::Kind::And ? QStringLiteral(" AND ") : QStringLiteral(" OR ");
        Write(*node.children[i], sql, values);
      }
      sql += u')';
      return;
    }
    case Node::Kind::Not:
      sql += QStringLiteral("(NOT ");
      Write(*node.children[0], sql, values);
      sql += u')';
      return;
    case Node::Kind::IsNull:
      sql += u'(';
      Write(*node.children[0], sql, values);
      sql += node.negated ? QStringLiteral(" IS NOT NULL)") : QStringLiteral(" IS NULL)");
      return;
    case Node::Kind::Compare:
      sql += u'(';
      Write(*node.children[0], sql, values);
      sql += u' ' + (node.text == QStringLiteral("LIKE") ? kLikeMark : node.text) + u' ';
      Write(*node.children[1], sql, values);
      sql += u')';
      return;
    case Node::Kind::Concat:
      sql += u'(';
      for (size_t i = 0; i < node.children.size(); ++i) {
        if (i > 0) sql += QStringLiteral(" || ");
        Write(*node.children[i], sql, values);
      }
      sql += u')';
      return;
    case Node::Kind::Column:
      sql += node.text;
      return;
    case Node::Kind::Value:
      sql += u'?';
      values << node.value;
      return;
  }
}

// "%LI%" -> "*LI*" for a DICOM query; false when the pattern has no meaning there.
bool LikeToWildcard(const QString& pattern, QString& wildcard) {
  // "AB_C%" becomes "AB?C*"; a pattern holding *, ? or a backslash is refused, since DICOM would
  // read those as wildcards or a value separator.
  wildcard.clear();
  for (QChar c : pattern) {
    if (c == u'%') {
      wildcard += u'*';
    } else if (c == u'_') {
      wildcard += u'?';
    } else if (c == u'*' || c == u'?' || c == u'\\') {
      return false;
    } else {
      wildcard += c;
    }
  }
  return true;
}

// Reads only the first ten characters, so a text with a time after the date still gives the date;
// anything else is an invalid date.
QDate DateOf(const QString& text) {
  return QDate::fromString(text.left(10), QStringLiteral("yyyy.MM.dd"));
}

// A term "COLUMN op value" joined by AND at the top narrows the DICOM query.
void CollectKeys(const Node& node, FindKeys& keys) {
  // Only AND is followed down; terms under OR or NOT are skipped, so a key is added only when
  // every matching row must satisfy it. Terms compared with numbers or other columns add nothing.
  if (node.kind == Node::Kind::And) {
    for (const auto& child : node.children) CollectKeys(*child, keys);
    return;
  }
  if (node.kind != Node::Kind::Compare || node.children[0]->kind != Node::Kind::Column ||
      node.children[1]->kind != Node::Kind::Value ||
      node.children[1]->value.userType() != QMetaType::QString) {
    return;
  }
  const QString column = node.children[0]->text;
  const QString value = node.children[1]->value.toString();
  const QString& op = node.text;
  QString wildcard;
  const bool like = op == QStringLiteral("LIKE") && LikeToWildcard(value, wildcard);
  const bool equal = op == QStringLiteral("=");
  if (column == QStringLiteral("F_PAT_NAME") && (like || equal)) {
    // LIKE matches without case; DICOM name matching may not, so only the
    // wildcards narrow the query when the letters could differ in case.
    keys.patientName = like ? wildcard : value;
    // Any value with a letter that has case is dropped, so "12*" or "*" is kept and "AB*" is not.
    if (keys.patientName.toUpper() != keys.patientName.toLower()) keys.patientName.clear();
  } else if (column == QStringLiteral("F_PAT_NO") && (like || equal)) {
    keys.patientId = like ? wildcard : value;
  } else if (column == QStringLiteral("F_SEX") && equal) {
    keys.patientSex = value;
  } else if (column == QStringLiteral("F_MODALITY") && equal) {
    keys.modality = value;
  } else if (column == QStringLiteral("F_STU_DATE")) {
    const QDate date = DateOf(value);
    if (!date.isValid()) return;
    if (op == QStringLiteral(">=") || op == QStringLiteral(">")) {
      if (!keys.studyDateFrom.isValid() || date > keys.studyDateFrom) keys.studyDateFrom = date;
    } else if (op == QStringLiteral("<") || op == QStringLiteral("<=")) {
      if (!keys.studyDateTo.isValid() || date < keys.studyDateTo) keys.studyDateTo = date;
    }
  }
}

}  // namespace

// Clears the SQL, values and keys first, so a failed parse leaves nothing from an earlier one;
// blank text succeeds with no condition.
bool SqlCondition::Parse(const QString& text, const QDate& today, QString& error) {
  m_sql.clear();
  m_values.clear();
  m_keys = FindKeys();
  if (text.trimmed().isEmpty()) return true;
  std::vector<Token> tokens;
  if (!Tokenise(text, today, tokens, error)) return false;
  Parser parser(tokens);
  auto root = parser.Parse(error);
  if (!root) return false;
  // SQL and keys are built only from a tree that parsed completely.
  Write(*root, m_sql, m_values);
  CollectKeys(*root, m_keys);
  return true;
}

QString SqlCondition::Sql(const db::SqlDialect& dialect) const {
  if (m_sql.isEmpty()) return QStringLiteral("(1=1)");  // selects everything, as no condition does
  QString sql = m_sql;
  // Postgres gets ILIKE so that the match ignores case there; other engines get LIKE as it stands.
  sql.replace(kLikeMark, dialect.Engine() == db::SqlEngine::Postgres ? QStringLiteral("ILIKE")
                                                                     : QStringLiteral("LIKE"));
  return sql;
}

// Returns the SQL condition text stored under the kSql key of a command's text.
QString SqlItem(const QString& commandText) {
  return suite::FindObjectValue(commandText, suite::ObjectKey::kSql);
}

namespace {

// Needs exactly eight digits as YYYYMMDD. For an end date the day before is returned: day 15 gives
// the 14th, day 1 gives the last day of the previous month, and day 32 in a 31-day month gives
// that month's 31st; day 0 fails.
bool ParseFormDate(const QString& text, bool exclusiveEnd, QDate& date) {
  static const QRegularExpression digits(QStringLiteral("^(\\d{4})(\\d{2})(\\d{2})$"));
  const auto match = digits.match(text.trimmed());
  if (!match.hasMatch()) return false;
  const int year = match.captured(1).toInt();
  const int month = match.captured(2).toInt();
  const int day = match.captured(3).toInt();
  if (!exclusiveEnd) {
    date = QDate(year, month, day);
    return date.isValid();
  }
  // The end is the last day plus one, not carried into the next month.
  if (day >= 2 && QDate(year, month, day - 1).isValid()) {
    date = QDate(year, month, day - 1);
  } else if (day == 1 && QDate(year, month, 1).isValid()) {
    date = QDate(year, month, 1).addDays(-1);
  } else {
    return false;
  }
  return true;
}

}  // namespace

// Reads name, number, sex and study date from a command's form values. The date range is
// FIRST-END, either side may be empty, and END names the day after the last one included;
// studyDateTo ends up as the last day included.
bool ParseDeviceForm(const QString& commandText, FindKeys& keys, QString& error) {
  keys.patientName = suite::FindObjectValue(commandText, suite::ObjectKey::kPatientName).trimmed();
  keys.patientId = suite::FindObjectValue(commandText, suite::ObjectKey::kPatientNo).trimmed();
  keys.patientSex = suite::FindObjectValue(commandText, suite::ObjectKey::kPatientSex).trimmed();
  const QString range = suite::FindObjectValue(commandText, suite::ObjectKey::kStudyDate).trimmed();
  if (!range.isEmpty()) {
    const qsizetype dash = range.indexOf(u'-');
    const QString first = dash < 0 ? range : range.left(dash);
    const QString end = dash < 0 ? QString() : range.mid(dash + 1);
    if ((!first.isEmpty() && !ParseFormDate(first, false, keys.studyDateFrom)) ||
        (!end.isEmpty() && !ParseFormDate(end, true, keys.studyDateTo))) {
      error =
          QStringLiteral("STUDY_DATE \"%1\" is not FIRST-END with dates as YYYYMMDD").arg(range);
      return false;
    }
    // A single date without a dash limits the search to that one day.
    if (dash < 0) keys.studyDateTo = keys.studyDateFrom;
  }
  // Checked after the dates, so a form with both a bad range and a backslash reports the range.
  for (const QString& value : {keys.patientName, keys.patientId, keys.patientSex}) {
    if (value.contains(u'\\')) {
      error =
          QStringLiteral("\"%1\" holds a backslash, which a DICOM query cannot carry").arg(value);
      return false;
    }
  }
  return true;
}

}  // namespace tolmar::relay
