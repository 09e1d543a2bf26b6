// Image pipeline benchmarks, each side by side with a reference in one run:
//  1. mapping one 512 x 512 16-bit frame through a window into 8-bit grey
//     levels (the loop alone, computed and looked up, and whole renders with a
//     new window each), against memcpy of the same frame;
//  2. rendering every slice of a series from its files, against DCMTK's
//     DicomImage doing the same in process.
#include <dcmtk/dcmimgle/dcmimage.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "dicom/DicomCodec.h"
#include "image/GreyImage.h"
#include "image/ImageFactory.h"
#include "image/WindowLookupTable.h"
#include "image/WindowMapping.h"

namespace {

using Clock = std::chrono::steady_clock;

double Seconds(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

// The median of `runs` timings of `body`.
template <class Body>
double Median(int runs, Body body) {
  std::vector<double> times;
  for (int i = 0; i < runs; ++i) {
    const auto start = Clock::now();
    body();
    times.push_back(Seconds(start));
  }
  std::sort(times.begin(), times.end());
  return times[times.size() / 2];
}

int WindowBench(const std::string& file) {
  auto dataSet = tolmar::ReadDicomImage(file, tolmar::ReadMode::FullRead);
  std::string reason;
  auto image = dataSet ? tolmar::BuildImage(file, *dataSet, 1, {}, reason) : nullptr;
  auto* grey = dynamic_cast<tolmar::GreyImage*>(image.get());
  if (!grey || grey->BytesPerPixel() != 2) {
    std::fprintf(stderr, "image-bench: %s: not a 16-bit grey image (%s)\n", file.c_str(),
                 reason.c_str());
    return 1;
  }
  auto bitmap = grey->CreateBitmap(-1, -1);
  const auto& frame = *grey->Frame();
  std::vector<uint8_t> copy(frame.size());
  tolmar::WindowLookupTable table;
  table.Build(grey->Centre(), grey->Width(), grey->LookupTableSize(), 65536);
  const auto* pixels = reinterpret_cast<const uint16_t*>(frame.data());
  const size_t count = frame.size() / 2;
  std::vector<uint8_t> mapped(count);
  const tolmar::WindowMapping computed(table), lookedUp(table, tolmar::WindowMapping::Limit::Table);
  volatile uint8_t sink = 0;
  // The four are timed in turn within each round (50 repeats each), so that a
  // change of the machine's load hits them alike; each ratio is taken within
  // its round and the medians over the rounds are printed.
  constexpr int kRounds = 21, kRepeats = 50;
  auto timed = [&](auto body) {
    const auto start = Clock::now();
    for (int i = 0; i < kRepeats; ++i) body(i);
    return Seconds(start) / kRepeats;
  };
  std::vector<double> copyTimes, mapTimes, tableTimes, renderTimes, mapRatios, tableRatios,
      renderRatios;
  for (int round = 0; round < kRounds; ++round) {
    const double c = timed([&](int i) {
      std::memcpy(copy.data(), frame.data(), frame.size());
      sink = sink + copy[static_cast<size_t>(i)];
    });
    // The mapping loop alone, over the frame into a bitmap-sized buffer.
    const double m = timed([&](int i) {
      computed.Map(pixels, mapped.data(), count);
      sink = sink + mapped[static_cast<size_t>(i)];
    });
    const double t = timed([&](int i) {
      lookedUp.Map(pixels, mapped.data(), count);
      sink = sink + mapped[static_cast<size_t>(i)];
    });
    // Whole renders: a new window (hence a new table) every time, the
    // palette, and the mapping of every row into the bitmap.
    const double r = timed([&](int i) {
      grey->SetWindow(400 + (i & 7), 40);
      grey->RenderToDib(*bitmap, nullptr);
      sink = sink + bitmap->Bits()[i];
    });
    copyTimes.push_back(c);
    mapTimes.push_back(m);
    tableTimes.push_back(t);
    renderTimes.push_back(r);
    mapRatios.push_back(m / c);
    tableRatios.push_back(t / c);
    renderRatios.push_back(r / c);
  }
  auto median = [](std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
  };
  std::printf("%dx%d 16-bit frame (%zu bytes), window %d/%d, mapping path: %s; medians of %d rounds\n",
              grey->PaddedColumns(), grey->Rows(), frame.size(), grey->Centre(), grey->Width(),
              computed.Path16() == tolmar::WindowMapping::Path::RampAvx512
                  ? "computed from the ramp (AVX-512BW)"
              : computed.Path16() == tolmar::WindowMapping::Path::RampAvx2
                  ? "computed from the ramp (AVX2)"
                  : "table lookup",
              kRounds);
  std::printf("memcpy of the frame:               %8.1f us\n", median(copyTimes) * 1e6);
  std::printf("mapping loop (default path):       %8.1f us  ratio to memcpy %.2f (goal <= 3)\n",
              median(mapTimes) * 1e6, median(mapRatios));
  std::printf("mapping loop (table lookup):       %8.1f us  ratio to memcpy %.2f\n",
              median(tableTimes) * 1e6, median(tableRatios));
  std::printf("SetWindow + RenderToDib (whole):   %8.1f us  ratio to memcpy %.2f\n",
              median(renderTimes) * 1e6, median(renderRatios));
  return 0;
}

int SeriesBench(const std::string& folder) {
  std::vector<std::string> files;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    if (entry.path().extension() == ".dcm") files.push_back(entry.path().string());
  }
  std::sort(files.begin(), files.end());
  if (files.empty()) {
    std::fprintf(stderr, "image-bench: %s: no .dcm files\n", folder.c_str());
    return 1;
  }
  uint64_t oursSum = 0, dcmtkSum = 0;
  auto oursPass = [&] {
    oursSum = 0;
    for (const auto& file : files) {
      auto dataSet = tolmar::ReadDicomImage(file, tolmar::ReadMode::FullRead);
      std::string reason;
      auto image = dataSet ? tolmar::BuildImage(file, *dataSet, 1, {}, reason) : nullptr;
      if (!image) continue;
      auto bitmap = image->CreateBitmap(-1, -1);
      if (image->RenderToDib(*bitmap, nullptr)) oursSum += bitmap->Bits()[bitmap->BitsSize() / 2];
    }
  };
  auto dcmtkPass = [&] {
    dcmtkSum = 0;
    for (const auto& file : files) {
      ::DicomImage image(file.c_str());
      if (image.getStatus() != EIS_Normal) continue;
      image.setWindow(0);  // the file's first window, as the viewer opens it
      const auto* pixels = static_cast<const uint8_t*>(image.getOutputData(8));
      if (pixels) dcmtkSum += pixels[image.getOutputDataSize(8) / 2];
    }
  };
  // Whole passes over the series in turn, 5 rounds; the ratio is taken per round.
  std::vector<double> oursTimes, dcmtkTimes, ratios;
  for (int round = 0; round < 5; ++round) {
    const auto start = Clock::now();
    oursPass();
    const double o = Seconds(start);
    const auto middle = Clock::now();
    dcmtkPass();
    const double d = Seconds(middle);
    oursTimes.push_back(o);
    dcmtkTimes.push_back(d);
    ratios.push_back(d / o);
  }
  auto median = [](std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
  };
  const double ours = median(oursTimes), dcmtk = median(dcmtkTimes);
  std::printf(
      "render %zu slices from files: ours %.1f ms (%.2f ms/slice); DCMTK DicomImage %.1f ms (%.2f "
      "ms/slice); DCMTK/ours %.2f, median of 5 rounds (goal >= 2)\n",
      files.size(), ours * 1e3, ours * 1e3 / files.size(), dcmtk * 1e3, dcmtk * 1e3 / files.size(),
      median(ratios));
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: image-bench FRAME_FILE SERIES_FOLDER\n");
    return 2;
  }
  const int a = WindowBench(argv[1]);
  const int b = SeriesBench(argv[2]);
  return a != 0 || b != 0 ? 1 : 0;
}
