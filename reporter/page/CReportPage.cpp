/*
 * Builds a report page from a format text and moves values between its controls and a
 * CReporterDoc. Build resets the page, registers it as a view of the document, splits the format
 * into items and creates controls through CreateControl. When the text is balanced, Build then
 * loads the document's columns. Afterwards the document drives the page through OnUpdate hints,
 * while widgets call CommitControl and the image methods, and each change is reported to the
 * observer. Controls stay in creation order, which decides hit-testing and ties in image order.
 */
#include "reporter/page/CReportPage.h"

#include <QDir>
#include <QFile>
#include <algorithm>

#include "reporter/format/FormatArguments.h"
#include "reporter/format/PageKeywords.h"
#include "reporter/page/PictureFiles.h"
#include "reporter/page/ReportFields.h"
#include "reporter/page/ReportImageBox.h"
#include "reporter/paint/BuiltInPictures.h"
#include "suite/OutsideLibraries.h"
#include "suite/TempFiles.h"

namespace tolmar::reporter {
namespace {

// Gives the offset one past the item's first "(", counted in the outermost format text.
qsizetype InnerOffset(const FormatItem& item) { return item.offset + item.text.indexOf(u'(') + 1; }

// A path without ":" that is not absolute is taken from the program folder.
QString ResolveFormatFile(const QString& programFolder, const QString& path) {
  // Empty paths, paths with a colon and absolute paths are returned unchanged; "logo.bmp" becomes
  // a path under the program folder.
  if (path.isEmpty() || path.contains(u':') || QDir::isAbsolutePath(path)) return path;
  return QDir(programFolder).filePath(path);
}

}  // namespace

CReportPage::CReportPage(PageEnvironment environment) : m_environment(std::move(environment)) {}

CReportPage::~CReportPage() {
  // The document keeps this page as a view, so the page is removed from it before the page goes
  // away.
  if (m_document) m_document->RemoveView(this);
}

PictureFiles& CReportPage::Pictures() {
  // A picture store shared through the environment is used first. Otherwise the page makes its own
  // on first use, and it lasts as long as the page.
  if (m_environment.pictures) return *m_environment.pictures;
  if (!m_ownPictures) m_ownPictures = std::make_unique<PictureFiles>();
  return *m_ownPictures;
}

void CReportPage::Reset() {
  m_items.clear();
  m_subPages.clear();
  m_problems.clear();
  m_pageRect = {};
  m_printRect = {};
  m_printFormat = 0;
  m_title.clear();
  // Window ids restart, so a rebuild gives the same controls the same ids.
  m_nextWindowId = kFirstWindowId;
  m_markerBoxes = 0;
  m_selectedImage = 0;
  m_built = false;
}

void CReportPage::AddProblem(qsizetype offset, const QString& reason) {
  m_problems.push_back({offset, reason});
}

bool CReportPage::Build(const QString& formatText, CReporterDoc* document) {
  Reset();
  // The view is moved only when the document changes, so rebuilding for the same document does not
  // add the page twice.
  if (m_document != document) {
    if (m_document) m_document->RemoveView(this);
    m_document = document;
    if (m_document) m_document->AddView(this);
  }
  // Without a document no rights are held, so only pageformat rules that ask for no rights apply.
  const uint32_t functionRights = document ? document->User().functionRights : 0;
  const uint32_t systemRights = document ? document->User().systemRights : 0;

  const FormatItemList list = SplitFormatItems(formatText);
  for (const FormatItem& item : list.items) {
    // An item whose name holds several keywords does each of them. A control keyword creates a
    // control and skips the switch.
    for (PageKeyword keyword : MatchPageKeywords(item.name)) {
      if (const auto kind = ControlKindOf(keyword)) {
        CreateControl(*kind, item);
        continue;
      }
      switch (keyword) {
        case PageKeyword::PageSize:
          // A later pagesize, or a pageformat that applies, replaces the page rectangle. Controls
          // created earlier keep the positions they got from the rectangle in force when they were
          // made.
          if (const auto size = ReadTwoNumbers(item.text)) {
            m_pageRect = PageRectOfSize((*size)[0], (*size)[1]);
            m_printRect = m_pageRect;
          } else {
            AddProblem(item.offset, QStringLiteral("pagesize needs (width,height)"));
          }
          break;
        case PageKeyword::PrintFormat:
          // A missing number gives 0.
          m_printFormat = ReadNumberArgument(item.text).value_or(0);
          break;
        case PageKeyword::Title:
          m_title = InnerText(item.text).value_or(QStringView()).toString();
          break;
        case PageKeyword::SubPage:
          // The sub-page text is kept unparsed, together with its offset, and SubPageText hands it
          // out by id.
          if (const auto id = SubPageId(item.text, InnerOffset(item))) {
            m_subPages.push_back({*id, InnerText(item.text)->toString(), InnerOffset(item)});
          } else {
            AddProblem(item.offset,
                       QStringLiteral("subpage without pageid above 0; the sub-page is ignored"));
          }
          break;
        case PageKeyword::PageFormat: {
          FormatProblem problem;
          const auto rule = ParsePageFormat(item.text, item.offset, &problem);
          if (!rule) {
            AddProblem(problem.offset, problem.reason);
          } else if (rule->AppliesTo(functionRights, systemRights)) {
            m_pageRect = *rule->pageRect;
            m_printRect = *rule->printRect;
          }
          break;
        }
        default:
          break;
      }
    }
  }
  // Items before the unclosed "(" have already been created, but the page is not marked built and
  // no document values are loaded.
  if (!list.balanced) {
    AddProblem(list.unclosedOffset,
               QStringLiteral("this \"(\" is never closed; reading stops here"));
    return false;
  }
  m_built = true;
  if (document) {
    // Columns are loaded before the flags are read, so a flag control bound to a column reports
    // the document's value.
    LoadFromDocument(*document);
    // The page's flag control decides the low bits of the report's flags.
    int32_t pageFlags = 0;
    for (const auto& control : m_items) {
      // Only the first control bound to the flags column counts; with no such control the page
      // flags are 0.
      if (control->ColumnId() == ReportColumn::kFlags) {
        pageFlags = ReadLeadingInteger(control->GetValue());
        break;
      }
    }
    document->SetPageFlags(pageFlags);
  }
  return true;
}

void CReportPage::CreateControl(ItemKind kind, const FormatItem& item) {
  // Each failure gives back the window id reserved below, so ids stay consecutive over the
  // controls that exist.
  const auto fail = [&](qsizetype offset, const QString& reason) {
    --m_nextWindowId;
    AddProblem(offset, reason);
  };
  ++m_nextWindowId;
  // The id is reserved before any check; once it passes kLastWindowId, no further control is made.
  if (m_nextWindowId > kLastWindowId) {
    fail(item.offset,
         QStringLiteral("more controls than a page holds; the control is not created"));
    return;
  }
  ControlDefinition definition;
  FormatProblem problem;
  const auto inner = InnerText(item.text);
  if (!inner || !ParseControlAttributes(kind, *inner, InnerOffset(item), definition, &problem)) {
    // When the parser reports no offset, the item's own offset is used.
    fail(problem.offset >= 0 ? problem.offset : item.offset, problem.reason);
    return;
  }
  // Control coordinates in the format are relative to the page's top-left, so with the page at
  // (10,10) a control at (5,5) sits at (15,15).
  const PageRect rect = definition.rect.Moved(m_pageRect.left, m_pageRect.top);
  // A copy is kept because the definition is moved into the control below, while the image, button
  // and list code still reads it.
  const ControlDefinition probe = definition;
  const bool windowed =
      kind != ItemKind::Line && kind != ItemKind::Rect && kind != ItemKind::SetValue;
  // Only windowed controls are refused for crossing the right or bottom page edge; lines,
  // rectangles and setvalue items may reach past it.
  if (windowed && (rect.right > m_pageRect.right || rect.bottom > m_pageRect.bottom)) {
    fail(item.offset,
         QStringLiteral("%1 reaches beyond the page (%2,%3 past %4,%5); it is not created")
             .arg(QLatin1String(ItemKindKeyword(kind)))
             .arg(rect.right)
             .arg(rect.bottom)
             .arg(m_pageRect.right)
             .arg(m_pageRect.bottom));
    return;
  }
  const int windowId = m_nextWindowId;
  std::unique_ptr<CReportItem> control;
  switch (kind) {
    case ItemKind::Edit:
      // Edit fields and lists get two extra units above and below their format rectangle.
      control = std::make_unique<CReportEdit>(
          std::move(definition), windowId,
          PageRect{rect.left, rect.top - 2, rect.right, rect.bottom + 2});
      break;
    case ItemKind::Combox:
      control = std::make_unique<CReportCombox>(
          std::move(definition), windowId,
          PageRect{rect.left, rect.top - 2, rect.right, rect.bottom + 2});
      break;
    case ItemKind::Image: {
      // Only boxes with haveIcon get a marker index, numbered 0, 1 and so on in creation order;
      // all other boxes get -1.
      const int markerIndex = probe.haveIcon != 0 ? m_markerBoxes++ : -1;
      auto box = std::make_unique<CReportImage>(std::move(definition), windowId, rect, markerIndex);
      // A built-in resource picture takes precedence over a file.
      if (probe.resource != 0) {
        box->SetFixedPicture(BuiltInPicture(probe.resource));
      } else if (probe.file) {
        box->SetFormatFile(ResolveFormatFile(m_environment.programFolder, *probe.file));
        box->SetValue(QString());
      }
      control = std::move(box);
      break;
    }
    case ItemKind::Button: {
      // Buttons need a document and, when they ask for rights, a user who has one.
      const bool asksRights = probe.haveFunc != 0 || probe.haveSysFunc != 0;
      const ReportUser* user = m_document ? &m_document->User() : nullptr;
      // The user passes when the button asks for no rights or shares a bit with either mask, the
      // same rule as PageFormatRule::AppliesTo.
      if (!user || (asksRights && (user->functionRights & probe.haveFunc) == 0 &&
                    (user->systemRights & probe.haveSysFunc) == 0)) {
        // A refused button gives back its id without recording a problem.
        --m_nextWindowId;
        return;
      }
      // Buttons take their window id from the command id and not from m_nextWindowId, so the id
      // reserved above stays unused.
      control = std::make_unique<CReportButton>(std::move(definition), rect);
      break;
    }
    default:
      control = std::make_unique<CReportItem>(std::move(definition), windowId, rect);
      break;
  }
  // A list with a column and no data list of its own is filled from the environment's list source.
  // A failure is passed to the observer, but the control is still added.
  if (kind == ItemKind::Combox && !probe.hasDataList && m_environment.lists &&
      probe.columnId != 0) {
    QStringList texts;
    QString error;
    if (m_environment.lists->ListFor(probe.columnId, probe.where, texts, error)) {
      static_cast<CReportCombox&>(*control).SetListTexts(texts);
    } else if (m_observer) {
      m_observer->OnListError(error);
    }
  }
  m_items.push_back(std::move(control));
}

CReportItem* CReportPage::FindItem(int windowId) const {
  for (const auto& control : m_items) {
    if (control->WindowId() == windowId) return control.get();
  }
  return nullptr;
}

CReportItem* CReportPage::ItemAt(QPoint point) const {
  for (auto it = m_items.rbegin(); it != m_items.rend(); ++it) {
    // Searching from the back means that where controls overlap, the one created last is hit.
    if ((*it)->HasWindow() && (*it)->Definition().ShownOnScreen() && (*it)->HitTest(point)) {
      return it->get();
    }
  }
  return nullptr;
}

std::optional<QString> CReportPage::SubPageText(int id) const {
  for (const SubPage& subPage : m_subPages) {
    if (subPage.id == id) return subPage.text;
  }
  return std::nullopt;
}

void CReportPage::LoadImageBox(CReportImage& box, CReporterDoc& document) {
  const ControlDefinition& definition = box.Definition();
  // Resource pictures were already set when the control was made.
  if (definition.resource != 0) return;
  if (definition.barColumnId != 0) {
    // The bar-code library draws the column's value into a file of ours, which
    // goes as soon as the picture is read.
    const suite::BarCodeLibrary* library = m_environment.barCodes;
    // Without an available bar-code library the box stays empty.
    if (!library || !library->IsAvailable()) return;
    const QString path = suite::WriteUniqueTempFile(suite::TempPrefix::kBarCode, {});
    if (path.isEmpty()) return;
    PictureFile picture;
    // Only the column's leading integer is encoded, so "123abc" gives 123.
    const int value = ReadLeadingInteger(document.GetColumn(definition.barColumnId));
    if (library->CreateBarCode(value, path) && PictureFile::Load(path, picture)) {
      box.SetFixedPicture(picture.picture);
    }
    // The temporary file is removed whether or not drawing and loading succeeded.
    QFile::remove(path);
    return;
  }
  // Only positive image-list indices are filled here; index 0 is the item that LoadFromDocument
  // keeps as m_dictationFile.
  if (box.ImageListIndex() > 0) box.SetValue(document.ImageItem(box.ImageListIndex()));
}

void CReportPage::LoadFromDocument(CReporterDoc& document) {
  for (const auto& control : m_items) {
    // Controls without a column are skipped, except image boxes, which can take a bar code or an
    // image-list item.
    if (control->ColumnId() == 0 && control->Kind() != ItemKind::Image) continue;
    switch (control->Kind()) {
      case ItemKind::Edit:
      case ItemKind::Combox:
        control->SetValue(document.GetColumn(control->ColumnId()));
        NotifyChanged(*control);
        break;
      case ItemKind::Image:
        LoadImageBox(static_cast<CReportImage&>(*control), document);
        NotifyChanged(*control);
        break;
      default:
        break;
    }
  }
  m_dictationFile = document.ImageItem(0);
  // Values just loaded count as unchanged.
  m_userChanges = false;
}

void CReportPage::SaveToDocument(CReporterDoc& document, bool withConstants) {
  // A locked report takes nothing: not even picture files are written for it.
  if (document.IsLocked()) return;
  for (const auto& control : m_items) {
    const int column = control->ColumnId();
    // A control without a column has nothing to save.
    if (column == 0) continue;
    switch (control->Kind()) {
      case ItemKind::Edit:
      case ItemKind::Combox:
        document.SetColumn(column, control->GetValue());
        break;
      case ItemKind::Image: {
        auto& box = static_cast<CReportImage&>(*control);
        // Fixed pictures and bar codes are never written back.
        if (box.IsFixed() || box.Definition().barColumnId != 0) break;
        // Whatever Save returns after storing the picture through the picture store is recorded as
        // the column's image item.
        document.SetImageItem(column, box.Save(Pictures()));
        break;
      }
      default:
        // Constant controls write their format text only when asked to, and never into the flags
        // column.
        if (withConstants && column != ReportColumn::kFlags)
          document.SetColumn(column, control->Context());
        break;
    }
  }
  // The dictation item is written back when either side has one, so clearing it on the page also
  // clears it in the document.
  if (!m_dictationFile.isEmpty() || !document.ImageItem(0).isEmpty()) {
    document.SetImageItem(0, m_dictationFile);
  }
  m_userChanges = false;
}

void CReportPage::CommitControl(int windowId, CReporterDoc& document) {
  CReportItem* control = FindItem(windowId);
  // Only edit fields and lists with a column are committed.
  if (!control || control->ColumnId() == 0) return;
  if (control->Kind() != ItemKind::Edit && control->Kind() != ItemKind::Combox) return;
  document.SetColumn(control->ColumnId(), control->GetValue());
  // Read back at once, so a change the rights refuse is undone in front of the user.
  control->SetValue(document.GetColumn(control->ColumnId()));
  NotifyChanged(*control);
}

void CReportPage::OnUpdate(UpdateHint hint) {
  if (!m_document) return;
  switch (hint) {
    case UpdateHint::PageToDocument:
      // Constants are not written for this hint.
      SaveToDocument(*m_document, false);
      break;
    case UpdateHint::DocumentToPage:
      LoadFromDocument(*m_document);
      NotifyRepaint();
      break;
    case UpdateHint::RebuildPage:
      // Build replaces every control, so CReportItem pointers obtained before this hint no longer
      // point to live controls.
      Build(m_document->FormatText(), m_document);
      if (m_observer) m_observer->OnPageBuilt();
      break;
    case UpdateHint::ReloadDictionaries:
      for (const auto& control : m_items) {
        // Only lists that take their texts from the list source are refilled. A failed refill
        // keeps the old texts and reports nothing.
        if (control->Kind() != ItemKind::Combox || control->Definition().hasDataList) continue;
        if (!m_environment.lists || control->ColumnId() == 0) continue;
        QStringList texts;
        QString error;
        if (m_environment.lists->ListFor(control->ColumnId(), control->Definition().where, texts,
                                         error)) {
          static_cast<CReportCombox&>(*control).SetListTexts(texts);
          NotifyChanged(*control);
        }
      }
      break;
  }
}

CReportImage* CReportPage::SelectedImage() const {
  // The selection is stored as a window id and looked up on each call, so a missing control yields
  // null.
  CReportItem* control = m_selectedImage ? FindItem(m_selectedImage) : nullptr;
  return control && control->Kind() == ItemKind::Image ? static_cast<CReportImage*>(control)
                                                       : nullptr;
}

void CReportPage::SelectImage(int windowId) {
  CReportItem* control = FindItem(windowId);
  m_selectedImage = control && control->Kind() == ItemKind::Image ? windowId : 0;
  NotifyRepaint();
}

std::vector<CReportImage*> CReportPage::ImageBoxes() const {
  std::vector<CReportImage*> boxes;
  for (const auto& control : m_items) {
    if (control->Kind() != ItemKind::Image) continue;
    auto* box = static_cast<CReportImage*>(control.get());
    // Only boxes the user fills count: not fixed, not a bar code, and with a positive image-list
    // index.
    if (!box->IsFixed() && box->Definition().barColumnId == 0 && box->ImageListIndex() > 0) {
      boxes.push_back(box);
    }
  }
  // A stable sort keeps creation order among boxes that share an index.
  std::stable_sort(boxes.begin(), boxes.end(), [](const CReportImage* a, const CReportImage* b) {
    return a->ImageListIndex() < b->ImageListIndex();
  });
  return boxes;
}

bool CReportPage::PasteImage(CReporterDoc& document, const QImage& picture) {
  CReportImage* box = SelectedImage();
  // Pasting needs an unlocked report, a selected box that is not fixed, and a picture that is not
  // null.
  if (document.IsLocked() || !box || box->IsFixed() || picture.isNull()) return false;
  box->SetPicture(picture);
  document.SetModified(true);
  NotifyChanged(*box);
  NotifyRepaint();
  return true;
}

bool CReportPage::TakeImage(CReporterDoc& document, const QImage& picture) {
  if (document.IsLocked() || picture.isNull()) return false;
  CReportImage* target = SelectedImage();
  // With no usable selection, the picture goes to the first empty box in image-list order; when
  // every box is full, nothing changes.
  if (!target || target->IsFixed()) {
    target = nullptr;
    for (CReportImage* box : ImageBoxes()) {
      if (!box->HasPicture()) {
        target = box;
        break;
      }
    }
  }
  if (!target) return false;
  target->SetPicture(picture);
  document.SetModified(true);
  NotifyChanged(*target);
  NotifyRepaint();
  return true;
}

bool CReportPage::DeleteSelectedImage(CReporterDoc& document, bool closeUp) {
  CReportImage* selected = SelectedImage();
  if (document.IsLocked() || !selected || selected->IsFixed()) return false;
  if (closeUp) {
    // Closing up moves each later box's picture one place toward the selected box and clears the
    // last one. For example, deleting box 2 of 4 moves 3 into 2 and 4 into 3, then empties 4.
    const std::vector<CReportImage*> boxes = ImageBoxes();
    auto it = std::find(boxes.begin(), boxes.end(), selected);
    if (it != boxes.end()) {
      for (; it + 1 != boxes.end(); ++it) {
        (*it)->TakeFrom(**(it + 1));
        NotifyChanged(**it);
      }
      (*it)->Clear();
      NotifyChanged(**it);
    } else {
      selected->Clear();
    }
  } else {
    selected->Clear();
    NotifyChanged(*selected);
  }
  // The report is marked modified even when the box was already empty.
  document.SetModified(true);
  NotifyRepaint();
  return true;
}

void CReportPage::NotifyChanged(CReportItem& item) {
  if (m_observer) m_observer->OnItemChanged(item);
}

void CReportPage::NotifyRepaint() {
  if (m_observer) m_observer->OnRepaint();
}

}  // namespace tolmar::reporter
