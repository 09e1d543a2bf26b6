#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace tolmar {
class DicomDataSet;
class DicomImage;
}  // namespace tolmar

namespace tolmar::viewer {

// Images the viewer makes from other images and writes as files of their own
// (frames split from a clip, reconstructed stacks): new identifiers, a pixel
// description that says exactly what the written pixels are, and files that
// are created exclusively and belong to the program.

// A new UID under the "2.25" root: 128 random bits written as a decimal number.
std::string NewUid();

// Reads the header of an image's file as the template of the files made from
// it: without pixel data, file meta group, compression markers (group 0500)
// and frame count. Null when the file cannot be read again.
std::unique_ptr<DicomDataSet> ReadDerivedTemplate(const std::string& path);

// Drops what describes how the source file was encoded: the file meta group
// (the writer makes it anew) and the compression markers of group 0500.
void DropSourceEncoding(DicomDataSet& dataSet);

// Puts frame `frame` of `image` into `dataSet` as native pixel data, with the
// elements that describe it: rows and columns (without the row padding),
// samples, photometric interpretation, bits allocated, stored and high bit,
// pixel representation, and for 16-bit grey images the rescale the stored
// values need (a CT moved to an intercept of -1000 says -1000, so its values
// come back in the same Hounsfield units). False when the frame is missing.
bool PutStoredFrame(DicomDataSet& dataSet, const DicomImage& image, int frame);

// A window as a decimal text for (0028,1050) and (0028,1051).
std::string DecimalText(double value);

// Where derived files go.
class DerivedFileSink {
 public:
  virtual ~DerivedFileSink() = default;
  // Writes the data set (consumed) without compression; the path, or empty
  // (with `reason`) when it could not be written.
  virtual std::string Write(std::unique_ptr<DicomDataSet> dataSet, int number,
                            std::string& reason) = 0;
};

// The viewer's temporary files: "HL" files made with exclusive creation in the
// system's temporary folder (or the user's private fallback folder), adopted
// by the program so that they go with the last image read from them.
class TempFileSink : public DerivedFileSink {
 public:
  std::string Write(std::unique_ptr<DicomDataSet> dataSet, int number,
                    std::string& reason) override;
};

// A folder given by the user: `<prefix><number, 4 digits>.dcm`, never
// replacing a file that is already there.
class FolderSink : public DerivedFileSink {
 public:
  FolderSink(std::string folder, std::string prefix)
      : m_folder(std::move(folder)), m_prefix(std::move(prefix)) {}
  std::string Write(std::unique_ptr<DicomDataSet> dataSet, int number,
                    std::string& reason) override;

 private:
  std::string m_folder;
  std::string m_prefix;
};

}  // namespace tolmar::viewer
