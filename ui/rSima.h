// The main window: the input and output names, the convert and exit
// buttons, the log of the conversions, and below it the layers' coordinate
// system and the input's encoding. Dropping one local file on it chooses
// that file as the input, as its browse button does. The output name
// follows the input (its name with ".shp") until the user types or browses
// an output of their own; emptying the output box makes it follow again at
// once. A run that would replace existing layers asks first, unless the
// last conversion was of this input into this output. The clock times the
// event pump during a run; it must outlive the window.
#pragma once

#include <QWidget>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/progress.h"
#include "engine/sima/text_encoding.h"
#include "ui/event_pump.h"
#include "ui/file_name_edit.h"
#include "ui/platform.h"

class QCloseEvent;
class QComboBox;
class QDropEvent;
class QLabel;
class QPlainTextEdit;
class QPushButton;

namespace vastrel {

// The log box as the engine's ProgressLog: each line goes below the last,
// and the box scrolls to it, also once the box has laid its text out anew
// (a scroll bar that appears narrows it and wraps long lines again).
class MemoLog final : public ProgressLog {
 public:
  explicit MemoLog(QPlainTextEdit* memo) : memo_(memo) {}
  void Append(const std::string& line) override;
  // Scrolls to the last line now and once the events already posted are
  // handled.
  void ScrollToEnd();

 private:
  QPlainTextEdit* memo_;
};

// The warnings of a run in the log box, before its counts: the first
// kShownWarnings as they are, then one line that says how many more.
class MemoWarnings final : public WarningLog {
 public:
  static constexpr size_t kShownWarnings = 20;
  explicit MemoWarnings(ProgressLog& log) : log_(log) {}
  void Report(const std::vector<std::string>& warnings, int64_t count) override;
  // How many warnings were reported, shown or not.
  size_t Count() const { return count_; }

 private:
  ProgressLog& log_;
  size_t count_ = 0;
};

// The main window. `settings_path` gives the settings file's path, asked
// afresh at every load and save (settings_location.h has the program's).
class TVastrelF : public QWidget {
 public:
  explicit TVastrelF(std::function<std::string()> settings_path,
                     MonotonicClock& clock = SystemClock(), QWidget* parent = nullptr);

  QLabel* Label1;
  FileNameEdit* eInName;
  QPushButton* Button1;
  QPushButton* Button3;
  QPushButton* Button4;
  TOpenDialog OpenDialog1;
  TSaveDialog SaveDialog1;
  FileNameEdit* eOutName;
  QLabel* Label2;
  QPushButton* Button2;
  QPlainTextEdit* Memo1;
  QLabel* Label3;
  QComboBox* cbZone;   // "なし" or one of the nineteen zones of cbDatum's datum
  QComboBox* cbDatum;  // JGD2011, JGD2000, 日本測地系 (Tokyo)
  QLabel* Label4;
  QComboBox* cbEncoding;  // 自動 (guessed), then kChosenEncodings

  void Button1Click();
  void Button2Click();
  void Button3Click();
  void FormCreate();
  void Button4Click();

  // Takes `full_name` (its bytes) as the input, as 参　照 does with a chosen
  // file: the output becomes the same name with the extension ".shp" and
  // follows the input again.
  void TakeInputFile(const std::string& full_name);

 protected:
  bool event(QEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  void CreateControls();
  // The output name that the input box's name gives: empty for an empty one.
  std::string DerivedOutputName() const;
  void FollowInput();
  // Takes a drag or drop of URLs: accepted and, for a drop, acted on when
  // it carries one local file; refused otherwise.
  void TakeUrlDrag(QDropEvent* event);
  // Under a window manager: once the frame is known, fits it to the outer size.
  void FitFrameToOuterSize();
  void CreateCoordinateRow(QWidget* canvas);
  void CreateEncodingRow(QWidget* canvas);
  void LabelZones();
  // The EPSG code of the zone chosen, or nothing for "なし".
  std::optional<int> ChosenCoordinateSystem() const;
  // Shows `epsg_code` when it is one of the zones; "なし" otherwise.
  void ShowCoordinateSystem(std::optional<int> epsg_code);
  // The encoding chosen, or nothing for "自動".
  std::optional<TextEncoding> ChosenEncoding() const;
  // False when the run would replace layers that the settings file's last
  // conversion did not make from this input and the user declines.
  bool MayWriteOutput(const std::string& input, const std::string& output) const;
  // The lines that open a run's log: its input and output (as messages name
  // files: readable_name.h), coordinate system and, when chosen, encoding.
  void LogRunStart(const std::string& input, const std::string& output);

  std::function<std::string()> settings_path_;
  MemoLog log_;
  QtEventPump pump_;
  // The user typed or browsed the output box's name: it no longer follows
  // the input (unless the box is emptied).
  bool output_chosen_ = false;
  bool close_requested_during_run_ = false;
  bool frame_fitted_ = false;
};

}  // namespace vastrel
