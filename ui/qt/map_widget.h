// The map of a run's layers in the Qt window: a thin view over the window
// core's map (ui/core/map/). It paints the core's picture through a
// QtMapPainter and forwards the user's moves to the view: the wheel zooms
// about the pointer, a drag pans, a double-click or its 全体表示 button
// fits, and with the focus (a click gives it; it is no tab stop) +, -, the
// arrows and Home do the same; a resize keeps the centre and the scale.
// The pointer's moves are told to the hover handler with the map point
// under it and the feature there. The widget owns the layers it shows.
#pragma once

#include <QPoint>
#include <QWidget>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>

#include "ui/core/map/map_hit.h"
#include "ui/core/map/map_layers.h"
#include "ui/core/map/map_picture.h"
#include "ui/core/map/map_view.h"
#include "ui/core/map/map_warnings.h"

class QLabel;
class QPushButton;

namespace vastrel {

class MapWidget final : public QWidget {
 public:
  using HoverHandler = std::function<void(MapPoint map, std::optional<MapHit> feature)>;

  // The points' names for the labels come from `point_names`, which must
  // outlive the widget.
  MapWidget(PointNames& point_names, QWidget* parent = nullptr);

  // Shows `layers` in place of those shown, the lots and points of
  // `warning_lines` marked, fitted, with `corner_text` in the bottom left
  // corner (none when empty).
  void ShowLayers(MapLayers layers, std::span<const int64_t> warning_lines,
                  const QString& corner_text);
  void Fit();
  // Centres the view on the feature of a warning's line; false, and the view
  // as it was, when no feature holds the line.
  bool CentreOnLine(int64_t line);
  void SetHoverHandler(HoverHandler handler) { hover_ = std::move(handler); }

  const MapLayers& Layers() const { return layers_; }
  const MapView& View() const { return view_; }
  QPushButton* FitButton() const { return fit_button_; }
  QLabel* CornerLabel() const { return corner_; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void Hover(QPointF pixel);
  void PlaceCorner();

  MapLayers layers_;
  MapMarks marks_;
  MapView view_{1, 1};
  MapPicture picture_;
  PointNames& point_names_;
  QPushButton* fit_button_;
  QLabel* corner_;
  std::optional<QPointF> drag_from_;
  HoverHandler hover_;
};

}  // namespace vastrel
