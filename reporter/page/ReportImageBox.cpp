/*
 * Implements an image box whose picture comes from a report path, from the format's own file or
 * from the user. Dirty tracking means Save writes a new file only for a changed picture. A fixed
 * box ignores every change and saves nothing.
 */
#include "reporter/page/ReportImageBox.h"

namespace tolmar::reporter {

CReportImage::CReportImage(ControlDefinition definition, int windowId, PageRect rect,
                           int markerIndex)
    : CReportItem(std::move(definition), windowId, rect), m_markerIndex(markerIndex) {
  DefaultMarkers();
}

void CReportImage::DefaultMarkers() {
  // The second marker sits 15 pixels in from the right edge but never left of 4. A width of 100
  // gives (85, 4); a width of 10 gives (4, 4).
  m_markers = {QPoint(4, 4), QPoint(std::max(4, m_rect.Width() - 15), 4)};
}

void CReportImage::MoveMarker(int marker, QPoint topLeft) {
  if (!HasMarkers() || marker < 0 || marker > 1 || m_markers[marker] == topLeft) return;
  m_markers[marker] = topLeft;
  m_dirty = true;
}

void CReportImage::SetFixedPicture(const QImage& picture) {
  m_picture = picture;
  m_fixed = true;
}

void CReportImage::SetPicture(const QImage& picture) {
  if (m_fixed) return;
  m_picture = picture;
  // Clearing the name makes Save write a new file rather than reuse the old one.
  m_fileName.clear();
  m_fromFormat = false;
  m_dirty = true;
}

void CReportImage::Clear() {
  if (m_fixed) return;
  m_picture = QImage();
  m_fileName.clear();
  m_fromFormat = false;
  m_dirty = false;
  DefaultMarkers();
}

void CReportImage::TakeFrom(CReportImage& other) {
  if (m_fixed || other.m_fixed) return;
  m_picture = other.m_picture;
  m_fileName = other.m_fileName;
  m_fromFormat = other.m_fromFormat;
  m_dirty = other.m_dirty;
  if (HasMarkers() && other.HasMarkers()) {
    m_markers = other.m_markers;
  } else if (HasMarkers()) {
    // A box with markers that takes a picture without them gets default markers. It counts as
    // changed, so its file is rewritten with a trailer.
    DefaultMarkers();
    m_dirty = HasPicture();
  }
}

void CReportImage::SetValue(const QString& path) {
  if (m_fixed) return;
  m_dirty = false;
  m_fromFormat = false;
  DefaultMarkers();
  PictureFile file;
  if (!path.isEmpty() && PictureFile::Load(path, file)) {
    m_picture = file.picture;
    m_fileName = path;
    if (file.markers) m_markers = *file.markers;
    return;
  }
  // A name whose file is gone keeps its place in the list, so nothing is lost
  // by opening and storing a report on a workstation that lacks the file.
  m_fileName = path;
  m_picture = QImage();
  m_fromFormat = false;
  // The format's picture fills in only when the report names no file.
  if (path.isEmpty() && !m_formatFile.isEmpty() && PictureFile::Load(m_formatFile, file)) {
    m_picture = file.picture;
    m_fromFormat = true;
  }
}

QString CReportImage::Save(PictureFiles& files) {
  if (m_fixed) return {};
  if (!HasPicture()) return m_fileName;
  // The picture the format itself names is part of the page, not of the report.
  if (m_fromFormat && !m_dirty) return {};
  if (!m_fileName.isEmpty() && !m_dirty) return m_fileName;
  PictureFile file;
  file.picture = m_picture;
  if (HasMarkers()) file.markers = m_markers;
  const QString written = files.Write(file);
  // After a failed write the box stays dirty, so the next Save tries again.
  if (written.isEmpty()) return m_fileName;
  m_fileName = written;
  m_dirty = false;
  return m_fileName;
}

}  // namespace tolmar::reporter
