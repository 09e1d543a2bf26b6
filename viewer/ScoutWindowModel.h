#pragma once

#include <QString>
#include <vector>

#include "image/DicomImage.h"

namespace tolmar::viewer {

// The scouts the scout-line window offers for an image: every other loaded
// image whose line set holds a line of it. The list keeps the images' serial
// numbers, never pointers: a scout that has gone is simply not found, even
// when a new image now lives where it lived.
class ScoutWindowModel {
 public:
  // The shown scout stays only when the old and new lists both have scouts and
  // their first scouts share a frame of reference; otherwise the first is shown.
  void FillFor(const DicomImage* image);
  // The shown scout; scouts that went away leave the list (the first is shown
  // then). Null without scouts.
  DicomImage* Shown();
  // Step through the list, wrapping around.
  void Next();
  void Previous();
  int Count() const { return static_cast<int>(m_scouts.size()); }
  int Position() const { return m_position; }
  // "shown/count", counted from 1; empty without scouts.
  QString Counter() const;

 private:
  static DicomImage* Find(uint64_t serial);

  std::vector<uint64_t> m_scouts;
  int m_position = -1;
};

}  // namespace tolmar::viewer
