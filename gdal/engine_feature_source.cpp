// The driver's one way into the engine. Opening reads the file with the
// engine's two passes through GDAL's virtual file system, which judge it
// as vastrel-convert does, and notes from the features they hand over where
// each feature's lines stand; the point table is the one they filled. A
// feature asked for is read again from its lines with the engine's own
// readers and lot assembly.
#include <algorithm>
#include <cerrno>
#include <cmath>
#include <iterator>
#include <limits>
#include <vector>

#include "engine/conversion_run.h"
#include "engine/failures.h"
#include "engine/geometry/polygon_ring.h"
#include "engine/layer_sink.h"
#include "engine/lot_assembly.h"
#include "engine/messages.h"
#include "engine/point_table.h"
#include "engine/run_warnings.h"
#include "engine/sima/fields.h"
#include "engine/sima/line_place.h"
#include "engine/sima/point_record.h"
#include "engine/sima/record_kind.h"
#include "engine/sima/sima_reader.h"
#include "engine/text/shift_jis.h"
#include "engine/text/text_encoding.h"
#include "gdal/feature_source.h"
#include "gdal/vsi_files.h"

namespace vastrel::ogr_sima {
namespace {

constexpr int kLayerCount = 3;

// The bounds of a lot or of a block of points, kept for each in a large
// file: single precision, rounded outwards, so that they hold what they
// bound in half the room.
class Bounds {
 public:
  void Merge(double x, double y) {
    min_x_ = std::min(min_x_, Down(x));
    min_y_ = std::min(min_y_, Down(y));
    max_x_ = std::max(max_x_, Up(x));
    max_y_ = std::max(max_y_, Up(y));
  }
  bool Meets(const MapExtent& area) const {
    return min_x_ <= area.max_x && area.min_x <= max_x_ && min_y_ <= area.max_y &&
           area.min_y <= max_y_;
  }

 private:
  static constexpr float kInfinity = std::numeric_limits<float>::infinity();
  static constexpr float kLargest = std::numeric_limits<float>::max();
  // The largest float at or below `value`, and the smallest at or above.
  static float Down(double value) {
    if (value >= kLargest) return kLargest;
    if (value < -kLargest) return -kInfinity;
    const auto rounded = static_cast<float>(value);
    return rounded > value ? std::nextafter(rounded, -kInfinity) : rounded;
  }
  static float Up(double value) {
    if (value > kLargest) return kInfinity;
    if (value <= -kLargest) return -kLargest;
    const auto rounded = static_cast<float>(value);
    return rounded < value ? std::nextafter(rounded, kInfinity) : rounded;
  }

  float min_x_ = kInfinity, min_y_ = kInfinity;
  float max_x_ = -kInfinity, max_y_ = -kInfinity;
};

// Where a lot's lines stand: its "D00" (or, for a lot before the first
// "D00", the file's first line) and the "D99" that ends it. The lines
// between hold its vertices.
struct LotLines {
  int64_t first, last;
};

// Where the line of every kPointStride-th point starts: a point is found by
// reading on from the one at or before it.
constexpr size_t kPointStride = 16;

// What the engine's read tells of the file besides its warnings and the
// point table: how many features each layer has, their extents, where their
// lines stand and their bounds, in file order.
class Summary final : public LayerSink, public WarningLog {
 public:
  void AddPoint(const PointFeature& point) override {
    if (point_count++ % kPointStride == 0) {
      point_checkpoints.push_back(point.line_start);
      point_block_bounds.emplace_back();
    }
    point_block_bounds.back().Merge(point.y, point.x);
    extents[static_cast<int>(Layer::kPoints)].Merge(point.y, point.x);
  }
  void AddLot(const LotFeature& lot) override {
    const bool closed = lot.shape == LotShape::kClosedRing;
    const Layer layer = closed ? Layer::kPolygons : Layer::kPolylines;
    lot_lines[closed ? 0 : 1].push_back({lot.first_line_start, lot.end_line_start});
    Bounds& bounds = lot_bounds[closed ? 0 : 1].emplace_back();
    for (int i = 0; i < lot.vertex_count; ++i) {
      extents[static_cast<int>(layer)].Merge(lot.x[i], lot.y[i]);
      bounds.Merge(lot.x[i], lot.y[i]);
    }
  }
  void EndPoints() override {}
  void Report(const std::vector<ReportedWarning>& reported, int64_t count) override {
    for (const ReportedWarning& warning : reported) warnings.push_back(warning.text);
    warning_count = count;
  }

  MapExtent extents[kLayerCount];
  std::vector<int64_t> point_checkpoints;
  std::vector<Bounds> point_block_bounds;  // of the points from each checkpoint on
  size_t point_count = 0;
  std::vector<LotLines> lot_lines[2];  // of the polygons, of the polylines
  std::vector<Bounds> lot_bounds[2];   // the same lots' bounds; none for no vertex
  std::vector<std::string> warnings;
  int64_t warning_count = 0;
};

// Keeps the lot that lot assembly hands over, for the caller to read, with
// a polygon's ring turned clockwise as the converter's layers hold it.
class LotCopy final : public LayerSink {
 public:
  void AddPoint(const PointFeature&) override {}
  void EndPoints() override {}
  void AddLot(const LotFeature& lot) override {
    number_ = lot.number;
    name_.assign(lot.name);
    type_ = lot.type;
    x_.assign(lot.x, lot.x + lot.vertex_count);
    y_.assign(lot.y, lot.y + lot.vertex_count);
    if (lot.shape == LotShape::kClosedRing) {
      OrientClockwise(x_.data(), y_.data(), lot.vertex_count);
    }
    vertices_.clear();
    for (int i = 0; i < lot.vertex_count; ++i) vertices_.push_back({x_[i], y_[i]});
  }
  LotValues Values() const { return {number_, name_, type_, vertices_}; }

 private:
  int32_t number_ = 0;
  std::string name_;
  int32_t type_ = 0;
  std::vector<double> x_, y_;  // the vertices as the ring is turned
  std::vector<MapVertex> vertices_;
};

}  // namespace

struct FeatureSource::State {
  State(const std::string& file_name, std::string_view encoding_name)
      : name(file_name),
        chosen_encoding(encoding_name.empty() ? std::nullopt : TextEncodingNamed(encoding_name)),
        reader(env),
        assembly(table, lot_copy, ignored_warnings, 0) {}

  // The record code of the line at `offset`; `rest` gets the rest.
  std::string_view LineAt(int64_t offset, std::string_view& rest);
  // The line of point `index` behind its record code: read on from the
  // point before it, or from the checkpoint at or before it.
  std::string_view PointLine(size_t index);
  // A line that names a point or a lot in the file's encoding, in code
  // page 932 as the engine's second pass recodes it.
  std::string_view InCodePage932(std::string_view rest) {
    return recoder ? recoder->Recode(rest, replaced) : rest;
  }
  SourceFailure ChangedFailure() const {
    return SourceFailure(MessageText(Message::kChangedSinceOpened, {name}));
  }
  // Runs `read` over lines that converted when the file was opened: a
  // failure means the file has changed, unless it is a failure to read.
  template <typename Read>
  auto Reread(Read read) {
    try {
      return read();
    } catch (const EInOutError& failure) {
      throw env.Changed() ? ChangedFailure() : SourceFailure(failure.what());
    } catch (const Failure&) {
      throw ChangedFailure();
    }
  }

  const std::string name;
  const std::optional<TextEncoding> chosen_encoding;
  VsiEnv env;
  // What the engine's read found, and its point table for the lots'
  // vertices.
  Summary summary;
  size_t next_point = SIZE_MAX;  // the point the reader reaches by reading on
  PointTable table;
  SimaLineReader reader;
  std::optional<LineRecoder> recoder;  // when the file is not in Shift_JIS
  std::string replaced;
  LotCopy lot_copy;
  RunWarnings ignored_warnings;  // the read at opening told them
  LotAssembly assembly;
};

std::string_view FeatureSource::State::LineAt(int64_t offset, std::string_view& rest) {
  next_point = SIZE_MAX;
  reader.Seek(offset);
  if (reader.AtEnd()) throw ChangedFailure();
  rest = reader.ReadLine();
  return SplitField(rest);
}

std::string_view FeatureSource::State::PointLine(size_t index) {
  size_t point = next_point;
  next_point = SIZE_MAX;  // until the point is found
  if (point != index) {
    reader.Seek(summary.point_checkpoints[index / kPointStride]);
    point = index - index % kPointStride;
  }
  for (;;) {
    if (reader.AtEnd()) throw ChangedFailure();
    std::string_view rest = reader.ReadLine();
    if (RecordKindOf(SplitField(rest)) != RecordKind::kPoint) continue;
    if (point++ == index) {
      next_point = point;
      return rest;
    }
  }
}

FeatureSource::FeatureSource(const std::string& name, std::string_view encoding)
    : state_(std::make_unique<State>(name, encoding)) {
  State& state = *state_;
  try {
    InputRead read = ReadIntoSink(name, state.summary, state.summary,
                                  {.env = state.env, .encoding = state.chosen_encoding});
    state.table = std::move(read.points);
    if (read.encoding != TextEncoding::kShiftJis) state.recoder.emplace(read.encoding);
  } catch (const Failure& failure) {
    throw state.env.Changed() ? state.ChangedFailure() : SourceFailure(failure.what());
  }
  state.Reread([&] {
    if (!state.reader.Open(name)) throw FileError(name, Message::kCannotOpen, errno);
  });
}

FeatureSource::~FeatureSource() = default;

const std::vector<std::string>& FeatureSource::Warnings() const { return state_->summary.warnings; }

int64_t FeatureSource::WarningCount() const { return state_->summary.warning_count; }

size_t FeatureSource::Count(Layer layer) const {
  if (layer == Layer::kPoints) return state_->summary.point_count;
  return state_->summary.lot_lines[layer == Layer::kPolygons ? 0 : 1].size();
}

const MapExtent& FeatureSource::Extent(Layer layer) const {
  return state_->summary.extents[static_cast<int>(layer)];
}

PointValues FeatureSource::ReadPoint(size_t index) {
  State& state = *state_;
  return state.Reread([&]() -> PointValues {
    const PointRecord point = ReadPointRecord(state.InCodePage932(state.PointLine(index)));
    return {point.Number, point.Name, point.X, point.Y, point.Height};
  });
}

LotValues FeatureSource::ReadLot(Layer layer, size_t index) {
  State& state = *state_;
  const LotLines lines = state.summary.lot_lines[layer == Layer::kPolygons ? 0 : 1][index];
  return state.Reread([&] {
    // The lines go to lot assembly as in the engine's second pass; line
    // numbers serve only its warnings, which were told at opening.
    state.assembly.Restart();
    state.ignored_warnings.Clear();
    std::string_view rest;
    RecordKind kind = RecordKindOf(state.LineAt(lines.first, rest));
    for (;;) {
      const LinePlace place = {0, state.reader.LineStart()};
      if (place.start == lines.last && kind == RecordKind::kLotEnd) break;
      if (place.start >= lines.last) throw state.ChangedFailure();
      if (kind == RecordKind::kLotStart) {
        if (place.start != lines.first) throw state.ChangedFailure();
        state.assembly.StartLot(state.InCodePage932(rest), place);
      } else if (kind == RecordKind::kLotVertex) {
        state.assembly.AddLotVertex(rest, 0);
      } else if (kind == RecordKind::kLotEnd) {
        // An earlier end of the same lot: a closed ring is closed there, and
        // the vertices after it follow the closing one, as in the converter.
        state.assembly.EndLot(place);
      }
      if (state.reader.AtEnd()) throw state.ChangedFailure();
      rest = state.reader.ReadLine();
      kind = RecordKindOf(SplitField(rest));
    }
    state.assembly.EndLot({0, lines.last});
    return state.lot_copy.Values();
  });
}

size_t FeatureSource::NextInArea(Layer layer, size_t index, const MapExtent& area) const {
  const State& state = *state_;
  const size_t count = Count(layer);
  if (layer == Layer::kPoints) {
    for (; index < count; index = (index / kPointStride + 1) * kPointStride) {
      if (state.summary.point_block_bounds[index / kPointStride].Meets(area)) return index;
    }
    return count;
  }
  const std::vector<Bounds>& lots = state.summary.lot_bounds[layer == Layer::kPolygons ? 0 : 1];
  while (index < count && !lots[index].Meets(area)) ++index;
  return index;
}

void FeatureSource::CheckUnchanged() {
  if (!state_->env.Unchanged(state_->name)) throw state_->ChangedFailure();
}

bool IsEncodingName(std::string_view name) { return TextEncodingNamed(name).has_value(); }

std::string DecodeName(std::string_view bytes) { return DecodeShiftJis(bytes); }

}  // namespace vastrel::ogr_sima
