// The main window's commands.
#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDateTime>
#include <QListView>
#include <QMessageBox>
#include <QStatusBar>
#include <QTimer>
#include <QToolBar>
#include <QTreeView>

#include "archive/browser/ArchiveReader.h"
#include "archive/browser/EntryListModel.h"
#include "archive/browser/InformationMode.h"
#include "archive/browser/PatientDetails.h"
#include "archive/ui/ConditionDialog.h"
#include "archive/ui/DiscRangeDialog.h"
#include "archive/ui/MainFrame.h"
#include "archive/ui/MessagePrompts.h"
#include "archive/ui/ParameterDialog.h"
#include "archive/ui/PatientDetailsWindow.h"
#include "archive/ui/QueryBar.h"
#include "archive/ui/UiText.h"
#include "suite/ProfileStore.h"
#include "suite/WindowPlacement.h"

namespace tolmar::archive::ui {

// Every command path that does not return early ends in UpdateCommands below, so the enabled and
// checked states of the actions are worked out again after each command, even for a number that
// matches no case.
void MainFrame::RunCommand(int command) {
  switch (command) {
    case Command::kRefresh: {
      // m_refreshing blocks re-entry: if anything reached while the document refreshes asks for
      // another refresh, that nested request is dropped. AutomaticRefresh reads the same flag.
      if (m_refreshing) return;
      m_refreshing = true;
      m_doc.Refresh();
      m_refreshing = false;
      break;
    }
    case Command::kRefreshAll:
      m_doc.RefreshAll();
      break;
    case Command::kBack:
      m_doc.Back();
      break;
    case Command::kForward:
      m_doc.Forward();
      break;
    case Command::kUp:
      m_doc.Up();
      break;
    case Command::kSelectAll:
      // Select all acts on the details view even when the icon view is the one shown. Focus moves
      // there so that SelectedEntries reads the list rather than the tree.
      m_details->selectAll();
      m_details->setFocus();
      break;
    case Command::kExpand: {
      // With the tree focused, the document's current node is expanded; otherwise the list's
      // current entry is. If that entry is null, nothing happens.
      ArchiveNode* entry = TreeHasFocus() ? m_doc.Current() : CurrentEntry();
      if (entry) m_doc.ExpandEntry(*entry);
      break;
    }
    case Command::kViewImages:
      ViewImages();
      break;
    case Command::kWriteReport:
      WriteReport();
      break;
    case Command::kDelete:
      DeleteEntries();
      break;
    case Command::kPatientDetails:
      TogglePatientDetails();
      break;
    case Command::kSave:
      SaveDetails();
      break;
    case Command::kConditionQuery:
      OpenConditionDialog();
      break;
    case Command::kCancelCondition:
      // The empty condition is passed with askWhenEmpty false, so cancelling never asks for
      // confirmation.
      if (ArchiveNode* device = m_doc.CurrentDevice()) StoreCondition(*device, {}, false);
      break;
    case Command::kQueryBar:
      // The checked state is read back from the toolbar after the toggle, so the action follows
      // what is actually visible.
      m_queryToolBar->setVisible(!m_queryToolBar->isVisible());
      Action(Command::kQueryBar)->setChecked(m_queryToolBar->isVisible());
      break;
    case Command::kParameters:
      OpenParameterPage();
      break;
    case Command::kThumbnails:
      // Takes effect at the next start, as the user is told.
      suite::WriteShowMiniImages(m_parts.profile, !m_parts.thumbnailsWanted);
      m_parts.prompts.ShowMessage(Message::kNextStart, Text(Message::kNextStart));
      break;
    case Command::kAdministration:
      m_launcher.StartAdministration();
      break;
    case Command::kStatistics:
      m_launcher.StartStatistics();
      break;
    case Command::kDiscWriting:
      if (ArchiveNode* current = m_doc.Current(); current && current->DeviceNode()) {
        m_launcher.StartDiscWriting(*current->DeviceNode());
      }
      break;
    case Command::kScanning:
    case Command::kCapture: {
      // Scanning and capture share this path. The command picks both the device type searched for
      // and the capture kind given to the launcher.
      const int type = command == Command::kScanning ? DeviceType::kScanning : DeviceType::kCapture;
      // Only the first function of the matching type is used. The inner break leaves the loop
      // after it whether or not an entry was found. With no matching function, nothing runs.
      for (const DeviceFunction& function : m_functions) {
        if (function.type != type) continue;
        std::vector<ArchiveNode*> entries = SelectedEntries();
        // The first selected entry is preferred. With an empty selection, the document's current
        // node is used instead.
        ArchiveNode* entry = entries.empty() ? m_doc.Current() : entries.front();
        if (entry) {
          m_launcher.ScanOrCapture(command == Command::kScanning ? suite::CaptureKind::Scanning
                                                                 : suite::CaptureKind::Capture,
                                   function, *entry);
        }
        break;
      }
      break;
    }
    case Command::kReadHis:
    case Command::kReadRis: {
      std::vector<ArchiveNode*> entries = SelectedEntries();
      if (entries.empty()) break;
      // The same progress text is shown for both HIS and RIS reads. It is cleared as soon as the
      // launcher call returns, whether the read succeeded or not. Only the first selected entry is
      // read.
      statusBar()->showMessage(Text(Message::kHisProgress));
      const bool read = command == Command::kReadHis ? m_launcher.ReadHisDetails(*entries.front())
                                                     : m_launcher.ReadRisDetails(*entries.front());
      statusBar()->clearMessage();
      // Only a successful read makes the list model redraw that entry's row.
      if (read) {
        m_listModel->EntryChanged(*entries.front());
        UpdateCommands();
      }
      break;
    }
    case Command::kDeleteMapped: {
      ArchiveNode* current = m_doc.Current();
      ArchiveNode* device = current ? current->DeviceNode() : nullptr;
      std::vector<ArchiveNode*> entries = SelectedEntries();
      // This needs both a device above the current node and a non-empty selection. The first
      // entry's level name is passed for the whole selection.
      if (device && !entries.empty()) {
        m_launcher.DeleteMappedData(m_doc, *device, entries, entries.front()->LevelName());
      }
      break;
    }
    case Command::kClearDiscImages:
      ClearDiscImages();
      break;
    case Command::kRestoreDisc:
      if (ArchiveNode* current = m_doc.Current(); current && current->DeviceNode()) {
        m_launcher.RestoreDisc(*current->DeviceNode(), m_doc.Root());
      }
      break;
    case Command::kFirstPage:
    case Command::kPreviousPage:
    case Command::kNextPage:
    case Command::kLastPage: {
      // Each paging call reports whether the page moved. When it did not, neither the page label
      // nor the thumbnails are touched.
      const bool moved = command == Command::kFirstPage      ? m_listModel->FirstPage()
                         : command == Command::kPreviousPage ? m_listModel->PreviousPage()
                         : command == Command::kNextPage     ? m_listModel->NextPage()
                                                             : m_listModel->LastPage();
      if (moved) {
        UpdatePageStatus();
        RequestThumbnails();
      }
      break;
    }
    case Command::kAbout:
      QMessageBox::about(this, Text(57344),
                         Format(UiText::kAboutText, {m_launcher.Settings().station}));
      break;
    case Command::kExit:
      close();
      break;
    default:
      // Numbers without a case of their own are matched by range. The four list styles run from
      // kSmallIcons to kDetails, 59408 to 59411.
      if (command >= Command::kSmallIcons && command <= Command::kDetails) {
        SetListStyle(command);
      } else if (command >= Command::kModeStandardPatient &&
                 command <= Command::kModeEnhancedReport) {
        // kModes is indexed by the offset from kModeStandardPatient. For example,
        // kModeEnhancedReport gives 32812 - 32809 = 3, which selects InfoMode::kEnhancedReport.
        // The range spans exactly the four numbers the array holds.
        static constexpr int kModes[] = {InfoMode::kStandardPatient, InfoMode::kEnhancedPatient,
                                         InfoMode::kEnhancedStudy, InfoMode::kEnhancedReport};
        m_doc.SetInfoMode(kModes[command - Command::kModeStandardPatient]);
      } else if (command >= Command::kFirstDeviceFunction) {
        RunDeviceFunction(command);
      }
      break;
  }
  UpdateCommands();
}

void MainFrame::AutomaticRefresh() {
  // Never a second question on top of one the user has not answered yet.
  if (MessagePrompts::Busy() || m_refreshing || !isVisible()) return;
  RunCommand(Command::kRefresh);
}

// The setting is in seconds. For example, 30 starts a 30000 ms timer. Zero or less leaves the
// timer stopped, which turns automatic refresh off. Stopping first makes a new interval count from
// now.
void MainFrame::RestartAutoRefresh() {
  m_autoTimer->stop();
  if (m_parts.settings.autoTimeSpace > 0) m_autoTimer->start(m_parts.settings.autoTimeSpace * 1000);
}

// With no selection, the document's current node is shown. If there is no current node either, the
// launcher is not called.
void MainFrame::ViewImages() {
  std::vector<ArchiveNode*> entries = SelectedEntries();
  if (entries.empty() && m_doc.Current()) entries.push_back(m_doc.Current());
  if (!entries.empty()) m_launcher.ViewImages(entries);
}

// Only the first selected entry that can take a report is used. The rest are ignored, and nothing
// happens if none can take one.
void MainFrame::WriteReport() {
  for (ArchiveNode* entry : SelectedEntries()) {
    if (entry->Has(Capability::kWriteReport)) {
      m_launcher.WriteReport(*entry);
      return;
    }
  }
}

void MainFrame::DeleteEntries() {
  const std::vector<ArchiveNode*> entries = SelectedEntries();
  // Only the first entry's delete capability is checked. If it has it, the whole selection goes to
  // the launcher with that entry's level name.
  if (entries.empty() || !entries.front()->Has(Capability::kDelete)) return;
  m_launcher.Delete(m_doc, entries, entries.front()->LevelName());
}

// Confirmation is asked only when the caller requests it and the condition is empty. Answering no
// leaves the stored condition unchanged.
void MainFrame::StoreCondition(ArchiveNode& device, const DeviceCondition& condition,
                               bool askWhenEmpty) {
  if (askWhenEmpty && condition.IsEmpty() &&
      !m_parts.prompts.AskYesNoDefaultNo(Message::kEmptyCondition,
                                         Text(Message::kEmptyCondition))) {
    return;
  }
  m_doc.SetCondition(device, condition);
  // The list is reloaded only when the device is itself the current node. The refresh goes through
  // RunCommand, so the re-entry guard applies.
  if (m_doc.Current() == &device) RunCommand(Command::kRefresh);
}

// Clearing needs no device. Every other button needs a current device with a non-zero object id.
void MainFrame::QueryBarButton(int button) {
  if (button == QueryBar::kClearButton) {
    m_queryBar->Clear();
    return;
  }
  ArchiveNode* device = m_doc.CurrentDevice();
  if (!device || device->ObjectId() == 0) return;
  if (button == QueryBar::kTodayButton || button == QueryBar::kYesterdayButton) {
    // The day buttons do nothing in the standard patient mode. The day offset is 0 for today and 1
    // for yesterday.
    if (device->infoMode == InfoMode::kStandardPatient) return;
    m_queryBar->Clear();
    DeviceCondition condition;
    condition.sql =
        BuildDayCondition(QDateTime::currentDateTime(), button == QueryBar::kTodayButton ? 0 : 1);
    StoreCondition(*device, condition, false);
    return;
  }
  // A refused value is reported to the user and nothing is stored. An accepted but empty condition
  // is confirmed first, because askWhenEmpty is true.
  const BuiltCondition built = BuildQueryBarCondition(m_queryBar->Input(), device->infoMode);
  if (built.Refused()) {
    m_parts.prompts.ShowMessage(Message::kValueRefused,
                                Format(Message::kValueRefused, {*built.refusedValue}));
    return;
  }
  // The braces fill the condition in order: SQL, device form, then a third member. The dialog path
  // fills that member from its save flag; here it is false.
  StoreCondition(*device, {built.sql, built.deviceForm, false}, true);
}

void MainFrame::OpenConditionDialog() {
  ArchiveNode* device = m_doc.CurrentDevice();
  if (!device || device->ObjectId() == 0) return;
  const int deviceId = device->ObjectId();
  const int mode = device->infoMode;
  db::DbConnection* database = m_parts.database;
  // The database, device id and mode are copied into the loader, so it never touches the node
  // later. A null database gives an empty item list.
  ConditionDialog dialog(
      [database, deviceId, mode] {
        std::vector<QueryItem> items;
        if (database) ReadQueryItems(*database, deviceId, mode, items);
        return items;
      },
      m_parts.prompts, this);
  if (dialog.exec() != QDialog::Accepted) return;
  const BuiltCondition built = BuildDialogCondition(dialog.Input(), dialog.Formula());
  if (built.Refused()) {
    m_parts.prompts.ShowMessage(Message::kValueRefused,
                                Format(Message::kValueRefused, {*built.refusedValue}));
    return;
  }
  // Here the empty-condition question is asked before the bar is cleared, so StoreCondition is
  // told not to ask again.
  if (built.sql.IsEmpty() && !m_parts.prompts.AskYesNoDefaultNo(Message::kEmptyCondition,
                                                                Text(Message::kEmptyCondition))) {
    return;
  }
  m_queryBar->Clear();  // command 1169
  StoreCondition(*device, {built.sql, {}, built.saveFlag}, false);
}

// The dialog starts from the current settings. On accept, all three values are copied back and
// written to the profile. The timer is then restarted so a new interval applies at once.
void MainFrame::OpenParameterPage() {
  ParameterDialog dialog(m_parts.settings.doubleClickAction, m_parts.settings.autoTimeSpace,
                         m_parts.settings.autoRefresh, this);
  if (dialog.exec() != QDialog::Accepted) return;
  m_parts.settings.doubleClickAction = dialog.DoubleClickAction();
  m_parts.settings.autoTimeSpace = dialog.AutoTimeSpace();
  m_parts.settings.autoRefresh = dialog.RefreshOnActivate();
  suite::WriteParameterPage(m_parts.profile, m_parts.settings.doubleClickAction,
                            m_parts.settings.autoTimeSpace, m_parts.settings.autoRefresh);
  RestartAutoRefresh();
}

void MainFrame::TogglePatientDetails() {
  // The command is a toggle. A visible window has its position saved to the profile, is hidden,
  // and the action is unchecked.
  if (m_details_window && m_details_window->isVisible()) {
    const QPoint position = m_details_window->pos();
    suite::SaveDialogPosition(m_parts.profile, {position.x(), position.y()});
    m_details_window->hide();
    Action(Command::kPatientDetails)->setChecked(false);
    return;
  }
  std::vector<ArchiveNode*> entries = SelectedEntries();
  // Showing the window needs a selection and a database connection. The first selected entry is
  // the one shown.
  if (entries.empty() || !m_parts.database) return;
  ArchiveNode* entry = entries.front();
  // The window is created once and kept for later toggles. The saved position is applied only when
  // it is created.
  if (!m_details_window) {
    m_details_window = new PatientDetailsWindow(m_doc, this);
    m_details_window->setObjectName(QStringLiteral("PatientDetails"));
    if (auto saved = suite::SavedDialogPosition(m_parts.profile))
      m_details_window->move(saved->x, saved->y);
  }
  // Each field becomes a tuple of column id, label and value. Editing is allowed only when the
  // entry has kEditDetails.
  std::vector<std::tuple<int, QString, QString>> fields;
  for (const DetailField& field : ReadDetailFields(*m_parts.database, *entry)) {
    fields.emplace_back(field.columnId, field.label, field.value);
  }
  m_details_window->ShowEntry(entry->Serial(), fields, entry->Has(Capability::kEditDetails));
  m_details_window->show();
  Action(Command::kPatientDetails)->setChecked(true);
}

void MainFrame::SaveDetails() {
  if (!m_doc.SaveAllDetails()) statusBar()->showMessage(Format(UiText::kLoadFailed, {QString()}));
}

void MainFrame::RunDeviceFunction(int command) {
  for (const DeviceFunction& function : m_functions) {
    // The first function with this command and a non-empty destination is used. The loop returns
    // after it even when nothing is selected.
    if (function.command != command || function.destination.isEmpty()) continue;
    const std::vector<ArchiveNode*> entries = SelectedEntries();
    if (!entries.empty()) m_launcher.CopyTo(entries, function);
    return;
  }
}

void MainFrame::ClearDiscImages() {
  ArchiveNode* current = m_doc.Current();
  ArchiveNode* device = current ? current->DeviceNode() : nullptr;
  // This needs a device above the current node. The dialog's first and last bounds reach the
  // launcher only when the dialog is accepted.
  if (!device) return;
  DiscRangeDialog dialog(this);
  if (dialog.exec() != QDialog::Accepted) return;
  m_launcher.ClearDiscImages(*device, dialog.First(), dialog.Last());
}

void MainFrame::StopTimers() { m_autoTimer->stop(); }

void MainFrame::SaveSettings() {
  suite::WriteQueryBar(m_parts.profile, m_queryBar->DatesChecked(), m_queryBar->ModalityText());
  // The profile keeps bits rather than the command. The default kDetails is stored as 1.
  suite::WriteListStyle(m_parts.profile, ListStyleBits(m_listStyle));
  // The details window's position is saved only if that window was ever created.
  if (m_details_window) {
    const QPoint position = m_details_window->pos();
    suite::SaveDialogPosition(m_parts.profile, {position.x(), position.y()});
  }
}

void MainFrame::closeEvent(QCloseEvent* event) {
  // The login library may keep the program open.
  if (m_closeCheck && !m_closeCheck()) {
    event->ignore();
    return;
  }
  if (m_onClose) m_onClose();
  event->accept();
}

}  // namespace tolmar::archive::ui
