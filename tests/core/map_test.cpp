// The map without a toolkit: the layers collected from hand-built features,
// the view's moves, the hit test, and what the picture draws, through a
// painter that records its calls (text is measured at 6 pixels a byte).
#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/conversion_run.h"
#include "fuzz/memory_files.h"
#include "testing/recording.h"
#include "ui/core/map/map_hit.h"
#include "ui/core/map/map_layers.h"
#include "ui/core/map/map_painter.h"
#include "ui/core/map/map_picture.h"
#include "ui/core/map/map_texts.h"
#include "ui/core/map/map_view.h"
#include "ui/core/map/map_warnings.h"
#include "ui/core/map/pixel_clip.h"
#include "ui/core/map/pointer_text.h"

namespace vastrel {
namespace {

struct Call {
  enum Kind { kPolygon, kPolyline, kDots, kImage, kText, kRectangle } kind;
  std::vector<PixelPoint> points = {};
  Rgba colour = MapColours::kNone;  // fill, line, dots or text
  Rgba outline = MapColours::kNone;
  std::string text = {};
  int lit_pixels = 0;  // of an image
};

class RecordingPainter final : public MapPainter {
 public:
  void Polygon(std::span<const PixelPoint> ring, Rgba fill, Rgba outline, float) override {
    calls.push_back({Call::kPolygon, {ring.begin(), ring.end()}, fill, outline});
  }
  void Polyline(std::span<const PixelPoint> vertices, Rgba colour, float) override {
    calls.push_back({Call::kPolyline, {vertices.begin(), vertices.end()}, colour});
  }
  void Dots(std::span<const PixelPoint> centres, float, Rgba colour) override {
    calls.push_back({Call::kDots, {centres.begin(), centres.end()}, colour});
  }
  void Image(int, int, std::span<const uint32_t> argb) override {
    Call call{Call::kImage};
    for (const uint32_t pixel : argb) call.lit_pixels += pixel != 0;
    calls.push_back(call);
  }
  TextSize MeasureText(std::string_view text) override { return {6.0f * text.size(), 12}; }
  void Text(float x, float y, std::string_view text, Rgba colour) override {
    calls.push_back({Call::kText, {{x, y}}, colour, MapColours::kNone, std::string(text)});
  }
  void Rectangle(float x, float y, float, float, Rgba fill, Rgba outline) override {
    calls.push_back({Call::kRectangle, {{x, y}}, fill, outline});
  }

  std::vector<const Call*> Of(Call::Kind kind) const {
    std::vector<const Call*> found;
    for (const Call& call : calls) {
      if (call.kind == kind) found.push_back(&call);
    }
    return found;
  }
  // The texts drawn but the legend's.
  std::vector<std::string> Labels() const {
    std::vector<std::string> labels;
    for (const Call* call : Of(Call::kText)) {
      if (call->text != map_texts::kPolygons && call->text != map_texts::kLines &&
          call->text != map_texts::kPoints && call->text != map_texts::kWarnings) {
        labels.push_back(call->text);
      }
    }
    return labels;
  }
  std::vector<Call> calls;
};

// The points' names as the written table would give them, by record.
class ListedNames final : public PointNames {
 public:
  explicit ListedNames(std::vector<std::string> names = {}) : names_(std::move(names)) {}
  std::string Name(uint32_t point) override {
    return point < names_.size() ? names_[point] : std::string();
  }

 private:
  std::vector<std::string> names_;
};

// Features as a run hands them over, coordinates as map x (east), y (north).
class LayersBuilder {
 public:
  LayersBuilder& Point(std::string name, double east, double north, int64_t line) {
    PointFeature point{};
    point.number = ++points_;
    point.name = name;
    point.x = north;
    point.y = east;
    point.line_number = line;
    sink_.AddPoint(point);
    return *this;
  }
  LayersBuilder& Lot(LotShape shape, std::string name, std::vector<std::pair<double, double>> at,
                     int64_t d00_line, int64_t d99_line) {
    if (shape == LotShape::kClosedRing && !at.empty()) at.push_back(at.front());
    std::vector<double> x, y;
    for (const auto& [east, north] : at) {
      x.push_back(east);
      y.push_back(north);
    }
    LotFeature lot{};
    lot.number = ++lots_;
    lot.name = name;
    lot.shape = shape;
    lot.x = x.data();
    lot.y = y.data();
    lot.vertex_count = static_cast<int>(x.size());
    lot.line_number = d00_line;
    lot.end_line_number = d99_line;
    sink_.AddLot(lot);
    return *this;
  }
  MapLayers Finish() { return sink_.Finish(); }

 private:
  MapLayersSink sink_;
  int32_t points_ = 0, lots_ = 0;
};

using Square = std::vector<std::pair<double, double>>;
Square SquareAt(double east, double north, double side) {
  return {{east, north}, {east + side, north}, {east + side, north + side}, {east, north + side}};
}

// Both coordinates of the points and of the vertices are far from zero, as
// plane coordinates are.
constexpr double kEast = -20000, kNorth = 35000;

// A view of 400 x 300 pixels at 1 pixel a metre, centred on (kEast, kNorth).
MapView ViewAtOneMetre() {
  MapView view(400, 300);
  view.CentreOn({kEast, kNorth});
  return view;
}
MapPoint PixelOf(const MapView& view, double east, double north) {
  return view.ToPixel({kEast + east, kNorth + north});
}

void ExpectNear(MapPoint actual, MapPoint expected, double tolerance = 1e-6) {
  EXPECT_NEAR(actual.x, expected.x, tolerance);
  EXPECT_NEAR(actual.y, expected.y, tolerance);
}

TEST(MapViewTest, FitShowsTheDataWithAMargin) {
  struct Case {
    const char* what;
    MapBounds bounds;
    MapPoint centre;
    double scale;
  };
  const Case cases[] = {
      // 400 - 32 pixels across 1000 m, 300 - 32 down 200 m: the width decides.
      {"wide", {1000, -500, 2000, -300}, {1500, -400}, 368.0 / 1000},
      {"tall", {0, 0, 10, 2680}, {5, 1340}, 268.0 / 2680},
      // A lone point (or a line along an axis) shows 50 m about it.
      {"one point", {7, 8, 7, 8}, {7, 8}, 268.0 / 50},
      {"empty", MapBounds{}, {0, 0}, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    MapView view(400, 300);
    view.Fit(c.bounds);
    ExpectNear(view.Centre(), c.centre);
    EXPECT_NEAR(view.Scale(), c.scale, 1e-9);
    if (c.bounds.Empty()) continue;
    const MapBounds visible = view.Visible();
    EXPECT_LT(visible.min_x, c.bounds.min_x);
    EXPECT_GT(visible.max_x, c.bounds.max_x);
    EXPECT_LT(visible.min_y, c.bounds.min_y);
    EXPECT_GT(visible.max_y, c.bounds.max_y);
  }
}

TEST(MapViewTest, NorthIsUp) {
  const MapView view = ViewAtOneMetre();
  ExpectNear(PixelOf(view, 0, 0), {200, 150});
  ExpectNear(PixelOf(view, 10, 20), {210, 130});
  ExpectNear(view.ToMap({210, 130}), {kEast + 10, kNorth + 20});
}

TEST(MapViewTest, ZoomKeepsTheMapPointUnderThePointer) {
  struct Case {
    MapPoint pixel;
    double notches;
  };
  const Case cases[] = {{{0, 0}, 1}, {{399, 299}, -2}, {{37, 250}, 3.5}, {{200, 150}, -1}};
  for (const Case& c : cases) {
    MapView view = ViewAtOneMetre();
    const MapPoint under = view.ToMap(c.pixel);
    view.Wheel(c.pixel.x, c.pixel.y, c.notches);
    ExpectNear(view.ToPixel(under), c.pixel);
    EXPECT_NEAR(view.Scale(), std::pow(MapView::kZoomStep, c.notches), 1e-12);
  }
}

TEST(MapViewTest, DragAndKeysMoveTheView) {
  MapView dragged = ViewAtOneMetre();
  const MapPoint grabbed = dragged.ToMap({100, 100});
  dragged.Pan(30, -45);
  ExpectNear(dragged.ToPixel(grabbed), {130, 55});

  const MapBounds data{kEast, kNorth, kEast + 100, kNorth + 100};
  MapView fitted = ViewAtOneMetre();
  fitted.Fit(data);
  struct Case {
    MapKey key;
    MapPoint centre_moved;  // in metres at 1 pixel a metre
    double scale;
  };
  const Case cases[] = {
      {MapKey::kLeft, {-40, 0}, 1},    {MapKey::kRight, {40, 0}, 1},
      {MapKey::kUp, {0, 30}, 1},       {MapKey::kDown, {0, -30}, 1},
      {MapKey::kZoomIn, {0, 0}, 1.25}, {MapKey::kZoomOut, {0, 0}, 0.8},
  };
  for (const Case& c : cases) {
    MapView view = ViewAtOneMetre();
    view.Press(c.key, data);
    ExpectNear(view.Centre(), {kEast + c.centre_moved.x, kNorth + c.centre_moved.y});
    EXPECT_NEAR(view.Scale(), c.scale, 1e-12);
  }
  MapView home = ViewAtOneMetre();
  home.Press(MapKey::kFit, data);
  ExpectNear(home.Centre(), fitted.Centre());
  EXPECT_EQ(home.Scale(), fitted.Scale());
}

// Around (kEast, kNorth), at one pixel a metre: a closed lot 0..100 holding
// a closed lot 40..60, an open lot along y = 150 from x = 0 to 100, and a
// point on the outer lot's edge at (100, 50) and one alone at (300, 300).
// A closed lot without a vertex comes first: it takes record 0 of the
// polygons.
MapLayers HitLayers() {
  return LayersBuilder()
      .Point("P1", kEast + 100, kNorth + 50, 1)
      .Point("P2", kEast + 300, kNorth + 300, 2)
      .Lot(LotShape::kClosedRing, "empty", {}, 3, 4)
      .Lot(LotShape::kClosedRing, "outer", SquareAt(kEast, kNorth, 100), 5, 10)
      .Lot(LotShape::kClosedRing, "inner", SquareAt(kEast + 40, kNorth + 40, 20), 11, 16)
      .Lot(LotShape::kPolyline, "road", {{kEast, kNorth + 150}, {kEast + 100, kNorth + 150}}, 17,
           20)
      .Finish();
}

TEST(MapHitTest, PointsWinOverEdgesOverInsides) {
  const MapLayers layers = HitLayers();
  const MapView view = ViewAtOneMetre();
  struct Case {
    const char* what;
    MapPoint at;  // metres from (kEast, kNorth)
    std::optional<MapHit> hit;
  };
  const Case cases[] = {
      {"a point on an edge", {100, 50}, MapHit{MapLayer::kPoints, 0}},
      {"a point within the tolerance", {302.5, 297.5}, MapHit{MapLayer::kPoints, 1}},
      {"near a point, beyond the tolerance", {306, 300}, std::nullopt},
      {"an open lot's edge", {50, 153}, MapHit{MapLayer::kLines, 0}},
      {"beyond an open lot's end", {106, 150}, std::nullopt},
      {"a closed lot's edge", {3, 30}, MapHit{MapLayer::kPolygons, 1}},
      {"its closing edge, from the last vertex to the first",
       {-2, 70},
       MapHit{MapLayer::kPolygons, 1}},
      {"inside the outer lot", {20, 20}, MapHit{MapLayer::kPolygons, 1}},
      {"inside the inner lot, held by the outer too", {50, 50}, MapHit{MapLayer::kPolygons, 2}},
      {"the inner lot's edge, inside the outer", {40, 50}, MapHit{MapLayer::kPolygons, 2}},
      {"just outside the inner lot's edge, inside the outer",
       {37, 50},
       MapHit{MapLayer::kPolygons, 2}},
      {"between the lines of an open lot and the outer", {50, 125}, std::nullopt},
      {"nothing", {-100, -100}, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(HitTest(layers, view, PixelOf(view, c.at.x, c.at.y)), c.hit);
  }
}

TEST(MapHitTest, TheToleranceIsInPixels) {
  const MapLayers layers = HitLayers();
  MapView view = ViewAtOneMetre();
  view.ZoomAbout(200, 150, 0.1);  // 10 m a pixel: 30 m off is 3 pixels
  EXPECT_EQ(HitTest(layers, view, PixelOf(view, 330, 300)), (MapHit{MapLayer::kPoints, 1}));
  view.ZoomAbout(200, 150, 100);  // 10 pixels a metre: 1 m off is 10 pixels
  EXPECT_EQ(HitTest(layers, view, PixelOf(view, 301, 300)), std::nullopt);
}

TEST(MapHitTest, FindsAPointAmongManyThroughTheGrid) {
  LayersBuilder builder;
  for (int i = 0; i < 200; ++i) {
    for (int j = 0; j < 200; ++j) builder.Point("", kEast + 10.0 * i, kNorth + 10.0 * j, 1);
  }
  const MapLayers layers = builder.Finish();
  const MapView view = ViewAtOneMetre();
  for (const auto& [i, j] : {std::pair{0, 0}, {199, 199}, {57, 123}, {199, 0}}) {
    EXPECT_EQ(HitTest(layers, view, PixelOf(view, 10.0 * i + 1, 10.0 * j - 1)),
              (MapHit{MapLayer::kPoints, static_cast<uint32_t>(i * 200 + j)}));
  }
}

TEST(MapPictureTest, DrawsEachKindInItsColourWithALegend) {
  const MapLayers layers = HitLayers();
  RecordingPainter painter;
  ListedNames unnamed;
  MapPicture().Paint(layers, {}, ViewAtOneMetre(), painter, unnamed);
  const auto polygons = painter.Of(Call::kPolygon);
  ASSERT_EQ(polygons.size(), 2u);
  EXPECT_EQ(polygons[0]->colour, MapColours::kPolygonFill);
  EXPECT_EQ(polygons[0]->outline, MapColours::kPolygonOutline);
  ASSERT_EQ(polygons[0]->points.size(), 5u);
  EXPECT_NEAR(polygons[0]->points[2].x, 300, 1e-3);  // (100, 100) m
  EXPECT_NEAR(polygons[0]->points[2].y, 50, 1e-3);
  const auto lines = painter.Of(Call::kPolyline);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0]->colour, MapColours::kLine);
  const auto dots = painter.Of(Call::kDots);
  ASSERT_EQ(dots.size(), 1u);
  EXPECT_EQ(dots[0]->colour, MapColours::kPoint);
  EXPECT_EQ(dots[0]->points.size(), 1u);  // P2 is out of view
  EXPECT_TRUE(painter.Of(Call::kImage).empty());
  std::vector<std::string> legend;
  for (const Call* call : painter.Of(Call::kText)) legend.push_back(call->text);
  for (const std::string_view caption :
       {map_texts::kPolygons, map_texts::kLines, map_texts::kPoints}) {
    EXPECT_NE(std::find(legend.begin(), legend.end(), caption), legend.end()) << caption;
  }
  EXPECT_EQ(std::find(legend.begin(), legend.end(), map_texts::kWarnings), legend.end());
}

TEST(MapPictureTest, SkipsLotsOutOfViewAndDrawsSubPixelLotsAsPixels) {
  const MapLayers layers =
      LayersBuilder()
          .Lot(LotShape::kClosedRing, "", SquareAt(kEast, kNorth, 10), 1, 6)
          .Lot(LotShape::kClosedRing, "", SquareAt(kEast + 900, kNorth, 10), 7, 12)
          .Lot(LotShape::kPolyline, "", {{kEast + 20, kNorth}, {kEast + 20.5, kNorth}}, 13, 16)
          .Finish();
  RecordingPainter painter;
  ListedNames unnamed;
  MapPicture().Paint(layers, {}, ViewAtOneMetre(), painter, unnamed);
  EXPECT_EQ(painter.Of(Call::kPolygon).size(), 1u);  // the one at 900 m is out of view
  EXPECT_TRUE(painter.Of(Call::kPolyline).empty());
  const auto images = painter.Of(Call::kImage);
  ASSERT_EQ(images.size(), 1u);
  EXPECT_EQ(images[0]->lit_pixels, 1);
}

TEST(MapPictureTest, PointsDenserThanThePixelsBecomeADensityImage) {
  // 400 x 300 pixels take 7,500 dots; 100 x 100 points in 50 x 50 m, a
  // point in every quarter of a pixel there.
  LayersBuilder dense;
  for (int i = 0; i < 100; ++i) {
    for (int j = 0; j < 100; ++j) dense.Point("P", kEast + 0.5 * i, kNorth + 0.5 * j, 1);
  }
  const MapLayers layers = dense.Finish();
  MapPicture picture;  // its buffers reused from one repaint to the next
  for (const bool zoomed_in : {false, true, false}) {
    SCOPED_TRACE(zoomed_in);
    MapView view = ViewAtOneMetre();
    if (zoomed_in) view.ZoomAbout(200, 150, 20);  // 20 pixels a metre: 200 points in view
    RecordingPainter painter;
    ListedNames unnamed;
    picture.Paint(layers, {}, view, painter, unnamed);
    const auto images = painter.Of(Call::kImage);
    const auto dots = painter.Of(Call::kDots);
    if (zoomed_in) {
      EXPECT_TRUE(images.empty());
      ASSERT_EQ(dots.size(), 1u);
      EXPECT_LE(dots[0]->points.size(), 2000u);
    } else {
      EXPECT_TRUE(dots.empty());
      ASSERT_EQ(images.size(), 1u);
      // Columns 200 to 249, rows 150 (north 0) up to 100 (north 49.5).
      EXPECT_EQ(images[0]->lit_pixels, 50 * 51);
      EXPECT_TRUE(painter.Labels().empty());
    }
  }
}

TEST(MapPictureTest, LabelsThatWouldOverlapAreDropped) {
  // "\x93\x8c" is 東 in code page 932.
  const MapLayers layers =
      LayersBuilder()
          .Point(" A1 ", kEast, kNorth, 1)
          .Point("A2", kEast + 1, kNorth + 1, 2)  // its label meets A1's
          .Point("\x93\x8c", kEast + 100, kNorth, 3)
          .Point("   ", kEast + 100, kNorth + 50, 4)
          .Lot(LotShape::kClosedRing, "LOT", SquareAt(kEast - 150, kNorth, 60), 5, 10)
          .Lot(LotShape::kClosedRing, "TOO-WIDE-A-NAME", SquareAt(kEast - 150, kNorth - 100, 20),
               11, 16)
          .Finish();
  RecordingPainter painter;
  ListedNames names({"A1", "A2", "\x93\x8c", "   "});
  MapPicture().Paint(layers, {}, ViewAtOneMetre(), painter, names);
  EXPECT_EQ(painter.Labels(), (std::vector<std::string>{"LOT", "A1", "東"}));
}

TEST(MapPictureTest, NoLabelsWhenTooManyWouldBeCandidates) {
  // 3,001 named points, each in a space of its own.
  LayersBuilder builder;
  const int count = static_cast<int>(MapPicture::kMaxLabelCandidates) + 1;
  for (int i = 0; i < count; ++i)
    builder.Point("N", kEast + 6.0 * (i % 60), kNorth + 5.0 * (i / 60), 1);
  const MapLayers layers = builder.Finish();
  MapView view(400, 300);
  view.Fit(layers.Bounds());
  view.ZoomAbout(0, 0, 1);
  RecordingPainter painter;
  ListedNames names(std::vector<std::string>(count, "N"));
  MapPicture().Paint(layers, {}, view, painter, names);
  ASSERT_EQ(painter.Of(Call::kDots).size(), 1u);
  EXPECT_TRUE(painter.Labels().empty());
}

// Lines 1-2 points, 3-8 a closed lot (D00 on 3, vertices 4-7, D99 on 8),
// 9-12 an open lot, 13 a point.
MapLayers WarningLayers() {
  return LayersBuilder()
      .Point("P1", kEast + 150, kNorth, 1)
      .Point("P2", kEast + 160, kNorth, 2)
      .Lot(LotShape::kClosedRing, "L1", SquareAt(kEast, kNorth, 50), 3, 8)
      .Lot(LotShape::kPolyline, "L2", {{kEast, kNorth - 80}, {kEast + 60, kNorth - 80}}, 9, 12)
      .Point("P3", kEast + 900, kNorth + 900, 13)
      .Finish();
}

TEST(MapWarningsTest, MarksTheLotsAndPointsOfTheWarningsLines) {
  const MapLayers layers = WarningLayers();
  struct Case {
    std::vector<int64_t> lines;
    std::vector<uint32_t> lots, points;
  };
  const Case cases[] = {
      {{5}, {0}, {}},             // a vertex line of the closed lot
      {{3, 8, 12}, {0, 1}, {}},   // the D00 and D99 lines
      {{2}, {}, {1}},             // a point's own line
      {{13, 1, 13}, {}, {0, 2}},  // in any order, once
      {{0, 14, 100}, {}, {}},     // before, after all
  };
  for (const Case& c : cases) {
    const MapMarks marks = MarkWarnings(layers, c.lines);
    EXPECT_EQ(marks.lots, c.lots);
    EXPECT_EQ(marks.points, c.points);
  }
}

TEST(MapWarningsTest, MarkedFeaturesAreOutlinedOnTop) {
  const MapLayers layers = WarningLayers();
  const std::vector<int64_t> warnings{6, 2};
  RecordingPainter painter;
  ListedNames names({"P1", "P2", "P3"});
  MapPicture().Paint(layers, MarkWarnings(layers, warnings), ViewAtOneMetre(), painter, names);
  size_t last_plain_shape = 0, warning_outline = 0, warning_dots = 0;
  for (size_t i = 0; i < painter.calls.size(); ++i) {
    const Call& call = painter.calls[i];
    if (call.kind == Call::kPolygon && call.outline == MapColours::kWarning) {
      warning_outline = i;
      EXPECT_EQ(call.colour, MapColours::kNone);
      EXPECT_EQ(call.points.size(), 5u);
    } else if (call.kind == Call::kDots && call.colour == MapColours::kWarning) {
      warning_dots = i;
      ASSERT_EQ(call.points.size(), 1u);
      ExpectNear({call.points[0].x, call.points[0].y}, {360, 150}, 1e-3);
    } else if (call.kind == Call::kPolygon || call.kind == Call::kPolyline ||
               call.kind == Call::kDots) {
      last_plain_shape = i;
      EXPECT_NE(call.colour, MapColours::kWarning);
    }
  }
  EXPECT_GT(warning_outline, last_plain_shape);
  EXPECT_GT(warning_dots, last_plain_shape);
  // L1, L2 and P1; P2's name would cover P1's, P3 is out of view.
  EXPECT_EQ(painter.Labels(), (std::vector<std::string>{"L1", "L2", "P1"}));
  bool legend_tells = false;
  for (const Call* call : painter.Of(Call::kText))
    legend_tells |= call->text == map_texts::kWarnings;
  EXPECT_TRUE(legend_tells);
}

TEST(MapWarningsTest, TheViewCentresOnTheWarningsFeature) {
  const MapLayers layers = WarningLayers();
  const MapView view = ViewAtOneMetre();
  const auto on_point = ViewOnWarning(layers, view, 13);
  ASSERT_TRUE(on_point);
  ExpectNear(on_point->Centre(), {kEast + 900, kNorth + 900}, 1e-3);
  EXPECT_EQ(on_point->Scale(), 1);
  const auto on_lot = ViewOnWarning(layers, view, 7);
  ASSERT_TRUE(on_lot);
  ExpectNear(on_lot->Centre(), {kEast + 25, kNorth + 25}, 1e-3);
  EXPECT_EQ(on_lot->Scale(), 1);  // not zoomed in on a lot that fits
  MapView far_in = view;
  far_in.ZoomAbout(0, 0, 100);
  EXPECT_LT(ViewOnWarning(layers, far_in, 10)->Scale(), 100);  // out, to fit the open lot
  EXPECT_FALSE(ViewOnWarning(layers, view, 14));
}

TEST(MapLayersTest, FinishHandsOverAndStartsAfresh) {
  MapLayersSink sink;
  PointFeature point{};
  point.x = 10;
  point.y = 20;
  sink.AddPoint(point);
  const MapLayers first = sink.Finish();
  ASSERT_EQ(first.PointCount(), 1u);
  const MapBounds bounds = first.Bounds();
  EXPECT_EQ(bounds.min_x, 20);  // the file's Y is east
  EXPECT_EQ(bounds.min_y, 10);
  EXPECT_EQ(sink.Finish().PointCount(), 0u);
}

// A run's features, as its second sink sees them: the file's X is north,
// lots of each kind count their records apart, a vertex left out is warned
// on its own line, which lies within its lot's lines.
TEST(MapLayersTest, CollectsARunsFeatures) {
  fuzz::MemoryFiles files;
  files.Reset({{"/data/site.sim",
                "A00,\r\n"                                           // 1
                "A01,1,P1,0.0,0.0,0.0,\r\n"                          // 2
                "A01,2,P2,0.0,100.0,0.0,\r\n"                        // 3: 100 m east
                "A01,3,P3,100.0,100.0,0.0,\r\n"                      // 4
                "A01,4,P4,100.0,0.0,0.0,\r\n"                        // 5: 100 m north
                "A99,\r\n"                                           // 6
                "D00,1,L1,1,\r\nB01,1,P1,\r\n"                       // 7-8
                "B01,9,P9,\r\n"                                      // 9: no such point
                "B01,2,P2,\r\nB01,3,P3,\r\nD99,\r\n"                 // 10-12
                "D00,2,L2,2,\r\nB01,1,P1,\r\nB01,4,P4,\r\nD99,\r\n"  // 13-16
                "D00,3,L3,1,\r\nB01,2,P2,\r\nB01,3,P3,\r\nB01,4,P4,\r\nD99,\r\n"}});  // 17-21
  MapLayersSink sink;
  testing::RecordingWarnings warnings;
  ReadIntoSink("/data/site.sim", sink, warnings, {.env = files});
  ASSERT_EQ(warnings.counted, 1);
  EXPECT_NE(warnings.lines[0].find(" 9 行目"), std::string::npos) << warnings.lines[0];
  const MapLayers layers = sink.Finish();
  const MapBounds bounds = layers.Bounds();
  EXPECT_EQ(bounds.min_x, 0);
  EXPECT_EQ(bounds.max_x, 100);
  EXPECT_EQ(bounds.max_y, 100);

  const std::vector<int64_t> warning_lines{9};
  EXPECT_EQ(MarkWarnings(layers, warning_lines).lots, (std::vector<uint32_t>{0}));
  MapView view(400, 300);
  view.Fit(bounds);
  struct Case {
    MapPoint at;
    MapHit hit;
  };
  const Case cases[] = {
      {{100, 100}, {MapLayer::kPoints, 2}},
      {{0, 50}, {MapLayer::kLines, 0}},      // L2, from P1 north to P4
      {{80, 10}, {MapLayer::kPolygons, 0}},  // in L1, P1-P2-P3
      {{60, 70}, {MapLayer::kPolygons, 1}},  // in L3, P2-P3-P4
  };
  for (const Case& c : cases) {
    EXPECT_EQ(HitTest(layers, view, view.ToPixel(c.at)), c.hit) << c.at.x << " " << c.at.y;
  }
}

TEST(PointerTextTest, SurveyOrderAndDegrees) {
  EXPECT_EQ(PointerText({-1234.5, 35000.0625}, std::nullopt), "X 35000.062  Y -1234.500");
  EXPECT_EQ(PointerText({1, 2}, Geographic{35.6812344, 139.7671234}),
            "X 2.000  Y 1.000  緯度 35.681234°  経度 139.767123°");
}

// Zoomed in far, a lot's pixels reach millions of pixels off the widget:
// the painter gets them cut to the guard, the part within it unchanged.
TEST(PixelClipTest, ShapesAreCutToTheGuardAndKeptWithinIt) {
  const GuardRect guard{-10, -10, 110, 110};
  std::vector<PixelPoint> out;
  const auto points = [](std::initializer_list<std::pair<float, float>> at) {
    std::vector<std::pair<float, float>> list(at);
    return list;
  };
  const auto as_pairs = [](const std::vector<PixelPoint>& pixels) {
    std::vector<std::pair<float, float>> pairs;
    for (const PixelPoint& p : pixels) pairs.emplace_back(p.x, p.y);
    return pairs;
  };
  // A ring about the whole guard becomes the guard (from another corner);
  // one within it stays.
  ClipRing(std::vector<DoublePixel>{{-5e6, -5e6}, {5e6, -5e6}, {5e6, 5e6}, {-5e6, 5e6}}, guard,
           out);
  EXPECT_EQ(as_pairs(out), points({{110, -10}, {110, 110}, {-10, 110}, {-10, -10}}));
  ClipRing(std::vector<DoublePixel>{{0, 0}, {50, 0}, {50, 50}}, guard, out);
  EXPECT_EQ(as_pairs(out), points({{0, 0}, {50, 0}, {50, 50}}));
  ClipRing(std::vector<DoublePixel>{{200, 200}, {300, 200}, {300, 300}}, guard, out);
  EXPECT_TRUE(out.empty());

  // A line in and out of the guard twice gives two pieces, their inner
  // vertices as they were.
  std::vector<std::vector<std::pair<float, float>>> pieces;
  std::vector<PixelPoint> buffer;
  ClipLine(
      std::vector<DoublePixel>{{-1e7, 50}, {50, 50}, {50, 1e7}, {60, 1e7}, {60, 60}, {1e7, 60}},
      guard, buffer, [&](std::span<const PixelPoint> piece) {
        pieces.push_back(as_pairs({piece.begin(), piece.end()}));
      });
  EXPECT_EQ(pieces, (std::vector{points({{-10, 50}, {50, 50}, {50, 110}}),
                                 points({{60, 110}, {60, 60}, {110, 60}})}));
}

}  // namespace
}  // namespace vastrel
