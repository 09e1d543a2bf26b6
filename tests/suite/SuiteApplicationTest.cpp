/*
 * Tests SuiteApplication start-up and shutdown against recording step objects. Each override
 * appends a tag, so an expected list checks the order of every step a program runs, and flags make
 * chosen steps fail. The fixture writes a CONFIG.INI into a temporary folder that is handed over
 * as the program folder, so ConfigRead and hospitalName show whether that file was read.
 * Parametrised cases cover each program's step order, the /Init switch and the failure messages.
 * The other tests check the built-in texts, the string tables and printf-style formatting.
 */
#include <QFile>
#include <QTemporaryDir>

#include "ProfileFixture.h"
#include "suite/SuiteApplication.h"
#include "suite/SuiteStrings.h"

using namespace tolmar::suite;

namespace {

// Records every step the start-up takes, in order.
class RecordingSteps : public StartupSteps {
 public:
  // Each flag is returned by its matching override; setting one false makes that step fail.
  bool automationOk = true;
  bool socketsOk = true;
  bool commandLineOk = true;
  QStringList calls;
  // Stays 0 when ShowMessage is never called, which the failure cases treat as no message shown.
  int shownMessage = 0;
  QString shownText;

  bool InitialiseAutomation() override {
    // The comma operator appends the tag first and then returns the flag, so the step is recorded
    // even when it fails.
    return calls.append(QStringLiteral("automation")), automationOk;
  }
  bool InitialiseSockets() override { return calls.append(QStringLiteral("sockets")), socketsOk; }
  void RegisterAppId() override { calls.append(QStringLiteral("appid")); }
  void EnableControlHosting() override { calls.append(QStringLiteral("controls")); }
  void ReadSettings(ProfileStore& profile) override {
    // The tag carries the profile's program name, so the expected list shows which program's
    // profile was passed in.
    calls.append(QStringLiteral("settings:") + profile.ProgramName());
  }
  // The expected lists show count 4 for Stowmark and 8 for Pictorium; Reporter makes no such call.
  void LoadRecentFiles(int count) override { calls.append(QStringLiteral("recent:%1").arg(count)); }
  bool ProcessCommandLine(const QStringList&) override {
    return calls.append(QStringLiteral("commandline")), commandLineOk;
  }
  void StartThumbnailThread() override { calls.append(QStringLiteral("thumbnails")); }
  void ShowMainWindow(MainWindowShow show) override {
    calls.append(show == MainWindowShow::Restored ? QStringLiteral("show:restored")
                                                  : QStringLiteral("show:normal"));
  }
  void ShowMessage(int id, const QString& text) override {
    shownMessage = id;
    shownText = text;
  }
};

class SuiteApplicationTest : public ProfileFixture {
 protected:
  void SetUp() override {
    ProfileFixture::SetUp();
    // The hospital name written here appears in Config() only when start-up actually reads this
    // file.
    QFile file(m_folder.filePath(QStringLiteral("CONFIG.INI")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("[Trelmnd4.0]\nHOSPITAL NAME=General Hospital\n");
  }
  // Adds a trailing slash, so SuiteApplication gets the folder in that form.
  QString Folder() const { return m_folder.path() + QLatin1Char('/'); }

 private:
  // Each test gets its own folder, which QTemporaryDir removes when the fixture is destroyed.
  QTemporaryDir m_folder;
};

struct OrderCase {
  const char* name;
  SuiteProgram program;
  QStringList arguments;
  QStringList calls;
  // Also selects the expected hospitalName: the written name when true, an empty string when
  // false.
  bool configRead;
};

class StartupOrderTest : public SuiteApplicationTest,
                         public ::testing::WithParamInterface<OrderCase> {};

TEST_P(StartupOrderTest, RunsTheProgramsStepsInOrder) {
  const OrderCase& c = GetParam();
  SuiteApplication app(c.program, Folder(), QStringLiteral("Module"));
  RecordingSteps steps;
  // ASSERT stops the case here, so a failed start is not also reported as a wrong call list.
  ASSERT_TRUE(app.Startup(steps, c.arguments));
  EXPECT_EQ(steps.calls, c.calls);
  EXPECT_EQ(app.ConfigRead(), c.configRead);
  // An empty name when the config is skipped shows that nothing was read from the file.
  EXPECT_EQ(app.Config().hospitalName,
            c.configRead ? QStringLiteral("General Hospital") : QString());
}

// Stowmark reads the config even with /Init. Pictorium and Reporter skip it when any argument is
// /Init in any letter case, but not when /Init is only the first part of a path. Only Stowmark
// runs the sockets and thumbnails steps, and Reporter has no recent-files step and shows a normal
// window.
INSTANTIATE_TEST_SUITE_P(
    Programs, StartupOrderTest,
    ::testing::Values(
        OrderCase{"ArchiveManager",
                  SuiteProgram::Stowmark,
                  {},
                  {"automation", "sockets", "appid", "controls", "settings:Stowmark", "recent:4",
                   "commandline", "thumbnails", "show:restored"},
                  true},
        OrderCase{"ArchiveManagerReadsConfigDespiteInit",
                  SuiteProgram::Stowmark,
                  {"/Init"},
                  {"automation", "sockets", "appid", "controls", "settings:Stowmark", "recent:4",
                   "commandline", "thumbnails", "show:restored"},
                  true},
        OrderCase{"Viewer",
                  SuiteProgram::Pictorium,
                  {"/tmp/QV1.tmp"},
                  {"automation", "controls", "settings:Pictorium", "recent:8", "commandline",
                   "show:restored"},
                  true},
        OrderCase{"ViewerSkipsConfigOnInit",
                  SuiteProgram::Pictorium,
                  {"/Init"},
                  {"automation", "controls", "settings:Pictorium", "recent:8", "commandline",
                   "show:restored"},
                  false},
        OrderCase{"ViewerSkipsConfigOnInitInAnyCase",
                  SuiteProgram::Pictorium,
                  {"/tmp/QV1.tmp", "/INIT"},
                  {"automation", "controls", "settings:Pictorium", "recent:8", "commandline",
                   "show:restored"},
                  false},
        OrderCase{"ViewerReadsConfigWithAFolderNamedInit",
                  SuiteProgram::Pictorium,
                  {"/Init/QV1.tmp"},
                  {"automation", "controls", "settings:Pictorium", "recent:8", "commandline",
                   "show:restored"},
                  true},
        OrderCase{"ReportWriter",
                  SuiteProgram::Reporter,
                  {"/tmp/KTQV1.tmp"},
                  {"automation", "controls", "settings:Reporter", "commandline", "show:normal"},
                  true},
        OrderCase{"ReportWriterSkipsConfigOnInit",
                  SuiteProgram::Reporter,
                  {"/Init"},
                  {"automation", "controls", "settings:Reporter", "commandline", "show:normal"},
                  false},
        OrderCase{"ReportWriterSkipsConfigOnLowerCaseInit",
                  SuiteProgram::Reporter,
                  {"/init", "/tmp/KTQV1.tmp"},
                  {"automation", "controls", "settings:Reporter", "commandline", "show:normal"},
                  false}),
    [](const auto& info) { return std::string(info.param.name); });

struct FailureCase {
  const char* name;
  SuiteProgram program;
  bool automationOk;
  bool socketsOk;
  bool started;
  // The id expected in ShowMessage, or 0 when start-up must show nothing.
  int message;
};

class StartupFailureTest : public SuiteApplicationTest,
                           public ::testing::WithParamInterface<FailureCase> {};

TEST_P(StartupFailureTest, ShowsTheProgramsMessageOrGoesOn) {
  const FailureCase& c = GetParam();
  SuiteApplication app(c.program, Folder(), QStringLiteral("Module"));
  RecordingSteps steps;
  steps.automationOk = c.automationOk;
  steps.socketsOk = c.socketsOk;
  EXPECT_EQ(app.Startup(steps, {}), c.started);
  EXPECT_EQ(steps.shownMessage, c.message);
  // Once a message has been shown, start-up must have stopped before the command-line step.
  if (c.message != 0) {
    EXPECT_FALSE(steps.shownText.isEmpty());
    EXPECT_FALSE(steps.calls.contains(QStringLiteral("commandline")));
  }
}

// Reporter is the one case that goes on after a failed automation step: it starts and shows no
// message.
INSTANTIATE_TEST_SUITE_P(
    Programs, StartupFailureTest,
    ::testing::Values(FailureCase{"ArchiveManagerWithoutAutomation", SuiteProgram::Stowmark, false,
                                  true, false, 283},
                      FailureCase{"ArchiveManagerWithoutSockets", SuiteProgram::Stowmark, true,
                                  false, false, 104},
                      FailureCase{"ViewerWithoutAutomation", SuiteProgram::Pictorium, false, true,
                                  false, 351},
                      FailureCase{"ReportWriterIgnoresAutomationFailure", SuiteProgram::Reporter,
                                  false, true, true, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SuiteApplicationTest, FailedCommandLineEndsBeforeTheWindowShows) {
  SuiteApplication app(SuiteProgram::Pictorium, Folder(), QStringLiteral("Pictorium"));
  RecordingSteps steps;
  steps.commandLineOk = false;
  // A failed command-line step makes Startup return false before any window is shown.
  EXPECT_FALSE(app.Startup(steps, {QStringLiteral("/missing.tmp")}));
  EXPECT_FALSE(steps.calls.contains(QStringLiteral("show:restored")));
}

TEST_F(SuiteApplicationTest, MissingLanguageFileKeepsTheBuiltInTexts) {
  SuiteApplication app(SuiteProgram::Stowmark, Folder(), QStringLiteral("Stowmark"));
  RecordingSteps steps;
  ASSERT_TRUE(app.Startup(steps, {}));
  EXPECT_FALSE(app.LanguageFileLoaded());
  // With no language file in the folder, id 286 resolves to the built-in text.
  EXPECT_EQ(app.Strings().Text(286), QStringLiteral("Relayhouse COM对象建立失败！"));
}

class RecordingShutdown : public ShutdownSteps {
 public:
  bool minimised = false;
  // Stored as left 10, top 20, right 810, bottom 620.
  ScreenRect rect{10, 20, 810, 620};
  QStringList calls;

  void StopTimers() override { calls.append(QStringLiteral("timers")); }
  void SaveControlBarState() override { calls.append(QStringLiteral("bars")); }
  bool IsMinimised() const override { return minimised; }
  ScreenRect MainWindowRect() const override { return rect; }
  void SaveSettings(ProfileStore&) override { calls.append(QStringLiteral("settings")); }
};

TEST_F(SuiteApplicationTest, ArchiveManagerKeepsItsWindowRectangleUnlessMinimised) {
  SuiteApplication app(SuiteProgram::Stowmark, Folder(), QStringLiteral("Stowmark"));
  RecordingShutdown steps;
  app.CloseMainWindow(steps);
  EXPECT_EQ(steps.calls, (QStringList{"timers", "bars", "settings"}));
  // The right edge of the rectangle, 810, is written under Settings as MainWnd.right.
  EXPECT_EQ(
      app.Profile().GetProfileInt(QStringLiteral("Settings"), QStringLiteral("MainWnd.right"), 0),
      810);

  // A second close while minimised, with a far-off rectangle, must leave the stored left edge at
  // 10 from the first close.
  steps.minimised = true;
  steps.rect = {-32000, -32000, -31840, -31970};
  app.CloseMainWindow(steps);
  EXPECT_EQ(
      app.Profile().GetProfileInt(QStringLiteral("Settings"), QStringLiteral("MainWnd.left"), 0),
      10);
}

TEST_F(SuiteApplicationTest, ViewerDoesNotWriteTheArchiveManagersRectangle) {
  SuiteApplication app(SuiteProgram::Pictorium, Folder(), QStringLiteral("Pictorium"));
  RecordingShutdown steps;
  app.CloseMainWindow(steps);
  EXPECT_EQ(steps.calls, (QStringList{"timers", "bars", "settings"}));
  // Getting back the default -7 shows that Pictorium never wrote the key.
  EXPECT_EQ(
      app.Profile().GetProfileInt(QStringLiteral("Settings"), QStringLiteral("MainWnd.left"), -7),
      -7);
  EXPECT_TRUE(app.MayCloseDocument(0, "doctor"));
}

// The same id 57344 gives each program its own name, the same text sits under different ids in
// different programs, and an unknown id gives an empty string.
TEST(StringTableTest, EachProgramHasItsOwnNumbers) {
  EXPECT_EQ(StowmarkStrings().Text(57344), QStringLiteral("Stowmark"));
  EXPECT_EQ(PictoriumStrings().Text(57344), QStringLiteral("Pictorium"));
  EXPECT_EQ(ReporterStrings().Text(57344), QStringLiteral("Reporter"));
  EXPECT_EQ(PictoriumStrings().Text(354),
            QStringLiteral("命令应答超时，请检查Relayhouse，是否继续等待？"));
  EXPECT_EQ(StowmarkStrings().Text(140),
            QStringLiteral("命令应答超时，请检查Relayhouse，是否继续等待？"));
  EXPECT_EQ(ReporterStrings().Text(159), QStringLiteral("请先打印报告单！"));
  EXPECT_EQ(StowmarkStrings().Text(999999), QString());
}

TEST(StringTableTest, FormatFillsPrintfConversionsInOrder) {
  // The two texts fill the template's two conversions in order.
  EXPECT_EQ(StowmarkStrings().Format(285, {QStringLiteral("-5"), QStringLiteral("bad device")}),
            QStringLiteral("COM调用错误！\r\n错误码：-5\r\n详细内容：bad device"));
  // "%%" becomes one percent sign, "%5ld" takes "7" with no padding added, and "%s" with no
  // argument left becomes empty.
  EXPECT_EQ(FormatPrintf(QStringLiteral("100%% of %5ld and %s"), {QStringLiteral("7")}),
            QStringLiteral("100% of 7 and "));
}

}  // namespace
