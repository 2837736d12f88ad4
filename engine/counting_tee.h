// The run's sink: it hands every feature to each sink of a list in turn and
// counts the features of each layer on the way, for the run's count lines.
// The sinks must outlive the tee.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "engine/layer_sink.h"
#include "engine/progress.h"

namespace vastrel {

class CountingTee final : public LayerSink {
 public:
  explicit CountingTee(std::vector<LayerSink*> sinks) : sinks_(std::move(sinks)) {}

  void AddPoint(const PointFeature& point) override {
    ++points_;
    for (LayerSink* sink : sinks_) sink->AddPoint(point);
  }
  void AddLot(const LotFeature& lot) override {
    ++(lot.shape == LotShape::kClosedRing ? polygons_ : polylines_);
    for (LayerSink* sink : sinks_) sink->AddLot(lot);
  }
  void EndPoints() override {
    for (LayerSink* sink : sinks_) sink->EndPoints();
  }

  // Appends the three counts and "終了" to the log.
  void ReportCounts(ProgressLog& log) const {
    log.Append("画地面数:" + std::to_string(polygons_));
    log.Append("画地線数:" + std::to_string(polylines_));
    log.Append("座標データ数:" + std::to_string(points_));
    log.Append("終了");
  }

 private:
  std::vector<LayerSink*> sinks_;
  int64_t polygons_ = 0, polylines_ = 0, points_ = 0;
};

}  // namespace vastrel
