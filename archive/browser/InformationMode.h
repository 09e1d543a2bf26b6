#pragma once

namespace tolmar::archive {

// How a device lists its entries; the mode is also the table number that picks
// the column layout of the device's list.
namespace InfoMode {
inline constexpr int kStandardPatient = 1;
inline constexpr int kEnhancedPatient = 100;
inline constexpr int kEnhancedStudy = 101;
inline constexpr int kEnhancedReport = 102;
}  // namespace InfoMode

inline bool IsKnownInfoMode(int mode) {
  return mode == InfoMode::kStandardPatient || mode == InfoMode::kEnhancedPatient ||
         mode == InfoMode::kEnhancedStudy || mode == InfoMode::kEnhancedReport;
}

}  // namespace tolmar::archive
