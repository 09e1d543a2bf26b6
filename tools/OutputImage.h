#pragma once

#include <QImage>
#include <string>

#include "OutputFile.h"

namespace tolmar::tool {

// Encodes the picture ("PNG" or "BMP") and writes it with WriteOutputFile.
bool WriteOutputImage(const QImage& picture, const std::string& path, const char* format);

}  // namespace tolmar::tool
