// The main window's rules, without a toolkit: the form's state, what each
// event of the window does, and the texts it shows. A view (ui/qt/,
// ui/win32/) only draws the controls of form_layout.h and forwards the
// user's events here; the form answers through the view and asks the user
// through the dialogs, both handed in, as the clock is.
//
// The rules: the output name follows the input (its name with ".shp") until
// the user types or browses an output of their own; browsing an input, a
// dropped file or the command line's file makes it follow again, and so
// does emptying the output box, at once (the box then shows the input's
// output, selected). Several inputs at once (a choice of several files, a
// dropped folder's SIMA files) make a batch: the input box shows the first
// name and how many more, the output box the output folder, which follows
// the first input's folder as the name does; each file is converted into
// the folder under its derived name, in turn, and 中止 stops the batch
// after the file under way. Editing the input box ends the batch. A run that would replace layers
// that the settings file's last conversion did not make from this input asks first (いいえ by
// default). One run at a time; a close asked for during a run waits for
// its end. Names are bytes (the system's: the Env's), texts UTF-8.
//
// Everything the form reads or writes goes through its Env: the settings
// file, the layers the question looks for, the run. It calls the view and
// the dialogs from the thread that calls it, also from within a run, whose
// pump hands the view's events back to the form: an edit, a choice or a
// browse then changes the form and not the run under way.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/files/env.h"
#include "engine/progress.h"
#include "engine/text/text_encoding.h"
#include "ui/core/convert_in_turn.h"
#include "ui/core/map/map_hit.h"
#include "ui/core/map/map_layers.h"
#include "ui/core/map_status.h"

namespace vastrel {

struct StoredSettings;

// What the form asks of the user. The open dialog offers SIMA files first,
// the save dialog shapefiles, each with all files as the second choice;
// each opens in `start_folder` unless it is empty, with `last_choice`, the
// dialog's own last choice, chosen. A choice is the bytes of the file's
// full name; nothing when the user cancels. The open dialog lets the user
// choose several files: their names, in the dialog's order, none when the
// user cancels.
class FormDialogs {
 public:
  virtual ~FormDialogs() = default;
  virtual std::vector<std::string> ChooseFilesToOpen(const std::string& title,
                                                     const std::string& last_choice,
                                                     const std::string& start_folder) = 0;
  virtual std::optional<std::string> ChooseFileToSave(const std::string& last_choice,
                                                      const std::string& start_folder) = 0;
  // A plain notice: the program's name, "Vastrel", as caption, no icon, one
  // "OK".
  virtual void ShowNotice(const std::string& text) = 0;
  // An error: "Vastrel" as caption, an error icon, one "OK".
  virtual void ShowError(const std::string& text) = 0;
  // A question: "Vastrel" as caption, a question icon, "はい" and "いいえ",
  // the latter chosen by default, by Escape and by closing the box. True
  // for はい.
  virtual bool Ask(const std::string& question) = 0;
};

// What the form shows through the view's controls. Nothing the form shows
// is reported back as the user's: the view forwards only what the user did.
class FormView {
 public:
  virtual ~FormView() = default;
  // Shows `name` (bytes) in the box; `selected` selects all of it, so that
  // typing replaces it. Showing a name is no edit of the user's: the view
  // does not report it back.
  virtual void ShowInputName(const std::string& name) = 0;
  virtual void ShowOutputName(const std::string& name, bool selected) = 0;
  // The zone list's items (ConversionForm::ZoneItems of the datum chosen),
  // at the start (before the zone is shown) and whenever the datum changes:
  // the same number of items each time, relabelled, the zone chosen staying
  // as it was. The datum and
  // the encoding lists hold DatumItems() and EncodingItems() from the start.
  // The zone chosen (0 "なし", 1 to 19), the datum and the encoding chosen,
  // by index.
  virtual void ShowZoneItems(const std::vector<std::string>& items) = 0;
  virtual void ShowZone(int zone_index) = 0;
  virtual void ShowDatum(int datum_index) = 0;
  virtual void ShowEncoding(int encoding_index) = 0;
  // The log box: emptied, and a line below the last, shown scrolled to it,
  // also once the box has laid its text out anew (a scroll bar that appears
  // narrows it and wraps long lines again).
  virtual void ClearLog() = 0;
  virtual void AppendLogLine(const std::string& line) = 0;
  // The busy cursor over the window, or the usual one.
  virtual void ShowBusy(bool busy) = 0;
  // 中止 may be pressed (during a batch) or not (at the start and otherwise).
  virtual void EnableStop(bool enabled) = 0;
  // Closes the window now, the run being over: a CloseRequested() that
  // the view's closing asks says yes.
  virtual void CloseWindow() = 0;
  // The layers a run wrote, in place of those shown, with the input lines
  // of its warnings (their features are marked) and the text for the map's
  // corner (the site's centre in degrees, or empty). Only after a run that
  // succeeded. A view without a map ignores them.
  virtual void ShowMap(MapLayers /*layers*/, std::span<const int64_t> /*warning_lines*/,
                       const std::string& /*corner_text*/) {}
};

class ConversionForm {
 public:
  // `settings_path` gives the settings file's path, asked afresh at every
  // load and save. The view, the dialogs, the pump (the engine calls it
  // after every input line of a run) and the Env must outlive the form.
  ConversionForm(FormView& view, FormDialogs& dialogs, EventPump& pump,
                 std::function<std::string()> settings_path, Env& env = Env::Default());
  ConversionForm(const ConversionForm&) = delete;
  ConversionForm& operator=(const ConversionForm&) = delete;

  // The lists' items: the datums (JGD2011, JGD2000, 日本測地系 (Tokyo)); the
  // zones of a datum ("なし", then "第 I 系 (JGD2011)" to "第 XIX 系 (...)");
  // the encodings ("自動", then Shift_JIS, UTF-8, EUC-JP).
  static std::vector<std::string> DatumItems();
  static std::vector<std::string> ZoneItems(int datum_index);
  static std::vector<std::string> EncodingItems();

  // The window was made: the settings file's names, zone (with the zone
  // list's items) and encoding go to the view, and the log starts as "開始".
  void Create();

  // The user changed the input box (typed, pasted, dropped text): `name`
  // is the bytes the box now gives. The output follows when it may. The
  // view may tell the same name more than once.
  void InputEdited(const std::string& name);
  // The user changed the output box; an empty one follows the input again.
  void OutputEdited(const std::string& name);
  // A choice in a list, by index; one outside the list changes nothing. A
  // new datum relabels the zone list (FormView::ShowZoneItems).
  void ZoneChosen(int zone_index);
  void DatumChosen(int datum_index);
  void EncodingChosen(int encoding_index);

  // 参　照 of the input and of the output: the dialog opens in the folder of
  // the name in its box (the output's in the input's while the output box
  // is empty), with its own last choice chosen; the input's dialog is
  // titled "SIMA File".
  void BrowseInput();
  void BrowseOutput();
  // A file dropped on the window or named on the command line: the input,
  // as BrowseInput takes a chosen one.
  void TakeInputFile(const std::string& full_name);
  // Several names dropped or named at once, or chosen in the open dialog:
  // a folder among them stands for its *.sim and *.SIM files, in name
  // order, not those of its subfolders. One file in all is taken as
  // TakeInputFile takes it; several make a batch; none leaves the form as
  // it was and says so in the error box.
  void TakeInputFiles(const std::vector<std::string>& full_names);
  // 変　換: asks before replacing another input's layers (いいえ runs
  // nothing and saves nothing), logs "開始: INPUT", "出力: OUTPUT",
  // "座標系: ..." and, when chosen, "文字コード: ...", saves the settings,
  // runs the conversion with the busy cursor and the log in the view (the
  // first 20 warnings, then "警告はほかに N 件あります", the counts, "終了")
  // and tells its end: "変換終了", with "\n警告 N 件 (ログを参照)" after a run
  // that had warnings; the layers it wrote go to the view's map. A failure,
  // the settings file's included, goes to the log ("エラー: " and the error
  // box's text, then "地図は前回の結果のままです" when a map is shown) and to
  // the error box; the map stays as it was. A click
  // during a run is ignored. An interruption that the run deferred while
  // its files were put in place ends the program once it is over
  // (RaiseDeferredInterrupt).
  //
  // A batch asks once before replacing layers that the last conversion did
  // not make (naming the first, "ほか N 件" for the others), then converts
  // the files as one batch (convert_in_turn.h), its settings saved as each
  // file starts (so the settings file keeps the last file begun and its
  // output); 中止 is enabled meanwhile. Each file's start lines go to the
  // log as it starts; once its group is committed, its block: its name,
  // then its warnings and counts as a run above logs them, or what it
  // logged and "エラー: " (a failure in the log alone). One box sums up at the end: "N 件: M
  // 件変換、K 件エラー", "、S 件中止" after a stop, "\n警告 W 件 (ログを参照)" after warnings; an
  // error box when a file failed, else a notice, the log's last line too.
  void Convert();
  // 中止: the batch under way stops before its next file.
  void Stop();
  // 終　了 or the window's close button: true when the window may close
  // now. During a run, false: the log says "変換の終了を待っています…" (once)
  // and the form closes the window once the run is over, without the
  // completion notice (an error box is still shown). A batch stops after
  // the file under way.
  bool CloseRequested();

  // The input's name; the first of a batch's.
  const std::string& InputName() const { return input_; }

  // The map's status line for the pointer over map point `map` and the
  // feature there (map_status.h), of the last run's layers shown.
  std::string MapPointerLine(MapPoint map, std::optional<MapHit> feature);
  // The input line that a line of the log names when it is one of the
  // warnings the last run shown on the map logged; none otherwise.
  std::optional<int64_t> WarningLineOf(std::string_view log_line) const;
  // A point's name of the map shown, read from its table (map_status.h).
  std::string MapPointName(uint32_t point);
  const std::string& OutputName() const { return output_; }

 private:
  // Runs what an event does; a failure it raises is shown in the error box,
  // and the form goes on as before.
  template <typename Handler>
  void Handle(Handler&& handler);
  bool InBatch() const { return batch_inputs_.size() > 1; }
  std::string DerivedOutputName() const;
  void FollowInput(bool selected);
  std::optional<int> ChosenCoordinateSystem() const;
  std::optional<TextEncoding> ChosenEncoding() const;
  bool MayWriteOutput() const;
  bool MayWriteBatch(const std::vector<FileToConvert>& files) const;
  void LogRunStart(const std::string& input, const std::string& output);
  void ConvertBatch();
  // The run's layers to the view's map, with its status; the log warns when
  // they fall outside Japan in the zone chosen.
  void ShowRunMap(MapLayers layers, const StoredSettings& settings, ProgressLog& log,
                  const std::vector<int64_t>& warning_lines);

  FormView& view_;
  FormDialogs& dialogs_;
  EventPump& pump_;
  std::function<std::string()> settings_path_;
  Env& env_;
  std::string input_;
  std::string output_;
  std::string last_input_choice_;
  std::string last_output_choice_;
  int zone_index_ = 0;
  int datum_index_ = 0;
  int encoding_index_ = 0;
  // The user typed or browsed the output: it no longer follows the input
  // (unless the box is emptied).
  bool output_chosen_ = false;
  bool close_requested_during_run_ = false;
  // A run's layers went to the view's map: their status, and the warnings
  // that run logged.
  std::unique_ptr<MapStatus> map_status_;
  std::vector<ReportedWarning> map_warnings_;
  // A batch's inputs (two or more), or none; `input_` is its first.
  std::vector<std::string> batch_inputs_;
  bool stop_requested_ = false;
};

// The text of an error box: the message, with a "." added when its last
// byte sorts after "." ("I/O エラー (6)" gets none).
std::string ErrorBoxText(std::string_view message);

// The name a paste or a drop of text into a name box leaves: without its
// line ends (a name copied from a terminal ends in one), and a "file:" URL
// over the whole box as the bytes of the file it names (percent-decoded).
std::string CleanPastedName(std::string_view pasted);

}  // namespace vastrel
