/*
 * Encodes the picture into memory through a QBuffer first, then hands the bytes to
 * WriteOutputFile. An encoding failure therefore leaves no file behind.
 */
#include "OutputImage.h"

#include <QBuffer>
#include <QByteArray>

#include "ToolCommand.h"

namespace tolmar::tool {

bool WriteOutputImage(const QImage& picture, const std::string& path, const char* format) {
  QByteArray encoded;
  QBuffer buffer(&encoded);
  buffer.open(QIODevice::WriteOnly);
  if (!picture.save(&buffer, format)) {
    PrintError(path, "the picture cannot be encoded");
    return false;
  }
  return WriteOutputFile(path, std::span(reinterpret_cast<const std::uint8_t*>(encoded.constData()),
                                         static_cast<size_t>(encoded.size())));
}

}  // namespace tolmar::tool
