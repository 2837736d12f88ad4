/*
 * Builds the window's widgets from the layout table and then relays in two directions. Signals,
 * drops and clicks in the log go into form_, and form_ answers through the FormView overrides,
 * which change the widgets. The showing_ flag keeps the two from feeding each other: while an
 * override changes a box or a list, the signal handlers stay silent. Construction has a fixed
 * order: the controls are made, then filtered and connected, and form_.Create() comes last, when
 * everything the overrides touch exists.
 */
#include "ui/qt/rSima.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QDropEvent>
#include <QGuiApplication>
#include <QLabel>
#include <QMimeData>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QResizeEvent>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTextBlock>
#include <QVBoxLayout>

#include "engine/crs/coordinate_system.h"
#include "ui/core/form_layout.h"
#include "ui/qt/x11_window_name.h"

namespace vastrel {
namespace {

QString Utf8(std::string_view text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

QRect RectOf(const FormRect& place) {
  return QRect(place.left, place.top, place.width, place.height);
}

QPushButton* MakeButton(const char* caption, QWidget* canvas) {
  auto* button = new QPushButton(Utf8(caption), canvas);
  button->setAutoDefault(false);
  button->setDefault(false);
  return button;
}

QLabel* MakeLabel(const ControlLayout& layout, QWidget* canvas) {
  auto* label = new QLabel(Utf8(layout.caption), canvas);
  if (layout.right_aligned) label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  return label;
}

QComboBox* MakeList(QWidget* canvas, const std::vector<std::string>& items) {
  auto* list = new QComboBox(canvas);
  for (const std::string& item : items) list->addItem(Utf8(item));
  return list;
}

// The bytes of the files a drag carries, when it carries local files
// only; none otherwise.
std::vector<std::string> DraggedFiles(const QMimeData* data) {
  if (data == nullptr || !data->hasUrls()) return {};
  std::vector<std::string> files;
  for (const QUrl& url : data->urls()) {
    std::optional<std::string> file = LocalFileOf(url);
    if (!file) return {};
    files.push_back(std::move(*file));
  }
  return files;
}

// The screen's area without its panels, where the window opens.
FormRect AvailableArea() {
  const QScreen* screen = QGuiApplication::primaryScreen();
  if (screen == nullptr) return kWindowFrame;
  const QRect area = screen->availableGeometry();
  return {area.left(), area.top(), area.width(), area.height()};
}

void ScrollToEnd(QPlainTextEdit* memo) {
  QScrollBar* scroll = memo->verticalScrollBar();
  scroll->setValue(scroll->maximum());
}

}  // namespace

// form_ keeps company with pump_, which is declared before it and so is constructed first and
// destroyed last. form_ also receives *this before the body has made a single control, so the view
// can be used only from form_.Create() on.
TVastrelF::TVastrelF(std::function<std::string()> settings_path, FormDialogs& dialogs,
                     MonotonicClock& clock, QWidget* parent)
    : QWidget(parent), pump_(clock), form_(*this, dialogs, pump_, std::move(settings_path)) {
  setWindowTitle(QString::fromUtf8(kFormTitle));
  QFont font;
  font.setFamilies({QStringLiteral("ＭＳ Ｐゴシック"), QStringLiteral("IPAPGothic")});
  font.setPixelSize(12);
  font.setStyleHint(QFont::SansSerif);
  setFont(font);
  QPalette colours = palette();
  colours.setColor(QPalette::Window, colours.color(QPalette::Button));
  setPalette(colours);
  setAutoFillBackground(true);

  CreateControls();
  // The outer size goes to the client area for now; FitFrameToOuterSize() takes the frame off once
  // it is known.
  const FormRect frame = WindowFrameOn(AvailableArea());
  move(frame.left, frame.top);
  resize(frame.width, frame.height);
  eInName->setFocus();

  // A file dropped anywhere, the text boxes included, is the window's; text
  // dragged into a box stays the box's.
  setAcceptDrops(true);
  // A scrolling text box gets its mouse and drag events at the viewport, so the filter has to sit
  // there and not on Memo1.
  log_viewport_ = Memo1->viewport();
  for (QWidget* box : std::initializer_list<QWidget*>{eInName, eOutName, log_viewport_}) {
    box->installEventFilter(this);
  }

  log_scroll_.setSingleShot(true);
  log_scroll_.setInterval(0);
  connect(&log_scroll_, &QTimer::timeout, this, [this] { ScrollToEnd(Memo1); });
  ForwardEvents();
  form_.Create();
}

void TVastrelF::CreateControls() {
  auto* scroller = new QScrollArea(this);
  scroller->setFrameShape(QFrame::NoFrame);
  scroller->setFocusPolicy(Qt::NoFocus);  // not a tab stop
  // The canvas grows with the window but not below its minimum size; in a smaller window the
  // scroll bars appear instead.
  scroller->setWidgetResizable(true);
  auto* canvas = canvas_ = new QWidget;
  canvas->setMinimumSize(kFormMinimumWidth, kFormMinimumHeight);
  canvas->installEventFilter(this);  // its resizes place the map
  scroller->setWidget(canvas);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(scroller);

  QWidget* previous_stop = nullptr;
  for (const ControlLayout& control : FormLayout()) {
    QWidget* widget = nullptr;
    switch (control.control) {
      case FormControl::kInputLabel:
        widget = Label1 = MakeLabel(control, canvas);
        break;
      case FormControl::kOutputLabel:
        widget = Label2 = MakeLabel(control, canvas);
        break;
      case FormControl::kZoneLabel:
        widget = Label3 = MakeLabel(control, canvas);
        break;
      case FormControl::kEncodingLabel:
        widget = Label4 = MakeLabel(control, canvas);
        break;
      case FormControl::kInputName:
        widget = eInName = new FileNameEdit(canvas);
        break;
      case FormControl::kOutputName:
        widget = eOutName = new FileNameEdit(canvas);
        break;
      case FormControl::kBrowseInput:
        widget = Button1 = MakeButton(control.caption, canvas);
        break;
      case FormControl::kConvert:
        widget = Button3 = MakeButton(control.caption, canvas);
        break;
      case FormControl::kExit:
        widget = Button4 = MakeButton(control.caption, canvas);
        break;
      case FormControl::kStop:
        widget = Button5 = MakeButton(control.caption, canvas);
        break;
      case FormControl::kBrowseOutput:
        widget = Button2 = MakeButton(control.caption, canvas);
        break;
      case FormControl::kLog:
        widget = Memo1 = new QPlainTextEdit(canvas);
        Memo1->setLineWrapMode(QPlainTextEdit::WidgetWidth);
        Memo1->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
        Memo1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        // Tab moves on to the next control instead of typing a tab into the log.
        Memo1->setTabChangesFocus(true);
        break;
      case FormControl::kZone:
        // Its items come from the form, for the datum chosen.
        widget = cbZone = new QComboBox(canvas);
        // The zones and the entry for none, 19 + 1 = 20, fit in the opened list without scrolling.
        cbZone->setMaxVisibleItems(kZoneCount + 1);
        break;
      case FormControl::kDatum:
        widget = cbDatum = MakeList(canvas, ConversionForm::DatumItems());
        break;
      case FormControl::kEncoding:
        widget = cbEncoding = MakeList(canvas, ConversionForm::EncodingItems());
        break;
    }
    // Each control in the layout needs a case above that sets `widget`, which is null until then
    // and is used here unchecked.
    widget->setGeometry(RectOf(control.place));
    // The tab order is the order of FormLayout() with the other controls left out: a stop, a label
    // and a stop link the first directly to the third.
    if (!control.tab_stop) continue;
    if (previous_stop != nullptr) QWidget::setTabOrder(previous_stop, widget);
    previous_stop = widget;
  }
  mapView = new MapWidget(point_names_, canvas);
  mapView->SetHoverHandler(
      [this](MapPoint map, std::optional<MapHit> feature) { ShowHover(map, feature); });
  mapStatus = new QLabel(canvas);
  mapStatus->setTextInteractionFlags(Qt::TextSelectableByMouse);
  // Places the map for the size the canvas has now; later sizes arrive through eventFilter().
  PlaceMap(canvas->size());
}

void TVastrelF::PlaceMap(QSize client) {
  const MapPlaces places = MapPlacesIn(client.width(), client.height());
  mapView->setGeometry(RectOf(places.map));
  mapStatus->setGeometry(RectOf(places.status));
}

void TVastrelF::ShowHover(MapPoint map, std::optional<MapHit> feature) {
  mapStatus->setText(Utf8(form_.MapPointerLine(map, feature)));
}

void TVastrelF::ShowMap(MapLayers layers, std::span<const int64_t> warning_lines,
                        const std::string& corner_text) {
  mapView->ShowLayers(std::move(layers), warning_lines, Utf8(corner_text));
}

void TVastrelF::ForwardEvents() {
  // Every change of a box's text that the form did not show is the user's.
  connect(eInName, &QLineEdit::textChanged, this, [this] {
    if (!showing_) form_.InputEdited(eInName->Name());
  });
  connect(eOutName, &QLineEdit::textChanged, this, [this] {
    if (!showing_) form_.OutputEdited(eOutName->Name());
  });
  // The inner lambda copies `chosen`, because it runs long after this helper's parameters are
  // gone.
  const auto forward_choice = [this](QComboBox* list, void (ConversionForm::*chosen)(int)) {
    connect(list, &QComboBox::currentIndexChanged, this, [this, chosen](int index) {
      if (!showing_) (form_.*chosen)(index);
    });
  };
  forward_choice(cbZone, &ConversionForm::ZoneChosen);
  forward_choice(cbDatum, &ConversionForm::DatumChosen);
  forward_choice(cbEncoding, &ConversionForm::EncodingChosen);
  connect(Button1, &QPushButton::clicked, this, [this] { form_.BrowseInput(); });
  connect(Button2, &QPushButton::clicked, this, [this] { form_.BrowseOutput(); });
  connect(Button3, &QPushButton::clicked, this, [this] { form_.Convert(); });
  // Goes through closeEvent(), where the form can refuse, as closing from the window's frame does.
  connect(Button4, &QPushButton::clicked, this, [this] { close(); });
  connect(Button5, &QPushButton::clicked, this, [this] { form_.Stop(); });
}

// Works because the controls emit their change signals within the call that changes them, while
// the flag is still set. The earlier value is put back, not false, so that when one shown change
// leads to another, the end of the inner one does not let the rest of the outer one be reported as
// the user's.
template <typename Show>
void TVastrelF::AsShown(Show&& show) {
  const bool was_showing = showing_;
  showing_ = true;
  show();
  showing_ = was_showing;
}

void TVastrelF::ShowInputName(const std::string& name) {
  AsShown([&] { eInName->SetName(name); });
}

void TVastrelF::ShowOutputName(const std::string& name, bool selected) {
  AsShown([&] {
    eOutName->SetName(name);
    // Selected, the name is replaced by whatever the user types next.
    if (selected) eOutName->selectAll();
  });
}

void TVastrelF::ShowZoneItems(const std::vector<std::string>& items) {
  AsShown([&] {
    // A list of the same length is relabelled in place, which keeps the choice: with 20 items and
    // index 9 chosen, item 9 gets its new text and stays chosen. Clearing the list would lose the
    // choice and leave the first new item current.
    if (cbZone->count() != static_cast<int>(items.size())) {
      cbZone->clear();
      for (const std::string& item : items) cbZone->addItem(Utf8(item));
      return;
    }
    for (int i = 0; i < cbZone->count(); ++i) cbZone->setItemText(i, Utf8(items[i]));
  });
}

void TVastrelF::ShowZone(int zone_index) {
  AsShown([&] { cbZone->setCurrentIndex(zone_index); });
}

void TVastrelF::ShowDatum(int datum_index) {
  AsShown([&] { cbDatum->setCurrentIndex(datum_index); });
}

void TVastrelF::ShowEncoding(int encoding_index) {
  AsShown([&] { cbEncoding->setCurrentIndex(encoding_index); });
}

void TVastrelF::ClearLog() { Memo1->clear(); }

void TVastrelF::AppendLogLine(const std::string& line) {
  Memo1->appendPlainText(Utf8(line));
  ScrollToEnd(Memo1);
  // Starting a timer that is already pending restarts it, so a burst of lines ends in one late
  // scroll.
  log_scroll_.start();
}

// Override cursors form a stack, so each call with true needs one with false after it, or the busy
// cursor stays.
void TVastrelF::ShowBusy(bool busy) {
  if (busy) {
    QGuiApplication::setOverrideCursor(Qt::BusyCursor);
  } else {
    QGuiApplication::restoreOverrideCursor();
  }
}

void TVastrelF::EnableStop(bool enabled) { Button5->setEnabled(enabled); }

void TVastrelF::CloseWindow() { close(); }

bool TVastrelF::event(QEvent* event) {
  switch (event->type()) {
    case QEvent::DragEnter:
    case QEvent::DragMove:
    case QEvent::Drop:
      // The enter and move events derive from QDropEvent, so one cast serves all three.
      TakeUrlDrag(static_cast<QDropEvent*>(event));
      return true;
    case QEvent::Show:
      SetLegacyWindowName(*this);
      break;
    case QEvent::Move:
    case QEvent::Resize:
      FitFrameToOuterSize();
      break;
    default:
      break;
  }
  return QWidget::event(event);
}

// Sees the events of the canvas, the two name boxes and the log's viewport before they do. Only
// drags with URLs are consumed; the rest go on to the widget, so a click in the log still places
// its cursor there.
bool TVastrelF::eventFilter(QObject* watched, QEvent* event) {
  const QEvent::Type type = event->type();
  if (watched == canvas_ && type == QEvent::Resize) {
    PlaceMap(static_cast<QResizeEvent*>(event)->size());
  }
  // A click on a warning's line in the log centres the map on its feature.
  if (watched == log_viewport_ && type == QEvent::MouseButtonRelease) {
    const QPoint at = static_cast<QMouseEvent*>(event)->position().toPoint();
    // A block is a whole line of the log, however many rows it wraps to, so a click on any row of
    // a warning finds its full text.
    const QString line = Memo1->cursorForPosition(at).block().text();
    if (const std::optional<int64_t> input_line = form_.WarningLineOf(line.toStdString())) {
      mapView->CentreOnLine(*input_line);
    }
  }
  if (type == QEvent::DragEnter || type == QEvent::DragMove || type == QEvent::Drop) {
    auto* drag = static_cast<QDropEvent*>(event);
    if (drag->mimeData()->hasUrls()) {
      TakeUrlDrag(drag);
      // Stops the box from handling the drag itself, which would insert the URL as text.
      return true;
    }
  }
  return QWidget::eventFilter(watched, event);
}

void TVastrelF::TakeUrlDrag(QDropEvent* event) {
  const std::vector<std::string> files = DraggedFiles(event->mimeData());
  if (files.empty()) {
    event->ignore();
    return;
  }
  // The enter event must be accepted for the moves and the drop to follow; the files are taken
  // only at the drop.
  event->acceptProposedAction();
  if (event->type() == QEvent::Drop) form_.TakeInputFiles(files);
}

void TVastrelF::FitFrameToOuterSize() {
  if (frame_fitted_) return;
  const QSize frame = frameGeometry().size() - size();
  if (frame.isNull()) return;  // no window manager, or the frame is not known yet
  // Set before resize(), whose own resize event can come back here. It also makes this happen
  // once, so that sizes the user chooses later are kept.
  frame_fitted_ = true;
  const FormRect outer = WindowFrameOn(AvailableArea());
  // With an outer size of 800 x 600 and a frame that adds 8 x 30, the client area becomes 792 x
  // 570.
  resize(QSize(outer.width, outer.height) - frame);
}

// Button4, CloseWindow() and the window manager all end up here, so the form's answer decides
// every close.
void TVastrelF::closeEvent(QCloseEvent* event) {
  if (form_.CloseRequested()) {
    event->accept();
  } else {
    event->ignore();
  }
}

}  // namespace vastrel
