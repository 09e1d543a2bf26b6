#pragma once

#include <QImage>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "reporter/document/CReporterDoc.h"
#include "reporter/format/ControlDefinition.h"
#include "reporter/format/FormatLexer.h"
#include "reporter/page/CReportItem.h"

namespace tolmar::suite {
class BarCodeLibrary;
}

namespace tolmar::reporter {

class CReportImage;
class PictureFiles;

// Fills a list without a fixed list from its column's term table.
class ComboListSource {
 public:
  virtual ~ComboListSource() = default;
  // False (the list stays empty) when the table cannot be read; error says why.
  virtual bool ListFor(int columnId, const QString& where, QStringList& texts, QString& error) = 0;
};

// What the program's widgets hear from the page.
class PageObserver {
 public:
  virtual ~PageObserver() = default;
  virtual void OnPageBuilt() = 0;                     // the controls were made anew
  virtual void OnItemChanged(CReportItem& item) = 0;  // an item shows another value
  virtual void OnRepaint() = 0;
  virtual void OnListError(const QString& /*error*/) {}
};

// What a page needs from its program.
struct PageEnvironment {
  QString programFolder;
  PictureFiles* pictures = nullptr;  // null: the page keeps its own
  const suite::BarCodeLibrary* barCodes = nullptr;
  ComboListSource* lists = nullptr;
};

// A sub-page of a format: its number, its items and where they start in the format.
struct SubPage {
  int id = 0;
  QString text;
  qsizetype offset = 0;
};

// The report page: the controls a format describes, bound to the document's
// columns. Screen and printer draw it through paint/PagePainter.
class CReportPage : public DocumentView {
 public:
  static constexpr int kFirstWindowId = 0xFE00;
  static constexpr int kLastWindowId = 0xFFFE;

  explicit CReportPage(PageEnvironment environment = {});
  ~CReportPage() override;

  // Makes the controls of a format, loads their values and merges the page's
  // flag value into the report. False when the format's parentheses do not
  // balance (the controls read before that point are kept, and the page is
  // not to be shown). The document may be null (the format check).
  bool Build(const QString& formatText, CReporterDoc* document);
  void Reset();

  void SaveToDocument(CReporterDoc& document, bool withConstants);
  void LoadFromDocument(CReporterDoc& document);
  // One control to its column and back (a control loses the focus).
  void CommitControl(int windowId, CReporterDoc& document);

  // DocumentView: update hints from the document it is bound to.
  void OnUpdate(UpdateHint hint) override;
  void SetObserver(PageObserver* observer) { m_observer = observer; }
  CReporterDoc* Document() const { return m_document; }

  const std::vector<std::unique_ptr<CReportItem>>& Items() const { return m_items; }
  CReportItem* FindItem(int windowId) const;
  CReportItem* ItemAt(QPoint point) const;  // the topmost windowed control there
  const PageRect& PageRectangle() const { return m_pageRect; }
  // The print rectangle; the page rectangle when no print size was given.
  PageRect PrintRectangle() const { return m_printRect.IsEmpty() ? m_pageRect : m_printRect; }
  int PrintFormat() const { return m_printFormat; }
  const QString& Title() const { return m_title; }
  // The first sub-page stored with that number.
  std::optional<QString> SubPageText(int id) const;
  const std::vector<SubPage>& SubPages() const { return m_subPages; }
  // What the format said that the page could not use, with positions.
  const std::vector<FormatProblem>& Problems() const { return m_problems; }
  bool IsBuilt() const { return m_built; }

  // Image boxes.
  CReportImage* SelectedImage() const;
  void SelectImage(int windowId);
  std::vector<CReportImage*> ImageBoxes() const;  // in image-list order
  // The clipboard's picture into the selected box (32788, 32785).
  bool PasteImage(CReporterDoc& document, const QImage& picture);
  // A picture the viewer or the capture component sends: the selected box,
  // else the first empty one.
  bool TakeImage(CReporterDoc& document, const QImage& picture);
  // 32800: empties the selected box; with `closeUp` the following boxes each
  // hand their picture to the one before.
  bool DeleteSelectedImage(CReporterDoc& document, bool closeUp);

  // The user changed a control that has not been committed yet.
  void NoteUserChange() { m_userChanges = true; }
  bool HasUserChanges() const { return m_userChanges; }

  // Item 0 of the image list (the dictation sound), kept for the dictation.
  const QString& DictationFile() const { return m_dictationFile; }
  void SetDictationFile(const QString& path) { m_dictationFile = path; }

 private:
  void CreateControl(ItemKind kind, const FormatItem& item);
  void AddProblem(qsizetype offset, const QString& reason);
  void LoadImageBox(CReportImage& box, CReporterDoc& document);
  void NotifyChanged(CReportItem& item);
  void NotifyRepaint();
  PictureFiles& Pictures();

  PageEnvironment m_environment;
  std::unique_ptr<PictureFiles> m_ownPictures;
  CReporterDoc* m_document = nullptr;
  PageObserver* m_observer = nullptr;
  std::vector<std::unique_ptr<CReportItem>> m_items;
  PageRect m_pageRect;
  PageRect m_printRect;
  int m_printFormat = 0;
  QString m_title;
  std::vector<SubPage> m_subPages;
  std::vector<FormatProblem> m_problems;
  int m_nextWindowId = kFirstWindowId;
  int m_markerBoxes = 0;
  int m_selectedImage = 0;
  QString m_dictationFile;
  bool m_built = false;
  bool m_userChanges = false;
};

}  // namespace tolmar::reporter
