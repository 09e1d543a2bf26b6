#pragma once

#include <QImage>
#include <array>

#include "reporter/page/CReportItem.h"
#include "reporter/page/PictureFiles.h"

namespace tolmar::reporter {

// An image box. Its column id is its place in the report's image list; its
// value is the file that holds its picture. A built-in picture (`resource`)
// or a bar code (`barcolid`) is fixed and never part of the image list.
class CReportImage : public CReportItem {
 public:
  static constexpr int kMarkerColours = 7;

  // `markerIndex` counts the boxes with markers made before this one (-1: none).
  CReportImage(ControlDefinition definition, int windowId, PageRect rect, int markerIndex);

  int ImageListIndex() const { return ColumnId(); }
  bool HasMarkers() const { return m_definition.haveIcon != 0; }
  // 0..6: green, red, blue, purple, cyan, navy, olive.
  int MarkerColourIndex() const { return m_markerIndex < 0 ? -1 : m_markerIndex % kMarkerColours; }
  // Top-left of each marker relative to the box.
  const std::array<QPoint, 2>& Markers() const { return m_markers; }
  void MoveMarker(int marker, QPoint topLeft);

  const QImage& Picture() const { return m_picture; }
  bool HasPicture() const { return !m_picture.isNull(); }
  bool IsFixed() const { return m_fixed; }
  // A built-in picture or a bar code, shown instead of the image list's item.
  void SetFixedPicture(const QImage& picture);

  // A new picture (from the clipboard or the capture component); it gets its
  // own file when the report is stored.
  void SetPicture(const QImage& picture);
  void Clear();
  // The next box hands its picture on (deleting a picture closes the gap).
  void TakeFrom(CReportImage& other);

  // The file name the box holds (its item of the image list).
  QString GetValue() const override { return m_fileName; }
  // Loads the picture of a file; an empty name leaves the box with the
  // picture its format names (`file`), or empty.
  void SetValue(const QString& path) override;
  // The file name for the image list: a picture without a file, or one whose
  // markers moved, is written to a new file first. Empty for an empty box.
  QString Save(PictureFiles& files);
  // The picture the format names, already resolved against the program folder.
  void SetFormatFile(const QString& path) { m_formatFile = path; }

 private:
  void DefaultMarkers();

  int m_markerIndex;
  std::array<QPoint, 2> m_markers;
  QImage m_picture;
  QString m_fileName;
  QString m_formatFile;
  bool m_fromFormat = false;
  bool m_dirty = false;
  bool m_fixed = false;
};

}  // namespace tolmar::reporter
