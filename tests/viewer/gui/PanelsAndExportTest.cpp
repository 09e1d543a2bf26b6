// Under a virtual X server: the tool panel bar's pages, the thumbnail bar,
// menu 154 and full screen, then the export dialog on the current image; the
// file it writes must be the one `tolmar export` writes for the same image.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDeadlineTimer>
#include <QDialog>
#include <QDir>
#include <QDockWidget>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QSpinBox>
#include <QTabBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolBar>

#include "image/FilterRecord.h"
#include "suite/SuiteStrings.h"
#include "viewer/CPictoriumDoc.h"
#include "viewer/ImageOperations.h"
#include "viewer/panels/ThumbnailMaker.h"
#include "viewer/ui/MainFrame.h"
#include "viewer/ui/PictoriumView.h"
#include "viewer/ui/panels/FrameBars.h"
#include "viewer/ui/panels/MiniImageView.h"

namespace tolmar::viewer {
namespace {

const QString kProgramFolder = QStringLiteral(TOLMAR_PROGRAM_DIR);

template <class Condition>
bool WaitUntil(Condition condition, int milliseconds = 20000) {
  QDeadlineTimer deadline(milliseconds);
  while (!condition() && !deadline.hasExpired()) QTest::qWait(20);
  return condition();
}

bool Tool(const QStringList& arguments, QByteArray* out = nullptr) {
  QProcess tool;
  tool.start(kProgramFolder + "/tolmar", arguments);
  const bool ok = tool.waitForFinished(60000) && tool.exitStatus() == QProcess::NormalExit &&
                  tool.exitCode() == 0;
  if (out) *out = tool.readAllStandardOutput();
  return ok;
}

// Brings a page to the front and keeps its picture as a test artefact.
void ClickTab(QTabWidget* pages, int index) {
  QTabBar* bar = pages->tabBar();
  bar->setCurrentIndex(index == 0 ? 1 : 0);
  QTest::mouseClick(bar, Qt::LeftButton, Qt::NoModifier, bar->tabRect(index).center());
  QTest::qWait(20);
  EXPECT_EQ(pages->currentIndex(), index);
  QDir().mkpath(QStringLiteral(TOLMAR_ARTEFACT_DIR));
  pages->currentWidget()->grab().save(
      QDir(QStringLiteral(TOLMAR_ARTEFACT_DIR))
          .filePath("panel-" + pages->currentWidget()->objectName() + ".png"));
}

// Check boxes and radio buttons take clicks on their mark and text only.
void ClickIndicator(QAbstractButton* button) {
  QTest::mouseClick(button, Qt::LeftButton, Qt::NoModifier, QPoint(6, button->height() / 2));
}

template <class T>
T* Child(QWidget* parent, const QString& name) {
  return parent->findChild<T*>(name);
}

double WindowWidthOf(DicomImage& image) {
  OperationArgument window;
  RunImageOperation(image, operation::kGetWindow, window);
  return window.width;
}

TEST(PanelsAndExport, ClickThroughThePanelsAndExportTheCurrentImageLikeTolmarExport) {
  QTemporaryDir dir;
  const QString study = dir.filePath("demo");
  const QString startFile = dir.filePath("QVPANELS.TMP");
  ASSERT_TRUE(Tool({"make-demo", study, "--slices", "4"}));
  ASSERT_TRUE(Tool({"start-file", "viewer", startFile, study + "/CT"}));

  CPictoriumDoc doc(kProgramFolder + "/", nullptr);
  ASSERT_TRUE(doc.NewDocument());
  MainFrame frame(doc, ViewSettings{}, nullptr, suite::PictoriumStrings());
  frame.resize(1200, 800);
  frame.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&frame));
  ASSERT_TRUE(doc.OpenDocument(startFile));
  ASSERT_TRUE(WaitUntil([&] { return doc.CellCount() == 4 && !doc.LoaderRunning(); }));
  PictoriumViewModel& model = frame.Model();
  FrameBars& bars = frame.Bars();

  // The thumbnail bar shows the four cells once its worker has made them.
  MiniImageView* thumbnails = bars.Thumbnails();
  ASSERT_TRUE(thumbnails->isVisible());
  thumbnails->update();
  ASSERT_TRUE(WaitUntil([&] {
    QTest::qWait(30);
    return thumbnails->Maker().Pending() == 0 && thumbnails->Maker().Ready() == 4;
  }));
  // A press on the second thumbnail makes its image current.
  int cellIndex = -1, imageIndex = -1;
  QPoint second;
  for (int y = 0; y < thumbnails->height() && cellIndex != 1; y += 4) {
    for (int x = 0; x < thumbnails->width() && cellIndex != 1; x += 4) {
      if (thumbnails->HitTest({x, y}, cellIndex, imageIndex) && cellIndex == 1)
        second = {x + 2, y + 2};
    }
  }
  ASSERT_EQ(cellIndex, 1);
  QTest::mouseClick(thumbnails, Qt::LeftButton, Qt::NoModifier, second);
  DicomImage* current = model.CurrentImage();
  ASSERT_EQ(current, &doc.Cell(1).Image(0));

  QTabWidget* pages = bars.Pages();
  ASSERT_EQ(pages->count(), 8);
  // Window page: width and centre typed in modality units, Enter.
  ClickTab(pages, 0);
  auto* width = Child<QLineEdit>(pages->widget(0), "Width");
  auto* centre = Child<QLineEdit>(pages->widget(0), "Centre");
  ASSERT_TRUE(width && centre);
  width->setText("400");
  centre->setText("40");
  QTest::keyClick(centre, Qt::Key_Return);
  EXPECT_EQ(WindowWidthOf(*current), 400);
  auto* widthSlider = Child<QSlider>(pages->widget(0), "WidthSlider");
  ASSERT_TRUE(widthSlider);
  EXPECT_EQ(widthSlider->value(), 400) << "the slider follows in stored values";

  // Measurement page: the line tool.
  ClickTab(pages, 1);
  auto* line = Child<QAbstractButton>(pages->widget(1), "32777");
  ASSERT_TRUE(line);
  QTest::mouseClick(line, Qt::LeftButton);
  EXPECT_EQ(model.DrawingShape(), 1);
  EXPECT_TRUE(line->isChecked());

  // Layouts page: add 1 x 2 and apply it.
  ClickTab(pages, 2);
  QWidget* layouts = pages->widget(2);
  Child<QSpinBox>(layouts, "Rows")->setValue(1);
  Child<QSpinBox>(layouts, "Columns")->setValue(2);
  QTest::mouseClick(Child<QPushButton>(layouts, "Add"), Qt::LeftButton);
  auto* formats = Child<QListWidget>(layouts, "Formats");
  ASSERT_EQ(formats->count(), 1);
  formats->setCurrentRow(0);
  QTest::mouseClick(Child<QPushButton>(layouts, "Apply"), Qt::LeftButton);
  EXPECT_EQ(model.Rows(), 1);
  EXPECT_EQ(model.Columns(), 2);

  // Cine page: the slowest speed of whole frames a second.
  ClickTab(pages, 3);
  auto* speed = Child<QSlider>(pages->widget(3), "1219");
  ASSERT_TRUE(speed);
  speed->setValue(23);
  EXPECT_EQ(Child<QLabel>(pages->widget(3), "1245")->text(), QStringLiteral("每秒1帧"));

  // Merge page: "合并全部图像" is the merge format without limit.
  ClickTab(pages, 4);
  auto* mergeAll = Child<QCheckBox>(pages->widget(4), "1107");
  ClickIndicator(mergeAll);
  EXPECT_FALSE(model.HasMergeFormat());
  EXPECT_TRUE(mergeAll->isChecked());

  // Zoom page: "1:2" shows an image pixel on two screen pixels.
  ClickTab(pages, 5);
  QTest::mouseClick(Child<QPushButton>(pages->widget(5), "Zoom200"), Qt::LeftButton);
  for (auto& cell : doc.Cells()) {  // selection mode 3: every image takes part
    OperationArgument zoom;
    RunImageOperation(cell->Image(0), operation::kGetZoom, zoom);
    EXPECT_EQ(zoom.value, 200);
  }

  // General tools page: the overlays off and on again.
  ClickTab(pages, 6);
  auto* overlays = Child<QCheckBox>(pages->widget(6), "32899");
  ASSERT_TRUE(overlays);
  const bool before = overlays->isChecked();
  ClickIndicator(overlays);
  EXPECT_NE(overlays->isChecked(), before);
  ClickIndicator(overlays);
  EXPECT_EQ(overlays->isChecked(), before);

  // Filters page: a button per filter, inside the group box.
  ClickTab(pages, 7);
  QWidget* filters = pages->widget(7);
  EXPECT_EQ(static_cast<size_t>(filters->findChildren<QPushButton*>().size()),
            FilterTable().size());

  // Menu 154 on a right press on a bar; the bar switches off and on from it.
  QToolBar* standard = qobject_cast<QToolBar*>(bars.Bar(FrameBar::Standard));
  ASSERT_TRUE(standard && standard->isVisible());
  QTest::mouseClick(standard, Qt::RightButton);
  QContextMenuEvent context(QContextMenuEvent::Mouse, QPoint(5, 5),
                            standard->mapToGlobal(QPoint(5, 5)));
  QApplication::sendEvent(standard, &context);
  ASSERT_TRUE(WaitUntil([&] { return bars.BarMenu()->isVisible(); }, 5000));
  bars.BarMenu()->close();
  bars.Toggle(FrameBar::Standard)->trigger();
  EXPECT_FALSE(standard->isVisible());
  bars.Toggle(FrameBar::Standard)->trigger();
  EXPECT_TRUE(standard->isVisible());

  // Full screen with Esc hides the bars, the second Esc brings them back.
  QTest::keyClick(&frame.View(), Qt::Key_Escape);
  EXPECT_TRUE(bars.FullScreen());
  EXPECT_TRUE(WaitUntil([&] { return !bars.Bar(FrameBar::Panels)->isVisible(); }, 5000));
  QTest::keyClick(&frame.View(), Qt::Key_Escape);
  EXPECT_FALSE(bars.FullScreen());
  EXPECT_TRUE(WaitUntil([&] { return bars.Bar(FrameBar::Panels)->isVisible(); }, 5000));
  EXPECT_TRUE(bars.Bar(FrameBar::Thumbnails)->isVisible());

  // The export dialog: the current image alone, as JPEG, into a folder.
  const QString dialogFolder = dir.filePath("dialog");
  QDir().mkpath(dialogFolder);
  QString written;
  QTimer::singleShot(0, [&] {
    auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
    if (!dialog || dialog->objectName() != "233") return;
    ClickIndicator(dialog->findChild<QRadioButton*>("1131"));
    EXPECT_EQ(dialog->findChild<QComboBox*>("1133")->currentIndex(), 1) << "JPEG by default";
    dialog->findChild<QLineEdit*>("1134")->setText(dialogFolder);
    QTest::mouseClick(dialog->findChild<QPushButton*>("1135"), Qt::LeftButton);
    auto* list = dialog->findChild<QListWidget*>("1136");
    if (list->count() == 1) written = list->item(0)->text();
    dialog->reject();
  });
  frame.findChild<QAction*>("57604")->trigger();
  ASSERT_FALSE(written.isEmpty());

  QByteArray printed;
  ASSERT_TRUE(Tool({"export", QString::fromStdString(current->Path()), "--format", "jpeg",
                    dir.filePath("tool"), "--window", "400,40"},
                   &printed));
  const QString toolFile = QString::fromUtf8(printed).trimmed();
  EXPECT_EQ(QFileInfo(toolFile).fileName(), QFileInfo(written).fileName());
  QFile a(written), b(toolFile);
  ASSERT_TRUE(a.open(QIODevice::ReadOnly) && b.open(QIODevice::ReadOnly));
  EXPECT_EQ(a.readAll(), b.readAll()) << "the dialog and tolmar export write the same file";

  const QString shot = QDir(QStringLiteral(TOLMAR_ARTEFACT_DIR)).filePath("pictorium-panels.png");
  QDir().mkpath(QStringLiteral(TOLMAR_ARTEFACT_DIR));
  EXPECT_TRUE(frame.grab().save(shot));
  frame.close();
}

}  // namespace
}  // namespace tolmar::viewer
