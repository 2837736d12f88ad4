// The run's sink: it hands every feature to the output's writer and then to
// each of the more sinks in turn, and counts the features of each layer on
// the way, for the run's count lines. The sinks must outlive the tee.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "engine/layer_sink.h"
#include "engine/messages.h"
#include "engine/progress.h"

namespace vastrel {

// A run's features, by layer.
struct FeatureCounts {
  int64_t polygons = 0, polylines = 0, points = 0;

  // Appends the three counts and "終了" to the log.
  void ReportTo(ProgressLog& log) const {
    log.Append(MessageText(Message::kPolygonCount, {polygons}));
    log.Append(MessageText(Message::kPolylineCount, {polylines}));
    log.Append(MessageText(Message::kPointCount, {points}));
    log.Append(MessageText(Message::kFinished));
  }
};

class CountingTee final : public LayerSink {
 public:
  CountingTee(LayerSink& writer, std::vector<LayerSink*> more_sinks)
      : writer_(writer), more_sinks_(std::move(more_sinks)) {}

  // Inline: they run for every feature, and most runs have no more sinks.
  void AddPoint(const PointFeature& point) override {
    ++counts_.points;
    writer_.AddPoint(point);
    for (LayerSink* sink : more_sinks_) sink->AddPoint(point);
  }
  void AddLot(const LotFeature& lot) override {
    ++(lot.shape == LotShape::kClosedRing ? counts_.polygons : counts_.polylines);
    writer_.AddLot(lot);
    for (LayerSink* sink : more_sinks_) sink->AddLot(lot);
  }
  void EndPoints() override {
    writer_.EndPoints();
    for (LayerSink* sink : more_sinks_) sink->EndPoints();
  }

  // The features counted so far, which outlive the tee.
  FeatureCounts Counts() const { return counts_; }

 private:
  LayerSink& writer_;
  const std::vector<LayerSink*> more_sinks_;
  FeatureCounts counts_;
};

}  // namespace vastrel
