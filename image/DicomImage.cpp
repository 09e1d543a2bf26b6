/*
 * Builds an image from a DICOM data set and keeps its frames, display state and pixel access.
 * Build reads the identifiers, then LoadAttributes checks the dimensions, photometric
 * interpretation, bit layout and spacing. LoadPixels splits the pixel data into frames through
 * ConvertRawFrame and RemapFrame. Build then reads the patient texts, sort and geometry keys,
 * shutter and display texts, and centres the pan. Frames can instead come from a background feed:
 * AttachFrameFeed marks reading, FeedRawFrame appends on the reader thread, and FeedEnded or
 * StopFrameFeed end it, with waiters woken through a condition variable under m_readingMutex. The
 * rendered bitmap is cached until InvalidateBitmap.
 */
#include "DicomImage.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cmath>
#include <cstdlib>

#include "ImageRegistry.h"
#include "OwnedFiles.h"
#include "dicom/DicomDataSet.h"

namespace tolmar {

namespace {

// DICOM pads values to even length with spaces or NULs, so leading spaces and trailing spaces and
// NULs are stripped.
std::string Trimmed(std::string text) {
  size_t first = 0;
  while (first < text.size() && text[first] == ' ') ++first;
  text.erase(0, first);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\0')) text.pop_back();
  return text;
}

std::string Cut(std::string text, size_t length) {
  if (text.size() > length) text.resize(length);
  return text;
}

// strtol stops at the first non-digit, so "12abc" gives 12, while "" or "abc" give the fallback.
int IntegerText(const DicomDataSet& ds, uint16_t group, uint16_t element, int fallback) {
  const std::string text = ds.GetText(group, element);
  char* end = nullptr;
  const long value = std::strtol(text.c_str(), &end, 10);
  return end == text.c_str() ? fallback : static_cast<int>(value);
}

}  // namespace

// For a multi-valued text such as "40\400", strtod stops at the backslash and only 40 is read. On
// failure the value is left untouched, which lets callers preset a default.
bool FirstDecimal(const DicomDataSet& ds, uint16_t group, uint16_t element, double& value) {
  const DicomElement* e = ds.FindElement(group, element);
  if (!e || !e->HasValue()) return false;
  const std::string text = e->Text();
  char* end = nullptr;
  const double parsed = std::strtod(text.c_str(), &end);
  if (end == text.c_str()) return false;
  value = parsed;
  return true;
}

// True only when series number, both spacings and slice thickness match while instance number and
// slice location both differ.
bool SameGeometry(const GeometryKeys& a, const GeometryKeys& b) {
  return a.seriesNumber == b.seriesNumber && a.rowSpacing == b.rowSpacing &&
         a.columnSpacing == b.columnSpacing && a.sliceThickness == b.sliceThickness &&
         a.instanceNumber != b.instanceNumber && a.sliceLocation != b.sliceLocation;
}

int CompareSliceLocation(const GeometryKeys& a, const GeometryKeys& b) {
  if (a.sliceLocation > b.sliceLocation) return 1;
  if (a.sliceLocation < b.sliceLocation) return -1;
  return 0;
}

DicomImage::DicomImage(int category, const ImageSettings& settings)
    : m_category(category), m_settings(settings) {
  // The atomic counter gives each image a distinct serial starting at 1, even when images are made
  // on several threads.
  static std::atomic<uint64_t> lastSerial{0};
  m_serial = ++lastSerial;
}

DicomImage::~DicomImage() {
  // The most derived class has stopped the frame reader already; this only
  // waits for an image made without one.
  StopFrameFeed();
  // A loader thread must never reach an image that has gone.
  ImageRegistry::Program().Unregister(this);
  if (m_usesOwnedFile) OwnedFiles::Program().Release(m_path);
  // Drawing objects may still touch the image while they go (a clip object
  // restores the visible rectangle), so they leave before the rest of it.
  m_annotations.reset();
}

namespace {
// A single factory, set globally and used by every image that asks for annotations.
ImageAnnotationsFactory g_annotationsFactory = nullptr;
}  // namespace

void SetImageAnnotationsFactory(ImageAnnotationsFactory factory) { g_annotationsFactory = factory; }

ImageAnnotationsFactory GetImageAnnotationsFactory() { return g_annotationsFactory; }

ImageAnnotations* DicomImage::Annotations() {
  // Annotations are made on first request; without a factory this stays null.
  if (!m_annotations && g_annotationsFactory) m_annotations = g_annotationsFactory(*this);
  return m_annotations.get();
}

void DicomImage::SetAnnotations(std::unique_ptr<ImageAnnotations> annotations) {
  m_annotations = std::move(annotations);
}

namespace {
// A spacing pair that lengths and areas can use: both finite and positive.
// Anything else (a "nan" or "1e400" text, a negative or zero value) is kept as
// 0 for both, the same as no spacing at all.
void UsableSpacings(double& columnSpacing, double& rowSpacing) {
  // One unusable value clears both spacings, so lengths never mix a real spacing with a missing
  // one.
  const auto usable = [](double v) { return std::isfinite(v) && v > 0; };
  if (!usable(columnSpacing) || !usable(rowSpacing)) columnSpacing = rowSpacing = 0;
}
}  // namespace

// The geometry keys get the same checked spacings, keeping them in step with the image's own.
void DicomImage::SetPixelSpacing(double columnSpacing, double rowSpacing) {
  UsableSpacings(columnSpacing, rowSpacing);
  m_columnSpacing = columnSpacing;
  m_rowSpacing = rowSpacing;
  m_geometry.columnSpacing = columnSpacing;
  m_geometry.rowSpacing = rowSpacing;
}

// Callers write "return Fail(...)", which records the reason and yields false in one step.
bool DicomImage::Fail(std::string reason) {
  m_failure = std::move(reason);
  return false;
}

bool DicomImage::Build(const std::string& path, const DicomDataSet& ds, bool headerOnly) {
  m_path = path;
  // The presence of the SOP class is recorded separately, because an empty value and a missing
  // element read the same.
  m_hasSopClass = ds.FindElement(0x0008, 0x0016) != nullptr;
  m_sopClassUid = Trimmed(ds.GetText(0x0008, 0x0016));
  m_sopInstanceUid = Trimmed(ds.GetText(0x0008, 0x0018));
  if (!LoadAttributes(ds)) return false;
  if (!LoadPixels(ds, headerOnly)) return false;
  ReadPatientTexts(ds);
  m_sortRecord = ReadSortRecord(ds, ProgramSortKeys());
  ReadGeometryKeys(ds);
  m_shutter.ReadFromDataSet(ds);
  BuildDisplayTexts(ds);
  // The source rectangle is the whole padded frame, and the pan centre is its middle: 510 columns
  // pad to 512, giving a PanX of 256.
  m_sourceRect = {0, 0, m_paddedColumns, m_rows};
  m_panX = m_paddedColumns / 2;
  m_panY = m_rows / 2;
  // The owned file is acquired once, and the destructor releases it.
  if (!m_usesOwnedFile) m_usesOwnedFile = OwnedFiles::Program().Acquire(m_path);
  return true;
}

bool DicomImage::LoadAttributes(const DicomDataSet& ds) {
  m_columns = ds.GetUShort(0x0028, 0x0011);
  m_rows = ds.GetUShort(0x0028, 0x0010);
  if (m_columns == 0 || m_rows == 0) return Fail("rows or columns are missing or 0");
  // Columns are rounded up to a multiple of 4: 510 becomes 512.
  m_paddedColumns = (m_columns + 3) & ~3;
  m_pixelArea = {0, 0, m_columns, m_rows};

  m_photometric = Trimmed(ds.GetText(0x0028, 0x0004));
  if (!PhotometricCheck()) {
    return Fail("photometric interpretation \"" + m_photometric + "\" is not supported here");
  }
  // MONOCHROME1 shows low values as white, so it starts inverted; a non-zero little-endian value
  // in element 0501,0010 flips that again.
  m_invert = m_photometric == "MONOCHROME1";
  if (const DicomElement* e = ds.FindElement(0x0501, 0x0010); e && e->length >= 2 && e->HasValue()) {
    if ((e->Value()[0] | (e->Value()[1] << 8)) != 0) m_invert = !m_invert;
  }

  m_bitsAllocated = ds.GetUShort(0x0028, 0x0100);
  m_bitsStored = ds.GetUShort(0x0028, 0x0101);
  m_highBit = ds.GetUShort(0x0028, 0x0102);
  if (m_bitsAllocated == 0 || m_bitsStored == 0 || m_highBit == 0) {
    return Fail("bits allocated, bits stored or high bit is missing or 0");
  }
  // Allocated bits are limited to 16 and to the class's own limit.
  if (m_bitsAllocated > 16 || m_bitsAllocated > ClassBitsLimit()) {
    return Fail("bits allocated " + std::to_string(m_bitsAllocated) + " exceeds " +
                std::to_string(ClassBitsLimit()));
  }
  // Stored bits beyond the allocated ones, or a high bit outside the allocated
  // word, would make the bit shift and the lookup table size meaningless.
  if (m_bitsStored > m_bitsAllocated || m_highBit >= m_bitsAllocated) {
    return Fail("bits stored or high bit does not fit the allocated bits");
  }
  // Bytes per pixel round up: 12 allocated bits take 2 bytes.
  m_bytesPerPixel = (m_bitsAllocated + 7) / 8;

  m_rowSpacing = m_columnSpacing = 0;
  // Pixel spacing is "row\column": the first value is the row spacing, and a single value serves
  // for both.
  if (const DicomElement* e = ds.FindElement(0x0028, 0x0030); e && e->HasValue()) {
    const std::string text = e->Text();
    m_rowSpacing = std::strtod(text.c_str(), nullptr);
    const auto slash = text.find('\\');
    m_columnSpacing = slash == std::string::npos ? m_rowSpacing : std::strtod(text.c_str() + slash + 1, nullptr);
    UsableSpacings(m_columnSpacing, m_rowSpacing);
  }
  m_numberOfFrames = IntegerText(ds, 0x0028, 0x0008, 1);
  m_modality = ds.GetText(0x0008, 0x0060);
  m_displayFlags = IntegerText(ds, 0x0501, 0x0152, 0);
  // A centre or width that is not a number ("nan", "inf", "1e400") or a width
  // of 0 would map every value to one grey: such a field counts as missing.
  m_hasDefaultCentre = FirstDecimal(ds, 0x0028, 0x1050, m_fileCentre) && std::isfinite(m_fileCentre);
  m_hasDefaultWidth =
      FirstDecimal(ds, 0x0028, 0x1051, m_fileWidth) && std::isfinite(m_fileWidth) && m_fileWidth != 0;
  return true;
}

// This is the raw size per frame in the file, with unpadded columns.
size_t DicomImage::FrameSize() const {
  return static_cast<size_t>(m_bytesPerPixel) * static_cast<size_t>(m_columns) *
         static_cast<size_t>(m_rows);
}

// This is the size of a converted frame, with columns padded to a multiple of 4.
size_t DicomImage::StoredFrameSize() const {
  return static_cast<size_t>(m_bytesPerPixel) * static_cast<size_t>(m_paddedColumns) *
         static_cast<size_t>(m_rows);
}

bool DicomImage::LoadPixels(const DicomDataSet& ds, bool headerOnly) {
  StopFrameFeed();
  m_frames.Clear();
  m_currentFrame = 0;
  const DicomElement* pixels = ds.FindElement(0x7FE0, 0x0010);
  if (!pixels || !pixels->HasValue()) {
    // A header-only read leaves the frames to the background loader.
    if (headerOnly) return true;
    return Fail(pixels && pixels->length == kUndefinedLength
                    ? "pixel data is still encapsulated"
                    : "the data set has no pixel data");
  }
  const size_t frameSize = FrameSize();
  if (frameSize == 0) return Fail("frame size is 0");
  const auto bytes = pixels->Bytes();
  // Only whole frames count: data for 3.5 frames gives 3, and the rest is ignored.
  const size_t whole = bytes.size() / frameSize;
  if (whole == 0) {
    return Fail("pixel data holds " + std::to_string(bytes.size()) + " bytes, less than one frame of " +
                std::to_string(frameSize));
  }
  m_frames.PrepareSlots(whole);
  for (size_t i = 0; i < whole; ++i) {
    // Conversion stops at the first frame that fails, keeping the frames before it.
    if (!AppendRawFrame(bytes.subspan(i * frameSize, frameSize))) break;
  }
  // A conversion's own failure text is kept when there is one.
  if (m_frames.Empty()) return Fail(m_failure.empty() ? "no frame could be converted" : m_failure);
  return true;
}

bool DicomImage::AppendRawFrame(std::span<const uint8_t> raw) {
  if (raw.size() < FrameSize()) return Fail("raw frame is shorter than the frame size");
  FrameBuffer stored;
  if (!ConvertRawFrame(raw.first(FrameSize()), stored)) return false;
  RemapFrame(stored);
  m_frames.Append(std::move(stored));
  // FirstFrameArrived runs once, when the frame count first reaches 1.
  if (FrameCount() == 1) FirstFrameArrived();
  return true;
}

void DicomImage::AttachFrameFeed(std::unique_ptr<FrameFeed> feed, int totalFrames) {
  StopFrameFeed();
  if (!feed) return;
  // Slots are reserved for the announced total, or for the frames already held if that is more.
  m_frames.PrepareSlots(static_cast<size_t>(std::max(totalFrames, FrameCount())));
  {
    std::lock_guard lock(m_readingMutex);
    m_reading = FrameReading::Reading;
  }
  m_feed = std::move(feed);
}

FrameReading DicomImage::ReadingState() const {
  std::lock_guard lock(m_readingMutex);
  return StateLocked();
}

FrameReading DicomImage::StateLocked() const {
  // Without a reader, a file that held fewer frames than it announced is not
  // complete either.
  if (m_reading == FrameReading::Complete && !AllFramesLoaded()) return FrameReading::Failed;
  return m_reading;
}

FrameReading DicomImage::WaitForFrames(std::chrono::milliseconds timeout) const {
  std::unique_lock lock(m_readingMutex);
  // The predicate guards against spurious wakeups; the wait ends when reading leaves the Reading
  // state or the timeout passes.
  m_readingChanged.wait_for(lock, timeout, [this] { return m_reading != FrameReading::Reading; });
  return StateLocked();
}

void DicomImage::RequestFrameFeedStop() {
  // This only asks the reader to stop and does not wait, unlike StopFrameFeed.
  if (m_feed) m_feed->RequestStop();
}

void DicomImage::StopFrameFeed() {
  if (!m_feed) return;
  // The reader thread is joined before the feed is destroyed. Reading becomes Stopped, but a
  // Complete or Failed state already set by FeedEnded is kept.
  m_feed->RequestStop();
  m_feed->Join();
  m_feed.reset();
  std::lock_guard lock(m_readingMutex);
  if (m_reading == FrameReading::Reading) m_reading = FrameReading::Stopped;
  m_readingChanged.notify_all();
}

bool DicomImage::FeedRawFrame(std::span<const uint8_t> raw) {
  // Runs on the reader's thread: it touches only the frame being made and the
  // next slot, never the failure text or the rendered bitmap.
  if (raw.size() < FrameSize() || !m_frames.HasFreeSlot()) return false;
  FrameBuffer stored;
  if (!ConvertRawFrame(raw.first(FrameSize()), stored)) return false;
  RemapFrame(stored);
  m_frames.Append(std::move(stored));
  return true;
}

void DicomImage::FeedEnded(bool complete) {
  std::lock_guard lock(m_readingMutex);
  // Only the first end of reading changes the state; after a stop, Stopped stays.
  if (m_reading == FrameReading::Reading)
    m_reading = complete ? FrameReading::Complete : FrameReading::Failed;
  m_readingChanged.notify_all();
}

bool DicomImage::SetCurrentFrame(int index) {
  if (index < 0 || index >= FrameCount()) return false;
  // Selecting the frame already shown keeps the rendered bitmap.
  if (index != m_currentFrame) {
    m_currentFrame = index;
    InvalidateBitmap();
  }
  return true;
}

const FrameBuffer* DicomImage::Frame(int index) const {
  // An index of -1 means the current frame.
  if (index == -1) index = m_currentFrame;
  if (index < 0 || index >= FrameCount()) return nullptr;
  return &m_frames[static_cast<size_t>(index)];
}

bool DicomImage::ReplaceFrame(int index, std::span<const uint8_t> frame) {
  if (index == -1) index = m_currentFrame;
  // A replacement must already be in the stored layout, with padded columns.
  if (index < 0 || index >= FrameCount() || frame.size() != StoredFrameSize()) return false;
  m_frames[static_cast<size_t>(index)] = FrameBuffer(frame);
  if (index == m_currentFrame) InvalidateBitmap();
  return true;
}

bool DicomImage::AppendFrame(std::span<const uint8_t> frame) {
  if (frame.size() != StoredFrameSize()) return false;
  m_frames.Append(FrameBuffer(frame));
  return true;
}

int DicomImage::GetPixel(int x, int y, int frame) const {
  const auto* f = Frame(frame);
  if (!f || x < 0 || y < 0 || x >= m_paddedColumns || y >= m_rows) return -1;
  // The offset uses padded columns; values are little-endian.
  const size_t at = (static_cast<size_t>(y) * m_paddedColumns + x) * m_bytesPerPixel;
  const uint8_t* p = f->data() + at;
  switch (m_bytesPerPixel) {
    case 1: return p[0];
    case 2: return p[0] | (p[1] << 8);
    default: return (p[2] << 16) | (p[1] << 8) | p[0];
  }
}

bool DicomImage::SetPixel(int x, int y, int value, int frame) {
  if (frame == -1) frame = m_currentFrame;
  if (frame < 0 || frame >= FrameCount() || x < 0 || y < 0 || x >= m_paddedColumns || y >= m_rows) {
    return false;
  }
  auto& f = m_frames[static_cast<size_t>(frame)];
  uint8_t* p = f.data() + (static_cast<size_t>(y) * m_paddedColumns + x) * m_bytesPerPixel;
  // Writes the low bytes first: 0x1234 in two bytes stores 0x34, then 0x12.
  for (int i = 0; i < m_bytesPerPixel; ++i) p[i] = static_cast<uint8_t>(value >> (8 * i));
  if (frame == m_currentFrame) InvalidateBitmap();
  return true;
}

void DicomImage::ToggleInvert() {
  m_invert = !m_invert;
  InvalidateBitmap();
}

const DibBitmap* DicomImage::RenderedBitmap() {
  if (!m_rendered) {
    auto bitmap = CreateBitmap(-1, -1);
    // A failed render caches nothing, so the next call tries again.
    if (!bitmap || !RenderToDib(*bitmap, nullptr)) return nullptr;
    m_rendered = std::move(bitmap);
  }
  return m_rendered.get();
}

void DicomImage::ReadPatientTexts(const DicomDataSet& ds) {
  m_patient.name = Cut(ds.GetText(0x0010, 0x0010), 32);
  m_patient.id = Cut(ds.GetText(0x0010, 0x0020), 20);
  m_patient.sex = ds.GetText(0x0010, 0x0040);
  if (!m_patient.sex.empty()) {
    // Sex is kept as its first letter, in upper case.
    m_patient.sex = std::string(1, static_cast<char>(std::toupper(static_cast<unsigned char>(m_patient.sex[0]))));
  }
  m_patient.age = Cut(ds.GetText(0x0010, 0x1010), 4);
  m_patient.studyDate = Cut(ds.GetText(0x0008, 0x0020), 10);
  m_patient.studyTime = Cut(ds.GetText(0x0008, 0x0030), 10);
  m_patient.studyId = ds.GetText(0x0020, 0x0010);
  m_patient.studyDescription = Cut(ds.GetText(0x0008, 0x1030), 20);
  m_patient.modality = Cut(ds.GetText(0x0008, 0x0060), 10);
  m_patient.comments = ds.GetText(0x0010, 0x4000);
}

void DicomImage::ReadGeometryKeys(const DicomDataSet& ds) {
  m_geometry.seriesNumber = IntegerText(ds, 0x0020, 0x0011, 0);
  m_geometry.instanceNumber = IntegerText(ds, 0x0020, 0x0013, 0);
  m_geometry.rowSpacing = m_rowSpacing;
  m_geometry.columnSpacing = m_columnSpacing;
  m_geometry.sliceThickness = 0;
  // Slice thickness stays 0 when the element is missing.
  FirstDecimal(ds, 0x0018, 0x0050, m_geometry.sliceThickness);
  // Slice location falls back to the instance number when its own element is missing.
  m_geometry.sliceLocation = m_geometry.instanceNumber;
  FirstDecimal(ds, 0x0020, 0x1041, m_geometry.sliceLocation);
}

}  // namespace tolmar
