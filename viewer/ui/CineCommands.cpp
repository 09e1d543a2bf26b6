/*
 * Builds the cine menu on the main frame's menu bar and wires its actions to a CinePlayer on the
 * frame's model. Each action, through Add, runs its command, refreshes the enabled states and
 * repaints the view. Enabled states are also refreshed when the menu opens, when the player
 * reports a state change and when the view changes. The split command asks for a frame range,
 * splits the current image's frames into temporary files and hands those files to the document as
 * one batch.
 */
#include "viewer/ui/CineCommands.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFile>
#include <QFormLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QSlider>

#include "suite/StringTable.h"
#include "viewer/cine/FrameSplit.h"
#include "viewer/derived/DerivedFiles.h"
#include "viewer/ui/MainFrame.h"
#include "viewer/ui/PictoriumView.h"

namespace tolmar::viewer {
namespace {

// Dialog 392 "选择范围": the first and last frame to split, from 1.
bool AskSplitRange(QWidget* parent, int frameCount, int& first, int& last) {
  // The dialog lives on the stack and its widgets are its children, so the edits can still be read
  // after exec and everything is freed on return.
  QDialog dialog(parent);
  dialog.setObjectName(QStringLiteral("392"));
  dialog.setWindowTitle(QStringLiteral("选择范围"));
  auto* form = new QFormLayout(&dialog);
  form->addRow(new QLabel(QStringLiteral("请输入要分解的起止帧号："), &dialog));
  auto makeEdit = [&dialog](int value, const char* id) {
    auto* edit = new QLineEdit(QString::number(value), &dialog);
    edit->setObjectName(QString::fromLatin1(id));
    // The validator allows any integer; the caller checks the range afterwards with IsSplitRange.
    edit->setValidator(new QIntValidator(edit));
    return edit;
  };
  QLineEdit* from = makeEdit(1, "1185");
  QLineEdit* to = makeEdit(frameCount, "1191");
  form->addRow(from);
  form->addRow(to);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
  QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
  QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
  form->addRow(buttons);
  if (dialog.exec() != QDialog::Accepted) return false;
  bool firstOk = false;
  bool lastOk = false;
  first = from->text().toInt(&firstOk);
  last = to->text().toInt(&lastOk);
  // False on cancel, or when either text is not a number, such as an empty edit.
  return firstOk && lastOk;
}

}  // namespace

CineCommands::CineCommands(MainFrame& frame, const suite::StringTable& strings)
    : QObject(&frame), m_frame(frame), m_strings(strings) {
  m_player = std::make_unique<CinePlayer>(frame.Model());
  QMenu* menu = frame.menuBar()->addMenu(strings.Text(275));
  m_play = Add(menu, 32862, [this] { m_player->Play(); });
  m_stop = Add(menu, 32864, [this] { m_player->Stop(); });
  menu->addSeparator();
  const std::pair<int, CineStep> steps[] = {{32865, CineStep::Forward},
                                            {32866, CineStep::Backward},
                                            {32867, CineStep::First},
                                            {32868, CineStep::Last}};
  for (const auto& [id, step] : steps) {
    // Each action captures its own step by value.
    QAction* action = Add(menu, id, [this, step = step] { m_player->StepOnce(step); });
    m_steps.push_back(action);
  }
  Add(menu, 32869, [this] { m_player->Reverse(); });
  menu->addSeparator();
  m_split = Add(menu, 32941, [this] { SplitCurrentImage(); });
  connect(menu, &QMenu::aboutToShow, this, [this] { UpdateCommands(); });

  // The speed slider of the cine page: the period follows every step of it.
  if (QSlider* speed = frame.findChild<QSlider*>(QStringLiteral("1219"))) {
    connect(speed, &QSlider::valueChanged, this,
            [this](int position) { m_player->SetSliderPosition(position); });
    // The player starts at the slider's position, so the speed shown is the speed played.
    m_player->SetSliderPosition(speed->value());
  }
  m_player->SetStateCallback([this] { UpdateCommands(); });
  connect(&frame.View(), &PictoriumView::Changed, this, [this] { UpdateCommands(); });
  UpdateCommands();
}

CineCommands::~CineCommands() = default;

QAction* CineCommands::Add(QMenu* menu, int id, std::function<void()> run) {
  QAction* action = menu->addAction(m_strings.Text(id));
  action->setObjectName(QString::number(id));
  connect(action, &QAction::triggered, this, [this, run = std::move(run)] {
    run();
    UpdateCommands();
    m_frame.View().update();
  });
  return action;
}

void CineCommands::UpdateCommands() {
  m_play->setEnabled(m_player->CanPlay());
  m_stop->setEnabled(m_player->Playing());
  DicomImage* image = m_frame.Model().CurrentImage();
  // The frame count is the larger of FrameCount and NumberOfFrames; splitting needs a non-empty
  // document and more than one frame.
  m_split->setEnabled(m_frame.Model().Document().CellCount() > 0 && image &&
                      std::max(image->FrameCount(), image->NumberOfFrames()) > 1);
}

void CineCommands::SplitCurrentImage() {
  DicomImage* image = m_frame.Model().CurrentImage();
  // The enable checks are repeated because the action can fire after the state that enabled it has
  // changed.
  if (!image || m_frame.Model().Document().CellCount() == 0) return;
  const int count = std::max(image->FrameCount(), image->NumberOfFrames());
  if (count <= 1) return;
  int first = 1;
  int last = count;
  // The dialog starts at 1 and the full count; a cancel, an unreadable number or a range
  // IsSplitRange rejects ends the command.
  if (!AskSplitRange(&m_frame, count, first, last) || !IsSplitRange(first, last, count)) return;
  QApplication::setOverrideCursor(Qt::WaitCursor);
  TempFileSink sink;
  const FrameSplitResult split = SplitFrames(*image, first, last, sink);
  // The wait cursor covers only the split, not the loading of the resulting files.
  QApplication::restoreOverrideCursor();
  QStringList files;
  // decodeName turns each file name from its local 8-bit encoding back into a QString.
  for (const std::string& file : split.files) files << QFile::decodeName(file.c_str());
  // A split that produced no files loads nothing.
  if (!files.isEmpty()) m_frame.Model().Document().HandBatch(files);
}

}  // namespace tolmar::viewer
