/*
 * Turns Qt input events into changes of one shared view and paints the layers through it. The
 * handlers that move the view call update(), which only queues a repaint, so several moves may end
 * in one paintEvent. Layers and marks are replaced together in ShowLayers, and painting, hit
 * testing and fitting all read the same layers.
 */
#include "ui/qt/map_widget.h"

#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QWheelEvent>

#include "ui/core/map/map_texts.h"
#include "ui/qt/qt_map_painter.h"

namespace vastrel {
namespace {

constexpr int kButtonMargin = 6;

// An empty result lets keyPressEvent pass the key on to QWidget.
std::optional<MapKey> KeyOf(int key) {
  switch (key) {
    case Qt::Key_Plus:
    case Qt::Key_Equal:  // + without Shift on most keyboards
      return MapKey::kZoomIn;
    case Qt::Key_Minus:
      return MapKey::kZoomOut;
    case Qt::Key_Left:
      return MapKey::kLeft;
    case Qt::Key_Right:
      return MapKey::kRight;
    case Qt::Key_Up:
      return MapKey::kUp;
    case Qt::Key_Down:
      return MapKey::kDown;
    case Qt::Key_Home:
      return MapKey::kFit;
    default:
      return std::nullopt;
  }
}

}  // namespace

MapWidget::MapWidget(PointNames& point_names, QWidget* parent)
    : QWidget(parent),
      point_names_(point_names),
      fit_button_(new QPushButton(
          QString::fromUtf8(map_texts::kFit.data(), static_cast<qsizetype>(map_texts::kFit.size())),
          this)),
      corner_(new QLabel(this)) {
  setFocusPolicy(Qt::ClickFocus);
  // Without tracking, Qt sends moves only while a button is down, and hovering would report
  // nothing.
  setMouseTracking(true);
  setAttribute(Qt::WA_OpaquePaintEvent);  // the picture covers every pixel
  // Clicking the button leaves the keyboard focus where it was, so the map's keys go on working.
  fit_button_->setFocusPolicy(Qt::NoFocus);
  fit_button_->setAutoDefault(false);
  fit_button_->adjustSize();
  connect(fit_button_, &QPushButton::clicked, this, [this] { Fit(); });
  corner_->setAutoFillBackground(true);
  corner_->setContentsMargins(3, 1, 3, 1);
  corner_->hide();
}

void MapWidget::ShowLayers(MapLayers layers, std::span<const int64_t> warning_lines,
                           const QString& corner_text) {
  corner_->setText(corner_text);
  corner_->adjustSize();
  corner_->setVisible(!corner_text.isEmpty());
  // Must follow adjustSize(), as the label's place depends on its new height.
  PlaceCorner();
  layers_ = std::move(layers);
  // Reads the member, since the parameter has just been moved from.
  marks_ = MarkWarnings(layers_, warning_lines);
  Fit();
}

void MapWidget::Fit() {
  view_.Fit(layers_.Bounds());
  update();
}

bool MapWidget::CentreOnLine(int64_t line) {
  const std::optional<MapView> shown = ViewOnWarning(layers_, view_, line);
  if (!shown) return false;
  view_ = *shown;
  update();
  return true;
}

void MapWidget::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setFont(font());
  QtMapPainter map_painter(painter);
  picture_.Paint(layers_, marks_, view_, map_painter, point_names_);
}

void MapWidget::resizeEvent(QResizeEvent*) {
  view_.Resize(width(), height());
  // Keeps the button at the top right: in a widget 800 wide, a button 80 wide goes to x = 800 - 80
  // - 6 = 714.
  fit_button_->move(width() - fit_button_->width() - kButtonMargin, kButtonMargin);
  PlaceCorner();
}

void MapWidget::PlaceCorner() {
  corner_->move(kButtonMargin, height() - corner_->height() - kButtonMargin);
}

void MapWidget::wheelEvent(QWheelEvent* event) {
  const QPointF at = event->position();
  // Qt reports 120 for one notch of a common wheel, so that gives 1.0 and a finer step of 60 gives
  // 0.5.
  view_.Wheel(at.x(), at.y(), event->angleDelta().y() / 120.0);
  update();
  event->accept();
}

void MapWidget::mousePressEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) drag_from_ = event->position();
  QWidget::mousePressEvent(event);
}

void MapWidget::mouseMoveEvent(QMouseEvent* event) {
  const QPointF at = event->position();
  if (drag_from_ && (event->buttons() & Qt::LeftButton)) {
    view_.Pan(at.x() - drag_from_->x(), at.y() - drag_from_->y());
    // Each move pans only by the distance since the last one; keeping the first position would add
    // the earlier distance again.
    drag_from_ = at;
    update();
  }
  Hover(at);
}

void MapWidget::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) drag_from_.reset();
  Hover(event->position());
}

// QWidget's own handler would call mousePressEvent, so leaving it out means that holding the
// second press starts no drag.
void MapWidget::mouseDoubleClickEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) Fit();
}

void MapWidget::keyPressEvent(QKeyEvent* event) {
  const std::optional<MapKey> key = KeyOf(event->key());
  if (!key) {
    QWidget::keyPressEvent(event);
    return;
  }
  view_.Press(*key, layers_.Bounds());
  update();
}

void MapWidget::Hover(QPointF pixel) {
  // Calling an empty std::function would throw.
  if (!hover_) return;
  const MapPoint at{pixel.x(), pixel.y()};
  hover_(view_.ToMap(at), HitTest(layers_, view_, at));
}

}  // namespace vastrel
