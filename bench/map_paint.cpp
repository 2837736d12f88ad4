// bench_map_paint INPUT [WIDTH HEIGHT]: the map's core over a SIMA file,
// with a painter that only counts what it is asked to draw (the toolkit's
// own drawing is not in these times). Reads INPUT into the map's layers as a
// run's second sink sees them, then prints, in milliseconds: the grid built
// after the run, the first full picture after a fit, the medians of a pan
// and of a zoom repaint, of a repaint zoomed in on a hundredth of the
// extent, and of a hover's hit test; and the bytes the layers hold.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/conversion_run.h"
#include "ui/core/map/map_hit.h"
#include "ui/core/map/map_layers.h"
#include "ui/core/map/map_picture.h"
#include "ui/core/map/map_view.h"

namespace {

using Clock = std::chrono::steady_clock;

double MillisecondsSince(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

class CountingPainter final : public vastrel::MapPainter {
 public:
  void Polygon(std::span<const vastrel::PixelPoint> ring, vastrel::Rgba, vastrel::Rgba,
               float) override {
    vertices += ring.size();
  }
  void Polyline(std::span<const vastrel::PixelPoint> vertices_in, vastrel::Rgba, float) override {
    vertices += vertices_in.size();
  }
  void Dots(std::span<const vastrel::PixelPoint> centres, float, vastrel::Rgba) override {
    dots += centres.size();
  }
  void Image(int, int, std::span<const uint32_t>) override { ++images; }
  vastrel::TextSize MeasureText(std::string_view text) override { return {7.0f * text.size(), 14}; }
  void Text(float, float, std::string_view, vastrel::Rgba) override { ++texts; }
  void Rectangle(float, float, float, float, vastrel::Rgba, vastrel::Rgba) override {}

  size_t vertices = 0, dots = 0, images = 0, texts = 0;
};

// Points without names: the labels' reads from the table are not timed.
class NoNames final : public vastrel::PointNames {
 public:
  std::string Name(uint32_t) override { return {}; }
};

class IgnoredWarnings final : public vastrel::WarningLog {
 public:
  void Report(const std::vector<vastrel::ReportedWarning>&, int64_t) override {}
};

template <typename T>
size_t Bytes(const std::vector<T>& values) {
  return values.capacity() * sizeof(T);
}

size_t LayerBytes(const vastrel::MapLayers& layers) {
  return Bytes(layers.point_x) + Bytes(layers.point_y) + Bytes(layers.point_line) +
         Bytes(layers.vertex_x) + Bytes(layers.vertex_y) + Bytes(layers.lot_vertex_end) +
         Bytes(layers.lot_shape) + Bytes(layers.lot_record) + Bytes(layers.lot_first_line) +
         Bytes(layers.lot_end_line) + Bytes(layers.lot_box) + Bytes(layers.lot_name_end) +
         layers.lot_names.capacity() + layers.point_grid.Bytes();
}

// The median time of `rounds` repaints, each after `move` changed the view.
template <typename Move>
double MedianRepaint(vastrel::MapPicture& picture, const vastrel::MapLayers& layers,
                     vastrel::MapView& view, Move move) {
  std::vector<double> times;
  for (int round = 0; round < 21; ++round) {
    move(view, round);
    CountingPainter painter;
    const auto start = Clock::now();
    NoNames names;
    picture.Paint(layers, {}, view, painter, names);
    times.push_back(MillisecondsSince(start));
  }
  std::nth_element(times.begin(), times.begin() + times.size() / 2, times.end());
  return times[times.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2 && argc != 4) {
    std::fprintf(stderr, "usage: bench_map_paint INPUT [WIDTH HEIGHT]\n");
    return 2;
  }
  const int width = argc == 4 ? std::atoi(argv[2]) : 500;
  const int height = argc == 4 ? std::atoi(argv[3]) : 440;
  vastrel::MapLayersSink sink;
  IgnoredWarnings warnings;
  try {
    vastrel::ReadIntoSink(argv[1], sink, warnings);
  } catch (const std::exception& error) {
    std::fprintf(stderr, "bench_map_paint: %s\n", error.what());
    return 1;
  }
  auto start = Clock::now();
  const vastrel::MapLayers layers = sink.Finish();
  const double finish = MillisecondsSince(start);

  vastrel::MapPicture picture;
  vastrel::MapView view(width, height);
  CountingPainter first_painter;
  start = Clock::now();
  view.Fit(layers.Bounds());
  NoNames names;
  picture.Paint(layers, {}, view, first_painter, names);
  const double first = MillisecondsSince(start);

  const double pan = MedianRepaint(picture, layers, view, [](vastrel::MapView& moved, int round) {
    moved.Pan(round % 2 == 0 ? 15 : -15, 10);
  });
  const double zoom = MedianRepaint(picture, layers, view, [&](vastrel::MapView& moved, int round) {
    moved.Wheel(width / 3.0, height / 2.0, round % 2 == 0 ? 1 : -1);
  });
  view.ZoomAbout(width / 2.0, height / 2.0, 100);
  const double zoomed_in = MedianRepaint(
      picture, layers, view,
      [](vastrel::MapView& moved, int round) { moved.Pan(round % 2 == 0 ? 15 : -15, 0); });
  start = Clock::now();
  size_t hits = 0;
  constexpr int kHovers = 1000;
  view.Fit(layers.Bounds());
  for (int i = 0; i < kHovers; ++i) {
    hits +=
        vastrel::HitTest(layers, view, {(i * 7.0) / kHovers * width / 7, height / 2.0}).has_value();
  }
  const double hover = MillisecondsSince(start) / kHovers;

  std::printf("points %zu, lots %zu, %dx%d pixels\n", layers.PointCount(), layers.LotCount(), width,
              height);
  std::printf("grid after the run   %8.2f ms\n", finish);
  std::printf("first picture        %8.2f ms (%zu vertices, %zu dots, %zu images)\n", first,
              first_painter.vertices, first_painter.dots, first_painter.images);
  std::printf("pan repaint          %8.2f ms (median)\n", pan);
  std::printf("zoom repaint         %8.2f ms (median)\n", zoom);
  std::printf("zoomed-in repaint    %8.2f ms (median, 1/100 of the extent)\n", zoomed_in);
  std::printf("hover hit test       %8.3f ms (mean, %zu hits of %d)\n", hover, hits, kHovers);
  std::printf("layers' memory       %8.1f MiB\n", LayerBytes(layers) / 1048576.0);
  return 0;
}
