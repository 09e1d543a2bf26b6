/*
 * Builds and steps through the scouts of one image. FillFor scans every registered image for scout
 * lines naming the image's SOP instance UID and stores their serials; Shown, Next, Previous and
 * Counter then work on that list through m_position. Each serial is looked up in the registry at
 * every use, so Shown can drop scouts whose image has gone.
 */
#include "viewer/ScoutWindowModel.h"

#include <algorithm>

#include "image/DisplaySettings.h"
#include "image/ImageRegistry.h"

namespace tolmar::viewer {
namespace {

// True only when the image has a scout-line set and one of its lines carries `uid`; an image
// without the set is never a scout.
bool HasLineOf(DicomImage& scout, const std::string& uid) {
  if (!scout.Display().scoutLines.Exists()) return false;
  const auto lines = scout.Display().scoutLines.Lines();
  return std::any_of(lines.begin(), lines.end(),
                     [&](const ScoutLine& line) { return line.uid == uid; });
}

}  // namespace

DicomImage* ScoutWindowModel::Find(uint64_t serial) { return ImageRegistry::Program().Find(serial); }

void ScoutWindowModel::FillFor(const DicomImage* image) {
  std::vector<uint64_t> scouts;
  DicomImage* firstNew = nullptr;
  // An image pointer no longer registered under its own serial, or null, gives an empty list.
  if (image && Find(image->Serial()) == image) {
    for (DicomImage* other : ImageRegistry::Program().Images()) {
      if (other == image || !HasLineOf(*other, image->SopInstanceUid())) continue;
      if (!firstNew) firstNew = other;
      scouts.push_back(other->Serial());
    }
  }
  DicomImage* firstOld = m_scouts.empty() ? nullptr : Find(m_scouts.front());
  // The position is kept only when both the old and new first scouts exist; an empty old or new
  // list always resets it.
  const bool keep = firstOld && firstNew &&
                    firstOld->Display().plane.SameFrame(firstNew->Display().plane,
                                                        CurrentDisplaySettings().checkFrameUid);
  m_scouts = std::move(scouts);
  if (m_scouts.empty()) {
    m_position = -1;
  } else if (!keep || m_position < 0 || m_position >= Count()) {
    m_position = 0;
  }
}

DicomImage* ScoutWindowModel::Shown() {
  while (!m_scouts.empty()) {
    // Each pass either returns a found scout or removes one serial, so the loop always ends.
    if (m_position < 0 || m_position >= Count()) m_position = 0;
    if (DicomImage* scout = Find(m_scouts[static_cast<size_t>(m_position)])) return scout;
    m_scouts.erase(m_scouts.begin() + m_position);
    m_position = 0;
  }
  m_position = -1;
  return nullptr;
}

void ScoutWindowModel::Next() {
  if (!m_scouts.empty()) m_position = (m_position + 1) % Count();
}

void ScoutWindowModel::Previous() {
  // Adding Count first keeps the operand non-negative: position 0 of 3 gives (0 + 3 - 1) % 3 = 2.
  if (!m_scouts.empty()) m_position = (m_position + Count() - 1) % Count();
}

QString ScoutWindowModel::Counter() const {
  if (m_scouts.empty()) return {};
  return QStringLiteral("%1/%2").arg(m_position + 1).arg(Count());
}

}  // namespace tolmar::viewer
