// The main window in Qt: a view over the window core (conversion_form.h).
// It draws the controls of form_layout.h, in the window's font, with the
// map of the last run's layers to their right (map_widget.h) and its status
// line below it, shows what the form tells it, and forwards every edit,
// choice, click, drop and close to the form, which runs the conversion with
// the window's event pump.
// Dropping local files or folders anywhere on it, the boxes included, takes
// them as the input (ConversionForm::TakeInputFiles). The dialogs and the clock, which times the
// event pump during a run, must outlive the window.
#pragma once

#include <QTimer>
#include <QWidget>
#include <functional>
#include <string>
#include <vector>

#include "ui/core/conversion_form.h"
#include "ui/qt/event_pump.h"
#include "ui/qt/file_name_edit.h"
#include "ui/qt/map_widget.h"

class QCloseEvent;
class QComboBox;
class QDropEvent;
class QLabel;
class QPlainTextEdit;
class QPushButton;

namespace vastrel {

// The main window. `settings_path` gives the settings file's path, asked
// afresh at every load and save (settings_location.h has the program's).
class TVastrelF : public QWidget, private FormView {
 public:
  TVastrelF(std::function<std::string()> settings_path, FormDialogs& dialogs,
            MonotonicClock& clock = SystemClock(), QWidget* parent = nullptr);

  QLabel* Label1;
  FileNameEdit* eInName;
  QPushButton* Button1;
  QPushButton* Button3;
  QPushButton* Button4;
  FileNameEdit* eOutName;
  QLabel* Label2;
  QPushButton* Button2;
  QPlainTextEdit* Memo1;
  QLabel* Label3;
  QComboBox* cbZone;   // "なし" or one of the nineteen zones of cbDatum's datum
  QComboBox* cbDatum;  // JGD2011, JGD2000, 日本測地系 (Tokyo)
  QLabel* Label4;
  QComboBox* cbEncoding;  // 自動 (guessed), then Shift_JIS, UTF-8, EUC-JP
  QPushButton* Button5;   // 中　止, enabled during a batch
  MapWidget* mapView;     // the last run's layers
  QLabel* mapStatus;      // the pointer's place on the map and the feature under it

  // Takes `full_name` (its bytes) as the input, as 参　照 does with a chosen
  // file: the output becomes the same name with the extension ".shp" and
  // follows the input again.
  void TakeInputFile(const std::string& full_name) { form_.TakeInputFile(full_name); }
  // Several names at once, as a drop of them takes them.
  void TakeInputFiles(const std::vector<std::string>& full_names) {
    form_.TakeInputFiles(full_names);
  }

 protected:
  bool event(QEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  // FormView.
  void ShowInputName(const std::string& name) override;
  void ShowOutputName(const std::string& name, bool selected) override;
  void ShowZoneItems(const std::vector<std::string>& items) override;
  void ShowZone(int zone_index) override;
  void ShowDatum(int datum_index) override;
  void ShowEncoding(int encoding_index) override;
  void ClearLog() override;
  void AppendLogLine(const std::string& line) override;
  void ShowBusy(bool busy) override;
  void EnableStop(bool enabled) override;
  void CloseWindow() override;
  void ShowMap(MapLayers layers, std::span<const int64_t> warning_lines,
               const std::string& corner_text) override;

  void CreateControls();
  void PlaceMap(QSize client);
  void ShowHover(MapPoint map, std::optional<MapHit> feature);
  void ForwardEvents();
  // Runs `show` as the form's own change of the controls, which the view
  // does not report back.
  template <typename Show>
  void AsShown(Show&& show);
  // Takes a drag or drop of URLs: accepted and, for a drop, acted on when
  // it carries local files only; refused otherwise.
  void TakeUrlDrag(QDropEvent* event);
  // Under a window manager: once the frame is known, fits it to the outer size.
  void FitFrameToOuterSize();

  // The map's point names, from the form's map.
  class FormPointNames final : public PointNames {
   public:
    explicit FormPointNames(ConversionForm& form) : form_(form) {}
    std::string Name(uint32_t point) override { return form_.MapPointName(point); }

   private:
    ConversionForm& form_;
  };

  QtEventPump pump_;
  ConversionForm form_;
  FormPointNames point_names_{form_};
  // Scrolls the log to its end once the events already posted are handled,
  // when the box has laid out its text anew.
  QTimer log_scroll_;
  QWidget* canvas_ = nullptr;        // the controls and the map, within the scroll area
  QWidget* log_viewport_ = nullptr;  // Memo1's, whose clicks on a warning move the map
  bool showing_ = false;
  bool frame_fitted_ = false;
};

}  // namespace vastrel
