#pragma once

#include <QDate>
#include <QString>
#include <cstdint>
#include <memory>
#include <vector>

#include "archive/browser/ArchiveNode.h"

namespace tolmar::archive {

// What a child load needs to know about the node, copied so that the load can
// run on another thread while the node itself may be deleted.
struct ChildRequest {
  uint64_t serial = 0;  // the node the children are for
  uint64_t ticket = 0;  // which load of that node this is
  NodeLevel level = NodeLevel::Root;
  int infoMode = 0;  // of the node's device
  int32_t deviceId = 0;
  bool discCatalogue = false;
  int32_t parentId = 0;           // the key of the patient, study, series or report group's study
  SqlCondition condition;         // the device's condition (device lists only)
  QDate today;                    // resolves the condition's date placeholders
  std::vector<int> studyColumns;  // study column ids the list shows
};

struct ChildResult {
  bool ok = true;
  QString error;
  std::vector<std::unique_ptr<ArchiveNode>> children;
};

}  // namespace tolmar::archive
