#include <gtest/gtest.h>

#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QXmlStreamReader>
#include <cstdlib>
#include <map>

#include "MissingOracle.h"
#include "ProfileFixture.h"
#include "suite/LanguageFile.h"
#include "suite/ProgramFolder.h"
#include "suite/SuiteApplication.h"
#include "suite/SuiteStrings.h"

using namespace tolmar::suite;

namespace {

// One program's two languages: the built-in Chinese table and the English
// translation source beside it, compiled into "<first five letters>ENU.qm".
struct LanguageCase {
  const char* name;
  SuiteProgram program;
  StringTable& (*table)();
  const char* source;
  const char* module;
};

const LanguageCase kPrograms[] = {
    {"Pictorium", SuiteProgram::Pictorium, PictoriumStrings, "PictoriumStrings.ENU.ts",
     "Pictorium"},
    {"Reporter", SuiteProgram::Reporter, ReporterStrings, "ReporterStrings.ENU.ts", "Reporter"},
    {"Stowmark", SuiteProgram::Stowmark, StowmarkStrings, "StowmarkStrings.ENU.ts", "Stowmark"},
};

struct Translation {
  QString chinese;
  QString english;
};

// Reads the <message id="..."> entries of a translation source. A repeated or
// non-numeric id is an error: the compiler would keep only one of them.
std::map<int, Translation> ReadTranslationSource(const QString& path, QString* error) {
  std::map<int, Translation> messages;
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) {
    *error = QStringLiteral("cannot open ") + path;
    return messages;
  }
  QXmlStreamReader xml(&file);
  int id = 0;
  while (!xml.atEnd()) {
    if (xml.readNext() != QXmlStreamReader::StartElement) continue;
    if (xml.name() == QLatin1String("message")) {
      bool ok = false;
      id = xml.attributes().value(QLatin1String("id")).toInt(&ok);
      if (!ok || messages.contains(id)) {
        *error = QStringLiteral("bad or repeated message id ") +
                 xml.attributes().value(QLatin1String("id")).toString();
        return messages;
      }
      messages[id];
    } else if (xml.name() == QLatin1String("source")) {
      messages[id].chinese = xml.readElementText();
    } else if (xml.name() == QLatin1String("translation")) {
      messages[id].english = xml.readElementText();
    }
  }
  if (xml.hasError()) *error = path + QStringLiteral(": ") + xml.errorString();
  return messages;
}

// printf conversions as the C library reads them: flags, width, precision,
// length and the conversion letter; "%%" is kept as a token of its own.
QStringList Conversions(const QString& text) {
  static const QRegularExpression conversion(QStringLiteral("%%|%[-+ #0-9.lhzjt]*[diouxXcsfeEgG]"));
  QStringList found;
  for (const QRegularExpressionMatch& match : conversion.globalMatch(text))
    found.append(match.captured());
  return found;
}

// The menu mnemonic letters: '&' marks the next character, "&&" is a literal
// ampersand.
QString Mnemonics(const QString& text) {
  QString letters;
  for (qsizetype i = 0; i + 1 < text.size(); ++i) {
    if (text[i] != QLatin1Char('&')) continue;
    if (text[i + 1] != QLatin1Char('&')) letters += text[i + 1].toLower();
    ++i;
  }
  return letters;
}

// The key names a menu caption shows after its tab ("\tDel", "\tF5").
QString ShortcutPart(const QString& text) {
  const qsizetype tab = text.indexOf(QLatin1Char('\t'));
  return tab < 0 ? QString() : text.mid(tab);
}

class LanguageTablesTest : public ::testing::TestWithParam<LanguageCase> {
 protected:
  void SetUp() override {
    const char* sourceDir = std::getenv("TOLMAR_SOURCE_DIR");
    if (!sourceDir) {
      TOLMAR_ORACLE_MISSING() << "TOLMAR_SOURCE_DIR does not name the source tree (ctest sets it)";
    }
    QString error;
    m_messages = ReadTranslationSource(
        QFile::decodeName(sourceDir) + QStringLiteral("/suite/") + GetParam().source, &error);
    ASSERT_TRUE(error.isEmpty()) << error.toStdString();
  }

  std::map<int, Translation> m_messages;
};

TEST_P(LanguageTablesTest, EnglishHasExactlyTheChineseNumbers) {
  const StringTable& chinese = GetParam().table();
  QStringList onlyChinese;
  QStringList onlyEnglish;
  for (const int id : chinese.Ids())
    if (!m_messages.contains(id) || m_messages[id].english.isEmpty())
      onlyChinese.append(QString::number(id));
  for (const auto& [id, message] : m_messages)
    if (!chinese.Contains(id)) onlyEnglish.append(QString::number(id));
  EXPECT_TRUE(onlyChinese.isEmpty())
      << "numbers without English: " << onlyChinese.join(QLatin1Char(' ')).toStdString();
  EXPECT_TRUE(onlyEnglish.isEmpty()) << "English numbers the program does not have: "
                                     << onlyEnglish.join(QLatin1Char(' ')).toStdString();
}

// A translation made from an older Chinese text is stale: the Chinese it was
// made from must be the text the program has built in.
TEST_P(LanguageTablesTest, EnglishWasMadeFromTheBuiltInChinese) {
  const StringTable& chinese = GetParam().table();
  for (const auto& [id, message] : m_messages) {
    if (!chinese.Contains(id)) continue;
    EXPECT_EQ(message.chinese.toStdString(), chinese.Text(id).toStdString()) << "string " << id;
  }
}

// Format() fills the conversions in order, so an English text with another
// count, order or type of conversions prints the wrong values; the shortcut
// keys, mnemonic letters and file-filter fields must also survive.
TEST_P(LanguageTablesTest, EnglishKeepsConversionsShortcutsMnemonicsAndFilterFields) {
  for (const auto& [id, message] : m_messages) {
    const QString& zh = message.chinese;
    const QString& en = message.english;
    EXPECT_EQ(Conversions(en).join(u' ').toStdString(), Conversions(zh).join(u' ').toStdString())
        << "string " << id << ": " << en.toStdString();
    EXPECT_EQ(ShortcutPart(en).toStdString(), ShortcutPart(zh).toStdString()) << "string " << id;
    EXPECT_EQ(Mnemonics(en).toStdString(), Mnemonics(zh).toStdString())
        << "string " << id << ": " << en.toStdString();
    EXPECT_EQ(en.count(QLatin1Char('|')), zh.count(QLatin1Char('|'))) << "string " << id;
  }
}

INSTANTIATE_TEST_SUITE_P(Programs, LanguageTablesTest, ::testing::ValuesIn(kPrograms),
                         [](const auto& info) { return std::string(info.param.name); });

// Start-up with nothing but the language choice: no bus, no windows.
class QuietSteps : public StartupSteps {
 public:
  bool InitialiseAutomation() override { return true; }
  bool ProcessCommandLine(const QStringList&) override { return true; }
  void ShowMainWindow(MainWindowShow) override {}
  void ShowMessage(int, const QString&) override {}
};

struct ChoiceCase {
  const char* name;
  QByteArray config;
  bool english;
};

class LanguageChoiceTest
    : public ProfileFixture,
      public ::testing::WithParamInterface<std::tuple<LanguageCase, ChoiceCase>> {};

// The built language file is copied into a program folder of the test's own
// with the CONFIG.INI of the case; the program's texts follow CONFIG.INI.
TEST_P(LanguageChoiceTest, ConfigIniLanguageChoosesTheTable) {
  const auto& [program, choice] = GetParam();
  const QString fileName =
      LanguageFileName(QString::fromUtf8(program.module), QStringLiteral("ENU"));
  const QString built = ProgramFolder() + fileName;
  ASSERT_TRUE(QFile::exists(built)) << built.toStdString() << " was not built";

  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  const QString programFolder = folder.path() + QLatin1Char('/');
  ASSERT_TRUE(QFile::copy(built, programFolder + fileName));
  QFile config(programFolder + QStringLiteral("CONFIG.INI"));
  ASSERT_TRUE(config.open(QIODevice::WriteOnly));
  config.write(choice.config);
  config.close();

  SuiteApplication app(program.program, programFolder, QString::fromUtf8(program.module));
  QuietSteps steps;
  ASSERT_TRUE(app.Startup(steps, {}));
  EXPECT_EQ(app.LanguageFileLoaded(), choice.english);

  // Every number answers in the chosen language. English texts carry no
  // Chinese; texts without Chinese (program names, "Seq%d") stay as they are.
  std::map<int, QString> shown;
  for (const int id : app.Strings().Ids()) shown[id] = app.Strings().Text(id);
  app.Shutdown();
  const StringTable& builtIn = program.table();
  static const QRegularExpression han(QStringLiteral("[\\x{4e00}-\\x{9fff}]"));
  for (const auto& [id, text] : shown) {
    const QString chinese = builtIn.Text(id);
    if (!choice.english || !chinese.contains(han)) {
      EXPECT_EQ(text.toStdString(), chinese.toStdString()) << "string " << id;
      continue;
    }
    EXPECT_FALSE(text.isEmpty()) << "string " << id;
    EXPECT_FALSE(text.contains(han)) << "string " << id << ": " << text.toStdString();
  }
}

const ChoiceCase kChoices[] = {
    {"English", "[Trelmnd4.0]\r\nLANGUAGE=ENU\r\n", true},
    {"EnglishLowerCaseKey", "[trelmnd4.0]\nlanguage=ENU\n", true},
    {"ChineseByName", "[Trelmnd4.0]\nLANGUAGE=CHS\n", false},
    {"ChineseByDefault", "[Trelmnd4.0]\nHOSPITAL NAME=General Hospital\n", false},
    {"UnknownLanguage", "[Trelmnd4.0]\nLANGUAGE=DEU\n", false},
};

INSTANTIATE_TEST_SUITE_P(Programs, LanguageChoiceTest,
                         ::testing::Combine(::testing::ValuesIn(kPrograms),
                                            ::testing::ValuesIn(kChoices)),
                         [](const auto& info) {
                           return std::string(std::get<0>(info.param).name) +
                                  std::get<1>(info.param).name;
                         });

class EnglishFormatTest : public ProfileFixture {};

// Formatting runs on the English text: values land in the English sentence.
TEST_F(EnglishFormatTest, FillsTheConversionsOfTheEnglishText) {
  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  const QString programFolder = folder.path() + QLatin1Char('/');
  ASSERT_TRUE(QFile::copy(ProgramFolder() + QStringLiteral("StowmENU.qm"),
                          programFolder + QStringLiteral("StowmENU.qm")));
  QFile config(programFolder + QStringLiteral("CONFIG.INI"));
  ASSERT_TRUE(config.open(QIODevice::WriteOnly));
  config.write("[Trelmnd4.0]\nLANGUAGE=ENU\n");
  config.close();

  SuiteApplication app(SuiteProgram::Stowmark, programFolder, QStringLiteral("Stowmark"));
  QuietSteps steps;
  ASSERT_TRUE(app.Startup(steps, {}));
  EXPECT_EQ(app.Strings().Format(285, {QStringLiteral("-5"), QStringLiteral("LoadImagesD")}),
            QStringLiteral("COM call error!\r\nError code: -5\r\nDetails: LoadImagesD"));
  EXPECT_EQ(
      app.Strings().Format(623, {QStringLiteral("2"), QStringLiteral("7"), QStringLiteral("130")}),
      QStringLiteral("Page 2/7, 130 items"));
}

}  // namespace
