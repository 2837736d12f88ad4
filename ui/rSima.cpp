#include "ui/rSima.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QDropEvent>
#include <QGuiApplication>
#include <QLabel>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>
#include <csignal>
#include <filesystem>

#include "engine/conversion_run.h"
#include "engine/coordinate_system.h"
#include "engine/files/change_extension.h"
#include "engine/files/interrupt_cleanup.h"
#include "engine/shapefile/layer_names.h"
#include "engine/text/readable_name.h"
#include "ui/settings_file.h"
#include "ui/x11_window_name.h"

namespace vastrel {
namespace {

// Outer size and place of the window (its frame's, under a window manager);
// the controls' extent, below which the window scrolls. The rows of the
// coordinate system and the encoding below the log add 28 pixels each to
// both heights.
constexpr int kRowHeight = 28;
constexpr int kRowsBelowLog = 2;
constexpr QRect kWindowFrame(198, 139, 449, 314 + kRowsBelowLog * kRowHeight);
constexpr QSize kControlsExtent(425, 265 + kRowsBelowLog * kRowHeight);

constexpr const char* kZoneNumerals[kZoneCount] = {
    "I",  "II",  "III",  "IV",  "V",  "VI",  "VII",  "VIII",  "IX", "X",
    "XI", "XII", "XIII", "XIV", "XV", "XVI", "XVII", "XVIII", "XIX"};

// The datum list's labels, and the datum's name within a zone's label, in
// the order of kDatums.
struct DatumLabel {
  const char* in_list;
  const char* in_zone;
};
constexpr DatumLabel kDatumLabels[std::size(kDatums)] = {
    {"JGD2011", "JGD2011"}, {"JGD2000", "JGD2000"}, {"日本測地系 (Tokyo)", "日本測地系"}};

QString Utf8(std::string_view text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

template <typename Control>
Control* Place(Control* control, int left, int top, int width, int height) {
  control->setGeometry(left, top, width, height);
  return control;
}

QPushButton* MakeButton(QWidget* canvas, const char* caption, QRect place) {
  auto* button = Place(new QPushButton(QString::fromUtf8(caption), canvas), place.x(), place.y(),
                       place.width(), place.height());
  button->setAutoDefault(false);
  button->setDefault(false);
  return button;
}

// Shows the busy cursor for as long as it lives.
class BusyCursor {
 public:
  BusyCursor() { QGuiApplication::setOverrideCursor(Qt::BusyCursor); }
  ~BusyCursor() { QGuiApplication::restoreOverrideCursor(); }
  BusyCursor(const BusyCursor&) = delete;
  BusyCursor& operator=(const BusyCursor&) = delete;
};

// The bytes of the file a drag carries, when it carries exactly one local
// file.
std::optional<std::string> DraggedFile(const QMimeData* data) {
  if (data == nullptr || !data->hasUrls()) return {};
  const QList<QUrl> urls = data->urls();
  if (urls.size() != 1) return {};
  return LocalFileOf(urls.front());
}

// The folder a name lies in, for a file dialog to open in: empty for a
// name without one.
std::string FolderOf(const std::string& name) {
  return std::filesystem::path(name).parent_path().string();
}

// Whether any of the files that hold the layers of `output` exists.
bool AnyLayerExists(const std::string& output) {
  const LayerNames layers(output);
  for (const std::string* layer : {&layers.Polygons(), &layers.Lines(), &layers.Points()}) {
    for (const char* extension : LayerNames::kShapelibExtensions) {
      std::error_code error;
      if (std::filesystem::exists(std::filesystem::symlink_status(*layer + extension, error))) {
        return true;
      }
    }
  }
  return false;
}

}  // namespace

void MemoLog::Append(const std::string& line) {
  memo_->appendPlainText(Utf8(line));
  QScrollBar* scroll = memo_->verticalScrollBar();
  scroll->setValue(scroll->maximum());
}

void MemoLog::ScrollToEnd() {
  QScrollBar* scroll = memo_->verticalScrollBar();
  scroll->setValue(scroll->maximum());
  QTimer::singleShot(0, scroll, [scroll] { scroll->setValue(scroll->maximum()); });
}

void MemoWarnings::Report(const std::vector<std::string>& warnings, int64_t count) {
  count_ += static_cast<size_t>(count);
  const size_t shown = std::min(warnings.size(), kShownWarnings);
  for (size_t i = 0; i < shown; ++i) log_.Append(warnings[i]);
  if (static_cast<size_t>(count) > shown) {
    log_.Append("警告はほかに " + std::to_string(static_cast<size_t>(count) - shown) +
                " 件あります");
  }
}

TVastrelF::TVastrelF(std::function<std::string()> settings_path, MonotonicClock& clock,
                     QWidget* parent)
    : QWidget(parent), settings_path_(std::move(settings_path)), log_(nullptr), pump_(clock) {
  setWindowTitle(QStringLiteral("Vastrel変換"));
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
  log_ = MemoLog(Memo1);

  move(kWindowFrame.topLeft());
  resize(kWindowFrame.size());
  eInName->setFocus();

  // A file dropped anywhere, the text boxes included, is the window's; text
  // dragged into a box stays the box's.
  setAcceptDrops(true);
  for (QWidget* box : std::initializer_list<QWidget*>{eInName, eOutName, Memo1->viewport()}) {
    box->installEventFilter(this);
  }

  // The output follows the input until the user chooses one of their own.
  connect(eInName, &QLineEdit::textChanged, this, [this] { FollowInput(); });
  connect(eOutName, &QLineEdit::textEdited, this, [this] {
    output_chosen_ = true;
    if (!eOutName->text().isEmpty()) return;
    // Emptied: the input's output at once, chosen, so that typing replaces it.
    FollowInput();
    eOutName->selectAll();
  });

  connect(Button1, &QPushButton::clicked, this, [this] { RunHandler([this] { Button1Click(); }); });
  connect(Button2, &QPushButton::clicked, this, [this] { RunHandler([this] { Button2Click(); }); });
  connect(Button3, &QPushButton::clicked, this, [this] {
    RunHandler([this] { Button3Click(); });
    // A close asked for during the run takes effect once the run is over.
    if (close_requested_during_run_ && !ConversionRunning()) close();
  });
  connect(Button4, &QPushButton::clicked, this, [this] { RunHandler([this] { Button4Click(); }); });

  RunHandler([this] { FormCreate(); });
}

void TVastrelF::CreateControls() {
  auto* scroller = new QScrollArea(this);
  scroller->setFrameShape(QFrame::NoFrame);
  scroller->setFocusPolicy(Qt::NoFocus);  // not a tab stop
  scroller->setWidgetResizable(true);
  auto* canvas = new QWidget;
  canvas->setMinimumSize(kControlsExtent);
  scroller->setWidget(canvas);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(scroller);

  Label1 = Place(new QLabel(QStringLiteral("入力ファイル"), canvas), 8, 16, 65, 12);
  Label2 = Place(new QLabel(QStringLiteral("出力ファイル"), canvas), 8, 72, 65, 12);
  eInName = Place(new FileNameEdit(canvas), 16, 32, 329, 20);
  Button1 = MakeButton(canvas, "参\u3000照", {296, 8, 49, 25});
  Button3 = MakeButton(canvas, "変\u3000換", {360, 8, 57, 33});
  Button4 = MakeButton(canvas, "終\u3000了", {360, 64, 57, 33});
  eOutName = Place(new FileNameEdit(canvas), 16, 88, 329, 20);
  Button2 = MakeButton(canvas, "参\u3000照", {296, 64, 49, 25});
  Memo1 = Place(new QPlainTextEdit(canvas), 16, 120, 409, 145);
  Memo1->setLineWrapMode(QPlainTextEdit::WidgetWidth);
  Memo1->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  Memo1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  Memo1->setTabChangesFocus(true);

  QWidget::setTabOrder(eInName, Button1);
  QWidget::setTabOrder(Button1, Button3);
  QWidget::setTabOrder(Button3, Button4);
  QWidget::setTabOrder(Button4, eOutName);
  QWidget::setTabOrder(eOutName, Button2);
  QWidget::setTabOrder(Button2, Memo1);

  CreateCoordinateRow(canvas);
  CreateEncodingRow(canvas);
}

void TVastrelF::CreateCoordinateRow(QWidget* canvas) {
  Label3 = Place(new QLabel(QStringLiteral("座標系"), canvas), 16, 277, 41, 12);
  cbZone = Place(new QComboBox(canvas), 64, 273, 161, 20);
  cbDatum = Place(new QComboBox(canvas), 232, 273, 113, 20);
  for (const DatumLabel& label : kDatumLabels) cbDatum->addItem(QString::fromUtf8(label.in_list));
  cbZone->addItem(QStringLiteral("なし"));
  for (int zone = 1; zone <= kZoneCount; ++zone) cbZone->addItem(QString());
  cbZone->setMaxVisibleItems(kZoneCount + 1);
  LabelZones();
  connect(cbDatum, &QComboBox::currentIndexChanged, this, [this] { LabelZones(); });
  QWidget::setTabOrder(Memo1, cbZone);
  QWidget::setTabOrder(cbZone, cbDatum);
}

void TVastrelF::CreateEncodingRow(QWidget* canvas) {
  Label4 = Place(new QLabel(QStringLiteral("文字コード"), canvas), 8, 277 + kRowHeight, 53, 12);
  Label4->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  cbEncoding = Place(new QComboBox(canvas), 64, 273 + kRowHeight, 113, 20);
  cbEncoding->addItem(QStringLiteral("自動"));
  for (const TextEncoding encoding : kChosenEncodings) {
    cbEncoding->addItem(Utf8(EncodingLabel(encoding)));
  }
  QWidget::setTabOrder(cbDatum, cbEncoding);
}

// The zones "第 I 系 (JGD2011)" to "第 XIX 系 (JGD2011)", of the datum chosen.
void TVastrelF::LabelZones() {
  const QString datum =
      QString::fromUtf8(kDatumLabels[std::max(cbDatum->currentIndex(), 0)].in_zone);
  for (int zone = 1; zone <= kZoneCount; ++zone) {
    cbZone->setItemText(
        zone, QStringLiteral("第 %1 系 (%2)").arg(QLatin1String(kZoneNumerals[zone - 1]), datum));
  }
}

std::optional<int> TVastrelF::ChosenCoordinateSystem() const {
  const int zone = cbZone->currentIndex();
  if (zone <= 0) return std::nullopt;
  return EpsgCodeOf({zone, kDatums[cbDatum->currentIndex()]});
}

void TVastrelF::ShowCoordinateSystem(std::optional<int> epsg_code) {
  const std::optional<PlaneZone> zone = epsg_code ? PlaneZoneOf(*epsg_code) : std::nullopt;
  const Datum datum = zone ? zone->datum : kDatums[0];
  cbDatum->setCurrentIndex(static_cast<int>(std::ranges::find(kDatums, datum) - kDatums));
  cbZone->setCurrentIndex(zone ? zone->zone : 0);
}

std::optional<TextEncoding> TVastrelF::ChosenEncoding() const {
  const int index = cbEncoding->currentIndex();
  if (index <= 0) return std::nullopt;
  return kChosenEncodings[index - 1];
}

void TVastrelF::FormCreate() {
  const StoredSettings settings = LoadSettings(settings_path_());
  eInName->SetName(settings.input);
  output_chosen_ = settings.output != DerivedOutputName();
  eOutName->SetName(settings.output);
  ShowCoordinateSystem(settings.epsg_code);
  if (settings.encoding) cbEncoding->setCurrentText(Utf8(EncodingLabel(*settings.encoding)));
  Memo1->setPlainText(QStringLiteral("開始"));
}

void TVastrelF::Button1Click() {
  OpenDialog1.Title = QStringLiteral("SIMA File");
  if (!OpenDialog1.Execute(this, FolderOf(eInName->Name()))) return;
  TakeInputFile(OpenDialog1.FileName);
}

void TVastrelF::Button2Click() {
  // With no output yet, the dialog opens in the input's folder.
  const std::string start_folder =
      FolderOf(eOutName->text().isEmpty() ? eInName->Name() : eOutName->Name());
  if (!SaveDialog1.Execute(this, start_folder)) return;
  output_chosen_ = true;
  eOutName->SetName(SaveDialog1.FileName);
}

void TVastrelF::Button3Click() {
  // One run at a time: a click that arrives while a run is under way is ignored.
  if (ConversionRunning()) return;
  const StoredSettings settings{eInName->Name(), eOutName->Name(), ChosenCoordinateSystem(),
                                ChosenEncoding()};
  if (!MayWriteOutput(settings.input, settings.output)) return;
  LogRunStart(settings.input, settings.output);
  MemoWarnings warnings(log_);
  try {
    SaveSettings(settings_path_(), settings);
    const BusyCursor busy;
    RunConversion(settings.input, settings.output, {log_, warnings, pump_},
                  {.epsg_code = settings.epsg_code, .encoding = settings.encoding});
    // A signal that came once the files were being put in place let the
    // run end; it ends the window now.
    if (const int signal_number = TakeDeferredInterrupt()) ::raise(signal_number);
  } catch (const std::exception& error) {
    log_.Append("エラー: " + ErrorBoxText(QString::fromUtf8(error.what())).toStdString());
    log_.ScrollToEnd();
    throw;
  }
  log_.ScrollToEnd();
  // Asked to close during the run: the notice closes at once.
  if (close_requested_during_run_) return;
  QString notice = QStringLiteral("変換終了");
  if (warnings.Count() > 0)
    notice += QStringLiteral("\n警告 %1 件 (ログを参照)").arg(warnings.Count());
  CurrentAnswerer().ShowNotice(notice);
}

void TVastrelF::Button4Click() { close(); }

bool TVastrelF::MayWriteOutput(const std::string& input, const std::string& output) const {
  // An empty name fails the run before it writes anything.
  if (input.empty() || output.empty()) return true;
  const StoredSettings last = LoadSettings(settings_path_());
  if ((last.input == input && last.output == output) || !AnyLayerExists(output)) return true;
  return CurrentAnswerer().Ask(
      QStringLiteral("既存の %1 を上書きしますか").arg(Utf8(ReadableName(output))));
}

void TVastrelF::LogRunStart(const std::string& input, const std::string& output) {
  log_.Append("開始: " + ReadableName(input));
  log_.Append("出力: " + ReadableName(output));
  const std::optional<int> epsg_code = ChosenCoordinateSystem();
  log_.Append("座標系: " + (epsg_code
                                ? cbZone->currentText().toStdString() + ", " + EpsgName(*epsg_code)
                                : std::string("なし (.prj なし)")));
  if (const std::optional<TextEncoding> encoding = ChosenEncoding()) {
    log_.Append("文字コード: " + std::string(EncodingLabel(*encoding)));
  }
}

void TVastrelF::TakeInputFile(const std::string& full_name) {
  output_chosen_ = false;
  eInName->SetName(full_name);
  FollowInput();  // also when the box already showed this name
}

std::string TVastrelF::DerivedOutputName() const {
  const std::string input = eInName->Name();
  return input.empty() ? std::string() : ChangeExtension(input, ".shp");
}

void TVastrelF::FollowInput() {
  if (output_chosen_ && !eOutName->text().isEmpty()) return;
  output_chosen_ = false;
  eOutName->SetName(DerivedOutputName());
}

bool TVastrelF::event(QEvent* event) {
  switch (event->type()) {
    case QEvent::DragEnter:
    case QEvent::DragMove:
    case QEvent::Drop:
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

bool TVastrelF::eventFilter(QObject* watched, QEvent* event) {
  const QEvent::Type type = event->type();
  if (type == QEvent::DragEnter || type == QEvent::DragMove || type == QEvent::Drop) {
    auto* drag = static_cast<QDropEvent*>(event);
    if (drag->mimeData()->hasUrls()) {
      TakeUrlDrag(drag);
      return true;
    }
  }
  return QWidget::eventFilter(watched, event);
}

void TVastrelF::TakeUrlDrag(QDropEvent* event) {
  const std::optional<std::string> file = DraggedFile(event->mimeData());
  if (!file) {
    event->ignore();
    return;
  }
  event->acceptProposedAction();
  if (event->type() == QEvent::Drop) TakeInputFile(*file);
}

void TVastrelF::FitFrameToOuterSize() {
  if (frame_fitted_) return;
  const QSize frame = frameGeometry().size() - size();
  if (frame.isNull()) return;  // no window manager, or the frame is not known yet
  frame_fitted_ = true;
  resize(kWindowFrame.size() - frame);
}

void TVastrelF::closeEvent(QCloseEvent* event) {
  if (ConversionRunning()) {
    if (!close_requested_during_run_) log_.Append("変換の終了を待っています…");
    close_requested_during_run_ = true;
    event->ignore();
    return;
  }
  event->accept();
}

}  // namespace vastrel
