#include "viewer/export/DicomExport.h"

#include <utility>

#include "dicom/DicomDataSet.h"
#include "dicom/StandardForm.h"

namespace tolmar::viewer {
namespace {

bool Encapsulated(const DicomDataSet& dataSet) {
  const DicomElement* pixels = dataSet.FindElement(0x7FE0, 0x0010);
  return pixels && (pixels->HasItems() || dataSet.pixelDataLength == kUndefinedLength);
}

}  // namespace

bool EncodeDicomExport(const std::string& sourcePath, FileLayout layout, bool standardForm,
                       std::vector<uint8_t>& out, std::string& reason) {
  DicomError error;
  auto dataSet = ReadDicomFile(sourcePath, ReadMode::FullRead, &error);
  if (!dataSet) {
    reason = error.ToString();
    return false;
  }
  if (standardForm) {
    if (!ConvertToStandardForm(*dataSet, &error)) {
      reason = error.ToString();
      return false;
    }
    layout = FileLayout::PartTenExplicit;
  }
  // The transfer syntax is kept where the layout has a meta header to carry it
  // and the pixel data (or the standard form's explicit body) cannot be read
  // without it.
  std::unique_ptr<DicomElement> transferSyntax;
  if (standardForm) {
    transferSyntax = dataSet->CopyElement(0x0002, 0x0010);
  } else if (Encapsulated(*dataSet)) {
    // Without group 0002 only the suite's own kind element says how the pixels are coded.
    if (layout == FileLayout::RawDataSet && !dataSet->FindElement(0x0500, 0x0001)) {
      reason =
          "encapsulated pixel data without the suite's compression kind cannot be written "
          "as a bare data set";
      return false;
    }
    if (layout != FileLayout::RawDataSet) transferSyntax = dataSet->CopyElement(0x0002, 0x0010);
  }
  std::vector<std::pair<uint16_t, uint16_t>> dropped;
  for (const DicomElement* element : dataSet->SortedElements()) {
    if (element->group == 0x0002 || element->group == 0x0007)
      dropped.emplace_back(element->group, element->element);
  }
  for (const auto& [group, element] : dropped) dataSet->RemoveElement(group, element);
  if (transferSyntax) dataSet->SetElement(std::move(transferSyntax));
  if (!EncodeDicomFile(layout, *dataSet, out, &error)) {
    reason = error.ToString();
    return false;
  }
  return true;
}

}  // namespace tolmar::viewer
