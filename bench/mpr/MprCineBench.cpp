// Reconstruction and cine benchmark, side by side in one run:
//  1. rebuilding one plane (a coronal and a sagittal line through the middle)
//     from a series of slices, as each mouse move on a cutting line does
//     (samples gathered, plane image made), against a plain C++ loop that
//     gathers the same samples into a buffer;
//  2. one cine frame step of a 512 x 512 clip: the next frame rendered into a
//     1024 x 1024 cell of the off-screen picture and that picture copied to
//     the "screen" image, as the view paints, against a minimal pipeline
//     (window lookup of the 16-bit frame, Qt's fast scaling, the same copy);
//  3. opening a 200-frame 512 x 512 clip until its first frame is painted,
//     against opening a single-frame 512 x 512 image the same way.
// Usage: mpr_cine_bench SERIES_FOLDER WORK_FOLDER [REPEATS]
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <vector>

#include "dicom/DicomCodec.h"
#include "dicom/DicomDataSet.h"
#include "dicom/DicomElement.h"
#include "image/ImageFactory.h"
#include "viewer/CellPaint.h"
#include "viewer/ImageLoader.h"
#include "viewer/mpr/CuttingLines.h"
#include "viewer/mpr/PlaneBuilder.h"
#include "viewer/mpr/SliceStack.h"

using namespace tolmar;
using namespace tolmar::viewer;
using Clock = std::chrono::steady_clock;

namespace {

double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

template <class F>
double MedianMs(int repeats, F&& run) {
  std::vector<double> times;
  for (int i = 0; i < repeats; ++i) {
    const auto start = Clock::now();
    run();
    times.push_back(Ms(Clock::now() - start));
  }
  std::sort(times.begin(), times.end());
  return times[times.size() / 2];
}

void Text(DicomDataSet& d, uint16_t group, uint16_t element, uint16_t vrCode, std::string text) {
  if (text.size() % 2 != 0 && vrCode != vr::UI) text += ' ';
  d.SetElement(DicomElement::FromText(group, element, vrCode, text));
}

void UShort(DicomDataSet& d, uint16_t group, uint16_t element, int value) {
  const uint8_t bytes[2] = {static_cast<uint8_t>(value & 0xFF),
                            static_cast<uint8_t>((value >> 8) & 0xFF)};
  d.SetElement(DicomElement::FromBytes(group, element, vr::US, bytes));
}

// A 512 x 512 16-bit (12 stored) XA clip of `frames` frames, or a single
// image when `frames` is 1; the pattern moves with the frame.
bool WriteClip(const std::string& path, int frames) {
  constexpr int kSide = 512;
  auto d = std::make_unique<DicomDataSet>();
  Text(*d, 0x0008, 0x0016, vr::UI, "1.2.840.10008.5.1.4.1.1.12.1");
  Text(*d, 0x0008, 0x0018, vr::UI, "1.2.826.0.1.3680043.9.7777.8." + std::to_string(frames));
  Text(*d, 0x0008, 0x0060, vr::CS, "XA");
  Text(*d, 0x0010, 0x0020, vr::LO, "BENCH");
  Text(*d, 0x0020, 0x000E, vr::UI, "1.2.826.0.1.3680043.9.7777.9");
  Text(*d, 0x0020, 0x0011, vr::IS, "1");
  Text(*d, 0x0020, 0x0013, vr::IS, "1");
  if (frames > 1) Text(*d, 0x0028, 0x0008, vr::IS, std::to_string(frames));
  UShort(*d, 0x0028, 0x0002, 1);
  Text(*d, 0x0028, 0x0004, vr::CS, "MONOCHROME2");
  UShort(*d, 0x0028, 0x0010, kSide);
  UShort(*d, 0x0028, 0x0011, kSide);
  UShort(*d, 0x0028, 0x0100, 16);
  UShort(*d, 0x0028, 0x0101, 12);
  UShort(*d, 0x0028, 0x0102, 11);
  UShort(*d, 0x0028, 0x0103, 0);
  Text(*d, 0x0028, 0x1050, vr::DS, "2048");
  Text(*d, 0x0028, 0x1051, vr::DS, "4096");
  std::vector<uint8_t> pixels(static_cast<size_t>(frames) * kSide * kSide * 2);
  size_t at = 0;
  for (int f = 0; f < frames; ++f) {
    for (int y = 0; y < kSide; ++y) {
      for (int x = 0; x < kSide; ++x) {
        const int v = ((x + 3 * f) * 7 + y * 5) & 0x0FFF;
        pixels[at++] = static_cast<uint8_t>(v & 0xFF);
        pixels[at++] = static_cast<uint8_t>(v >> 8);
      }
    }
  }
  d->SetElement(DicomElement::FromBytes(0x7FE0, 0x0010, vr::OW, pixels));
  return WriteDicomFile(path, FileLayout::PartTenExplicit, std::move(d));
}

// The view's paint of one cell: the off-screen picture, then one copy.
void PaintAndBlit(DicomImage& image, QImage& canvas, QImage& screen, bool fullQuality) {
  canvas.fill(Qt::black);
  {
    QPainter painter(&canvas);
    ImagePaintOptions options;
    options.fullQuality = fullQuality;
    options.border = ImageBorder::Active;
    PaintImage(painter, image, QRect(0, 0, canvas.width(), canvas.height()), options);
  }
  QPainter blit(&screen);
  blit.drawImage(0, 0, canvas);
}

volatile uint32_t g_sink = 0;

}  // namespace

int main(int argc, char** argv) {
  QGuiApplication app(argc, argv);
  if (argc < 3) {
    std::fprintf(stderr, "usage: %s SERIES_FOLDER WORK_FOLDER [REPEATS]\n", argv[0]);
    return 2;
  }
  const QString seriesFolder = QString::fromLocal8Bit(argv[1]);
  const std::string work = argv[2];
  const int repeats = argc > 3 ? std::max(3, std::atoi(argv[3])) : 21;

  // --- 1. a plane from the series --------------------------------------------------
  std::vector<std::unique_ptr<DisplayCell>> cells;
  const QStringList files = QDir(seriesFolder).entryList(QDir::Files, QDir::Name);
  for (const QString& file : files) {
    LoadedFile loaded = LoadImageFile(QFile::encodeName(QDir(seriesFolder).filePath(file)).toStdString(),
                                      SopClassCategories{}, ImageSettings{});
    if (loaded.image) cells.push_back(std::make_unique<DisplayCell>(std::move(loaded.image)));
  }
  if (CheckStack(cells) != StackCheck::Ok) {
    std::fprintf(stderr, "the series in %s cannot be reconstructed\n", argv[1]);
    return 1;
  }
  SortBySliceLocation(cells);
  std::vector<const DicomImage*> slices;
  for (const auto& cell : cells) slices.push_back(&cell->Image(0));
  const DicomImage& reference = *slices.front();
  const int columns = reference.Columns();
  const int rows = reference.Rows();
  std::printf("series: %zu slices of %d x %d, %d bytes a pixel\n", slices.size(), columns, rows,
              reference.BytesPerPixel());

  struct PlaneCase {
    const char* name;
    LineSegment segment;
  };
  const PlaneCase planes[] = {
      {"coronal (row 256)", {QPoint(0, rows / 2), QPoint(columns - 1, rows / 2), false}},
      {"sagittal (column 256)", {QPoint(columns / 2, 0), QPoint(columns / 2, rows - 1), false}},
      {"oblique (corner to corner)", {QPoint(0, 0), QPoint(columns - 1, rows - 1), false}},
  };
  std::printf("\n| plane | rebuild, quick filling (ms) | rebuild, spread by slice distance (ms) | "
              "gather only (ms) | plain loop (ms) | rebuild quick / loop |\n|---|---|---|---|---|---|\n");
  for (const PlaneCase& plane : planes) {
    auto rebuild = [&](bool quick) {
      PlaneSamples samples;
      if (!GatherPlane(reference, slices, plane.segment, quick, samples)) std::abort();
      auto image = MakePlaneImage(reference, std::move(samples), false);
      if (!image) std::abort();
      g_sink = g_sink + static_cast<uint32_t>(image->Rows());
    };
    const double quick = MedianMs(repeats, [&] { rebuild(true); });
    const double spread = MedianMs(repeats, [&] { rebuild(false); });
    const double gather = MedianMs(repeats, [&] {
      PlaneSamples samples;
      GatherPlane(reference, slices, plane.segment, true, samples);
      g_sink = g_sink + samples.pixels[0];
    });
    // The plain loop: the same points, one row per slice, first slice at the bottom.
    const std::vector<QPoint> points = PlanePoints(plane.segment);
    const size_t n = points.size();
    const size_t e = slices.size();
    std::vector<size_t> offsets(n);
    for (size_t i = 0; i < n; ++i)
      offsets[i] = static_cast<size_t>(points[i].y()) * reference.PaddedColumns() + points[i].x();
    const double loop = MedianMs(repeats, [&] {
      std::vector<uint16_t> out(n * e);
      for (size_t k = 0; k < e; ++k) {
        const auto* source = reinterpret_cast<const uint16_t*>(slices[k]->Frame()->data());
        uint16_t* row = out.data() + (e - 1 - k) * n;
        for (size_t i = 0; i < n; ++i) row[i] = source[offsets[i]];
      }
      g_sink = g_sink + out[n / 2];
    });
    std::printf("| %s, %zu points | %.3f | %.3f | %.3f | %.3f | %.2f |\n", plane.name, n, quick,
                spread, gather, loop, quick / loop);
  }
  cells.clear();
  slices.clear();

  // --- 2. and 3. the clip ------------------------------------------------------------
  const std::string clipPath = work + "/CLIP200.dcm";
  const std::string singlePath = work + "/SINGLE.dcm";
  if (!WriteClip(clipPath, 200) || !WriteClip(singlePath, 1)) {
    std::fprintf(stderr, "cannot write the clips to %s\n", work.c_str());
    return 1;
  }
  QImage canvas(1024, 1024, QImage::Format_RGB32);
  QImage screen(1024, 1024, QImage::Format_RGB32);

  // Opening: first frame painted. Alternated so that both see the same machine.
  std::vector<double> clipOpen, singleOpen;
  for (int i = 0; i < std::max(5, repeats / 2); ++i) {
    for (const bool clip : {true, false}) {
      const auto start = Clock::now();
      LoadedFile loaded = LoadImageFile(clip ? clipPath : singlePath, SopClassCategories{},
                                        ImageSettings{});
      if (!loaded.image) {
        std::fprintf(stderr, "cannot open %s: %s\n", (clip ? clipPath : singlePath).c_str(),
                     loaded.reason.c_str());
        return 1;
      }
      PaintAndBlit(*loaded.image, canvas, screen, true);
      (clip ? clipOpen : singleOpen).push_back(Ms(Clock::now() - start));
      // Closing the clip mid-read stops its reader (not timed).
    }
  }
  std::sort(clipOpen.begin(), clipOpen.end());
  std::sort(singleOpen.begin(), singleOpen.end());
  const double clipMs = clipOpen[clipOpen.size() / 2];
  const double singleMs = singleOpen[singleOpen.size() / 2];

  // Frame steps on the whole clip.
  LoadedFile loaded = LoadImageFile(clipPath, SopClassCategories{}, ImageSettings{});
  DicomImage& clip = *loaded.image;
  if (clip.WaitForFrames(std::chrono::seconds(60)) != FrameReading::Complete) {
    std::fprintf(stderr, "the clip's frames did not arrive\n");
    return 1;
  }
  const int frames = clip.FrameCount();
  PaintAndBlit(clip, canvas, screen, true);  // window tables and placement made once
  int frame = 0;
  auto step = [&](bool fullQuality) {
    frame = (frame + 1) % frames;
    clip.SetCurrentFrame(frame);
    PaintAndBlit(clip, canvas, screen, fullQuality);
  };
  const int stepRepeats = std::max(frames, repeats);
  const double quickStep = MedianMs(stepRepeats, [&] { step(false); });
  const double fullStep = MedianMs(stepRepeats, [&] { step(true); });
  // The minimal pipeline: lookup of the 16-bit frame into 8 bits, Qt's fast
  // scaling to the cell, the same copy to the screen.
  std::vector<uint8_t> lut(4096);
  for (int v = 0; v < 4096; ++v) lut[static_cast<size_t>(v)] = static_cast<uint8_t>(v >> 4);
  QImage grey(512, 512, QImage::Format_Grayscale8);
  const double peerStep = MedianMs(stepRepeats, [&] {
    frame = (frame + 1) % frames;
    clip.SetCurrentFrame(frame);
    const auto* source = reinterpret_cast<const uint16_t*>(clip.Frame()->data());
    for (int y = 0; y < 512; ++y) {
      uchar* line = grey.scanLine(y);
      for (int x = 0; x < 512; ++x) line[x] = lut[source[y * 512 + x] & 0x0FFF];
    }
    canvas.fill(Qt::black);
    {
      QPainter painter(&canvas);
      painter.drawImage(QRect(0, 0, 1024, 1024), grey);
    }
    QPainter blit(&screen);
    blit.drawImage(0, 0, canvas);
  });

  std::printf("\n| cine, 512 x 512 frame into a 1024 x 1024 cell | ms |\n|---|---|\n");
  std::printf("| frame step, quick painting (while playing) | %.3f |\n", quickStep);
  std::printf("| frame step, full quality | %.3f |\n", fullStep);
  std::printf("| peer: lookup + Qt fast scaling + copy | %.3f |\n", peerStep);
  std::printf("\n| opening, first frame painted | ms |\n|---|---|\n");
  std::printf("| 200-frame clip | %.3f |\n", clipMs);
  std::printf("| single-frame image | %.3f |\n", singleMs);
  std::printf("\nratios: step quick / peer %.2f, clip open / single open %.2f\n",
              quickStep / peerStep, clipMs / singleMs);
  return 0;
}
