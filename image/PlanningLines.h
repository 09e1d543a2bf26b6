#pragma once

#include <QColor>
#include <QLineF>
#include <QRect>
#include <cstdint>
#include <optional>
#include <vector>

#include "CellPlacement.h"

class QPainter;

namespace tolmar {

class DicomDataSet;

// Text 183 of the viewer's string table: the label of a planning block.
inline constexpr const char* kPlanningBlockLabel = "Seq%d";

// A planning line, or a block of parallel lines, that an image carries in the
// product's private elements: where the next acquisition was planned on it.
struct PlanningObject {
  bool block = false;
  int number = 0;
  double rowPosition = 0;  // a row of the image, with a fraction, at its horizontal centre
  double angle = 0;        // radians, from the stored sine
  int lineCount = 0;       // blocks: the lines of the block
  double distance = 0;     // blocks: rows between the lines
};

// Reads the planning objects of a data set: when (0501,0001) holds
// "TRELMANDOR", the items of (0501,0002) as blocks or, when there are none,
// the items of (0501,0003) as lines. An item lacking an element, or whose
// sine lies outside -1 .. 1 or whose positions are not numbers, is dropped.
std::vector<PlanningObject> ReadPlanningObjects(const DicomDataSet& dataSet);

// Where a planning line lands in a cell: through the device point of
// (paddedColumns / 2, rowPosition), with the slope of its angle, cut to the
// cell less 20 pixels at the right and 20 (a line) or 40 (a block) at the
// left. Nothing when it misses that rectangle.
std::optional<QLineF> PlacePlanningLine(const QRect& cell, const CellPlacement& placement,
                                        int paddedColumns, double rowPosition, double angle,
                                        bool block);

struct PlanningDrawOptions {
  bool printing = false;
  double printerScale = 1.0;  // font heights grow by it on a printer
};

// Draws the image's planning objects in list order: lines in green, blocks in
// (188, 255, 255) with their first line solid and the others dotted, each
// with its label.
void DrawPlanningObjects(QPainter& painter, const QRect& cell, const CellPlacement& placement,
                         int paddedColumns, const std::vector<PlanningObject>& objects,
                         const PlanningDrawOptions& options);

}  // namespace tolmar
