#include "ui/core/conversion_form.h"

#include <algorithm>
#include <exception>
#include <iterator>

#include "engine/conversion_run.h"
#include "engine/crs/coordinate_system.h"
#include "engine/crs/japan_extent.h"
#include "engine/crs/system_options.h"
#include "engine/failures.h"
#include "engine/files/change_extension.h"
#include "engine/files/interrupt_cleanup.h"
#include "engine/files/path_names.h"
#include "engine/messages.h"
#include "engine/shapefile/layer_names.h"
#include "engine/shapefile_output.h"
#include "engine/text/readable_name.h"
#include "ui/core/map/pointer_text.h"
#include "ui/core/name_folder.h"
#include "ui/core/settings_file.h"

namespace vastrel {
namespace {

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

constexpr int kDatumCount = static_cast<int>(std::size(kDatums));
constexpr int kEncodingItemCount = 1 + static_cast<int>(std::size(kChosenEncodings));

// The log box as the engine's ProgressLog.
class ViewLog final : public ProgressLog {
 public:
  explicit ViewLog(FormView& view) : view_(view) {}
  void Append(const std::string& line) override { view_.AppendLogLine(line); }

 private:
  FormView& view_;
};

// The warnings of a run in the log, before its counts: the first
// kShownWarnings as they are, then one line that says how many more.
class ShownWarnings final : public WarningLog {
 public:
  static constexpr size_t kShownWarnings = 20;
  explicit ShownWarnings(ProgressLog& log) : log_(log) {}
  void Report(const std::vector<ReportedWarning>& warnings, int64_t count) override {
    count_ += static_cast<size_t>(count);
    const size_t shown = std::min(warnings.size(), kShownWarnings);
    for (size_t i = 0; i < shown; ++i) {
      log_.Append(warnings[i].text);
      shown_.push_back(warnings[i]);
    }
    for (const ReportedWarning& warning : warnings) {
      if (warning.line_number > 0) lines_.push_back(warning.line_number);
    }
    if (static_cast<size_t>(count) > shown) {
      log_.Append(MessageText(Message::kWarningsNotShown, {static_cast<size_t>(count) - shown}));
    }
  }
  // How many warnings were reported, shown or not.
  size_t Count() const { return count_; }
  // Those the log shows; the lines of all those kept.
  std::vector<ReportedWarning>& Shown() { return shown_; }
  const std::vector<int64_t>& Lines() const { return lines_; }

 private:
  ProgressLog& log_;
  size_t count_ = 0;
  std::vector<ReportedWarning> shown_;
  std::vector<int64_t> lines_;
};

// A state of the view, on for as long as it lives: the busy cursor
// (FormView::ShowBusy), 中止 enabled (FormView::EnableStop).
class ViewStateWhileAlive {
 public:
  using Show = void (FormView::*)(bool);
  ViewStateWhileAlive(FormView& view, Show show) : view_(view), show_(show) {
    (view_.*show_)(true);
  }
  ~ViewStateWhileAlive() { (view_.*show_)(false); }
  ViewStateWhileAlive(const ViewStateWhileAlive&) = delete;
  ViewStateWhileAlive& operator=(const ViewStateWhileAlive&) = delete;

 private:
  FormView& view_;
  Show show_;
};

// Whether any of the files that hold the layers of `output` exists (a link
// counts, even one that leads nowhere).
bool AnyLayerExists(Env& env, const std::string& output) {
  const LayerNames layers(output);
  for (const std::string* layer : {&layers.Polygons(), &layers.Lines(), &layers.Points()}) {
    for (const char* extension : LayerNames::kShapelibExtensions) {
      FileStatus status;
      if (env.Status(*layer + extension, &status, /*follow_links=*/false) == 0) return true;
    }
  }
  return false;
}

// `name` in `folder`, joined with the folder's own separator ('/' when it
// has none).
std::string InFolder(const std::string& folder, const std::string& name) {
  if (folder.empty() || IsFolderSeparator(folder.back())) return folder + name;
  const auto separator = std::find_if(folder.rbegin(), folder.rend(), IsFolderSeparator);
  return folder + (separator == folder.rend() ? '/' : *separator) + name;
}

bool IsSimaName(std::string_view name) { return name.ends_with(".sim") || name.ends_with(".SIM"); }

// The SIMA files that `names` stand for: a file as it is, a folder its
// *.sim and *.SIM files in name order.
std::vector<std::string> InputFilesOf(Env& env, const std::vector<std::string>& names) {
  std::vector<std::string> files;
  for (const std::string& name : names) {
    FileStatus status;
    if (env.Status(name, &status, /*follow_links=*/true) != 0 || !status.IsFolder()) {
      files.push_back(name);
      continue;
    }
    std::vector<std::string> entries;
    if (env.ListFolder(name, &entries) != 0) continue;
    std::sort(entries.begin(), entries.end());
    for (const std::string& entry : entries) {
      FileStatus entry_status;
      const std::string file = InFolder(name, entry);
      if (IsSimaName(entry) && env.Status(file, &entry_status, /*follow_links=*/true) == 0 &&
          !entry_status.IsFolder()) {
        files.push_back(file);
      }
    }
  }
  return files;
}

// A batch file's log and warnings, held until its group is done.
struct HeldFileLog {
  class Lines final : public ProgressLog {
   public:
    void Append(const std::string& line) override { held.push_back(line); }
    std::vector<std::string> held;
  };
  HeldFileLog() = default;
  HeldFileLog(const HeldFileLog&) = delete;
  HeldFileLog& operator=(const HeldFileLog&) = delete;

  Lines log;
  ShownWarnings warnings{log};
};

// What the progress of a batch does in the form's log and settings: each
// file's start lines as it starts; once its group is done, its block (its
// name, then its held lines, and "エラー: " when it failed).
class FormBatchProgress final : public BatchProgress {
 public:
  FormBatchProgress(const std::vector<FileToConvert>& files, std::function<bool()> stop_requested,
                    std::function<void(const FileToConvert&)> starting, ProgressLog& log)
      : files_(files),
        held_(files.size()),
        stop_requested_(std::move(stop_requested)),
        starting_(std::move(starting)),
        log_(log) {}

  // One host a file, which holds its lines until its block is told.
  std::vector<ConversionHost> Hosts(EventPump& pump) {
    std::vector<ConversionHost> hosts;
    for (HeldFileLog& held : held_) hosts.push_back({held.log, held.warnings, pump});
    return hosts;
  }
  bool StopRequested() override { return stop_requested_(); }
  void Starting(size_t index) override { starting_(files_[index]); }
  void Converted(size_t index) override {
    ++converted_;
    TellBlock(index);
  }
  void Failed(size_t index, const std::exception& error) override {
    ++failed_;
    TellBlock(index);
    log_.Append(MessageText(Message::kLogError, {ErrorBoxText(error.what())}));
  }
  size_t ConvertedCount() const { return converted_; }
  size_t FailedCount() const { return failed_; }
  size_t WarningCount() const {
    size_t count = 0;
    for (const HeldFileLog& held : held_) count += held.warnings.Count();
    return count;
  }

 private:
  void TellBlock(size_t index) {
    log_.Append(ReadableName(files_[index].input));
    for (const std::string& line : held_[index].log.held) log_.Append(line);
  }

  const std::vector<FileToConvert>& files_;
  std::vector<HeldFileLog> held_;
  std::function<bool()> stop_requested_;
  std::function<void(const FileToConvert&)> starting_;
  ProgressLog& log_;
  size_t converted_ = 0;
  size_t failed_ = 0;
};

bool IsLineEnd(char byte) { return byte == '\r' || byte == '\n'; }

int HexDigit(char byte) {
  if (byte >= '0' && byte <= '9') return byte - '0';
  if (byte >= 'a' && byte <= 'f') return byte - 'a' + 10;
  if (byte >= 'A' && byte <= 'F') return byte - 'A' + 10;
  return -1;
}

// `text` with every "%XY" replaced by the byte it stands for; a '%' not
// followed by two hex digits stands for itself.
std::string PercentDecoded(std::string_view text) {
  std::string bytes;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '%' && i + 2 < text.size() && HexDigit(text[i + 1]) >= 0 &&
        HexDigit(text[i + 2]) >= 0) {
      bytes += static_cast<char>(HexDigit(text[i + 1]) * 16 + HexDigit(text[i + 2]));
      i += 2;
    } else {
      bytes += text[i];
    }
  }
  return bytes;
}

bool StartsWithIgnoringCase(std::string_view text, std::string_view prefix) {
  if (text.size() < prefix.size()) return false;
  for (size_t i = 0; i < prefix.size(); ++i) {
    const char folded = text[i] >= 'A' && text[i] <= 'Z' ? text[i] - 'A' + 'a' : text[i];
    if (folded != prefix[i]) return false;
  }
  return true;
}

// The bytes of the local file a "file:" URL names, or nothing when it names
// none: another scheme, another host than "localhost", no path.
std::optional<std::string> LocalFileOfUrl(std::string_view url) {
  constexpr std::string_view kScheme = "file:";
  if (!StartsWithIgnoringCase(url, kScheme)) return std::nullopt;
  url.remove_prefix(kScheme.size());
  // The query and the fragment are no part of the name.
  url = url.substr(0, url.find_first_of("?#"));
  if (url.starts_with("//")) {
    url.remove_prefix(2);
    const size_t path_start = std::min(url.find('/'), url.size());
    const std::string_view host = url.substr(0, path_start);
    constexpr std::string_view kLocalHost = "localhost";
    const bool local = host.empty() || (host.size() == kLocalHost.size() &&
                                        StartsWithIgnoringCase(host, kLocalHost));
    if (!local) return std::nullopt;
    url.remove_prefix(path_start);
  }
  std::string path = PercentDecoded(url);
#ifdef _WIN32
  // "file:///C:/site.sim" names C:/site.sim.
  if (path.size() >= 3 && path[0] == '/' && path[2] == ':') path.erase(0, 1);
#endif
  if (path.empty()) return std::nullopt;
  return path;
}

}  // namespace

std::string ErrorBoxText(std::string_view message) {
  std::string text(message);
  if (!text.empty() && static_cast<unsigned char>(text.back()) > '.') text += '.';
  return text;
}

std::string CleanPastedName(std::string_view pasted) {
  std::string name(pasted);
  std::erase_if(name, IsLineEnd);
  if (std::optional<std::string> file = LocalFileOfUrl(name)) return *file;
  return name;
}

ConversionForm::ConversionForm(FormView& view, FormDialogs& dialogs, EventPump& pump,
                               std::function<std::string()> settings_path, Env& env)
    : view_(view),
      dialogs_(dialogs),
      pump_(pump),
      settings_path_(std::move(settings_path)),
      env_(env) {}

std::vector<std::string> ConversionForm::DatumItems() {
  std::vector<std::string> items;
  for (const DatumLabel& label : kDatumLabels) items.emplace_back(label.in_list);
  return items;
}

std::vector<std::string> ConversionForm::ZoneItems(int datum_index) {
  const std::string datum = kDatumLabels[std::clamp(datum_index, 0, kDatumCount - 1)].in_zone;
  std::vector<std::string> items = {"なし"};
  for (const char* numeral : kZoneNumerals) {
    items.push_back("第 " + std::string(numeral) + " 系 (" + datum + ")");
  }
  return items;
}

std::vector<std::string> ConversionForm::EncodingItems() {
  std::vector<std::string> items = {"自動"};
  for (const TextEncoding encoding : kChosenEncodings) {
    items.emplace_back(EncodingLabel(encoding));
  }
  return items;
}

template <typename Handler>
void ConversionForm::Handle(Handler&& handler) {
  try {
    handler();
  } catch (const std::exception& error) {
    dialogs_.ShowError(ErrorBoxText(error.what()));
  }
}

void ConversionForm::Create() {
  Handle([this] {
    const StoredSettings settings = LoadSettings(settings_path_(), env_);
    input_ = settings.input;
    view_.ShowInputName(input_);
    output_ = settings.output;
    output_chosen_ = output_ != DerivedOutputName();
    view_.ShowOutputName(output_, false);

    const std::optional<PlaneZone> zone =
        settings.epsg_code ? PlaneZoneOf(*settings.epsg_code) : std::nullopt;
    datum_index_ =
        zone ? static_cast<int>(std::ranges::find(kDatums, zone->datum) - std::begin(kDatums)) : 0;
    zone_index_ = zone ? zone->zone : 0;
    view_.ShowDatum(datum_index_);
    view_.ShowZoneItems(ZoneItems(datum_index_));
    view_.ShowZone(zone_index_);

    encoding_index_ = 0;
    if (settings.encoding) {
      encoding_index_ =
          1 + static_cast<int>(std::ranges::find(kChosenEncodings, *settings.encoding) -
                               std::begin(kChosenEncodings));
    }
    view_.ShowEncoding(encoding_index_);

    view_.EnableStop(false);
    view_.ClearLog();
    view_.AppendLogLine(MessageText(Message::kWindowReady));
  });
}

void ConversionForm::InputEdited(const std::string& name) {
  if (InBatch()) {
    // The folder chosen for a batch is no output file's name.
    batch_inputs_.clear();
    output_chosen_ = false;
  }
  input_ = name;
  FollowInput(false);
}

void ConversionForm::OutputEdited(const std::string& name) {
  output_ = name;
  output_chosen_ = true;
  // Emptied: the input's output at once, selected, so that typing replaces it.
  if (output_.empty()) FollowInput(true);
}

void ConversionForm::ZoneChosen(int zone_index) {
  if (zone_index >= 0 && zone_index <= kZoneCount) zone_index_ = zone_index;
}

void ConversionForm::DatumChosen(int datum_index) {
  if (datum_index < 0 || datum_index >= kDatumCount) return;
  datum_index_ = datum_index;
  view_.ShowZoneItems(ZoneItems(datum_index_));
}

void ConversionForm::EncodingChosen(int encoding_index) {
  if (encoding_index >= 0 && encoding_index < kEncodingItemCount) encoding_index_ = encoding_index;
}

void ConversionForm::BrowseInput() {
  Handle([this] {
    const std::vector<std::string> chosen =
        dialogs_.ChooseFilesToOpen("SIMA File", last_input_choice_, FolderOfName(input_));
    if (chosen.empty()) return;
    last_input_choice_ = chosen.front();
    TakeInputFiles(chosen);
  });
}

void ConversionForm::BrowseOutput() {
  Handle([this] {
    // With no output yet, the dialog opens in the input's folder.
    const std::optional<std::string> chosen = dialogs_.ChooseFileToSave(
        last_output_choice_, FolderOfName(output_.empty() ? input_ : output_));
    if (!chosen) return;
    last_output_choice_ = *chosen;
    // A batch's output is the folder of the file chosen.
    output_ = InBatch() ? FolderOfName(*chosen) : *chosen;
    output_chosen_ = true;
    view_.ShowOutputName(output_, false);
  });
}

void ConversionForm::TakeInputFile(const std::string& full_name) {
  batch_inputs_.clear();
  input_ = full_name;
  output_chosen_ = false;
  view_.ShowInputName(input_);
  FollowInput(false);  // also when the box already showed this name
}

void ConversionForm::TakeInputFiles(const std::vector<std::string>& full_names) {
  Handle([&] {
    std::vector<std::string> files = InputFilesOf(env_, full_names);
    if (files.empty()) {
      dialogs_.ShowError(ErrorBoxText(MessageText(
          Message::kNoSimaFiles, {full_names.empty() ? "" : ReadableName(full_names.front())})));
      return;
    }
    if (files.size() == 1) {
      TakeInputFile(files.front());
      return;
    }
    batch_inputs_ = std::move(files);
    input_ = batch_inputs_.front();
    output_chosen_ = false;
    view_.ShowInputName(
        MessageText(Message::kFileList, {ReadableName(input_), batch_inputs_.size() - 1}));
    FollowInput(false);
  });
}

void ConversionForm::Convert() {
  // One run at a time: a click that arrives while a run is under way is ignored.
  if (ConversionRunning()) return;
  if (InBatch()) {
    ConvertBatch();
    return;
  }
  Handle([this] {
    if (!MayWriteOutput()) return;
    const StoredSettings settings{input_, output_, ChosenCoordinateSystem(), ChosenEncoding()};
    LogRunStart(input_, output_);
    ViewLog log(view_);
    ShownWarnings warnings(log);
    try {
      SaveSettings(settings_path_(), settings, env_);
      MapLayersSink map;
      {
        const ViewStateWhileAlive busy(view_, &FormView::ShowBusy);
        ConversionOutput output = ShapefileOutput(settings.output, settings.epsg_code);
        output.more_sinks.push_back(&map);
        RunConversion(settings.input, std::move(output), {log, warnings, pump_},
                      {.env = env_, .encoding = settings.encoding});
      }
      // An interruption that came once the files were being put in place
      // let the run end; it ends the program now.
      if (const int interrupt = TakeDeferredInterrupt()) RaiseDeferredInterrupt(interrupt);
      ShowRunMap(map.Finish(), settings, log, warnings.Lines());
      map_warnings_ = std::move(warnings.Shown());
    } catch (const std::exception& error) {
      log.Append(MessageText(Message::kLogError, {ErrorBoxText(error.what())}));
      if (map_status_) log.Append(MessageText(Message::kMapKept));
      throw;
    }
    // Asked to close during the run: no notice, the window closes at once.
    if (close_requested_during_run_) return;
    dialogs_.ShowNotice(warnings.Count() > 0
                            ? MessageText(Message::kConvertedWithWarnings, {warnings.Count()})
                            : MessageText(Message::kConverted));
  });
  // A close asked for during the run takes effect once the run is over.
  if (close_requested_during_run_ && !ConversionRunning()) view_.CloseWindow();
}

void ConversionForm::ShowRunMap(MapLayers layers, const StoredSettings& settings, ProgressLog& log,
                                const std::vector<int64_t>& warning_lines) {
  auto status = std::make_unique<MapStatus>(env_, settings.output, settings.epsg_code);
  const std::optional<PlaneToGeographic> zone =
      settings.epsg_code ? PlaneToGeographicOf(*settings.epsg_code) : std::nullopt;
  const MapBounds bounds = layers.Bounds();
  if (zone && !bounds.Empty()) {
    // The survey's X is north, the map's y.
    if (const std::optional<std::string> outside =
            OutsideJapanWarning(*zone, {bounds.min_y, bounds.max_y, bounds.min_x, bounds.max_x})) {
      log.Append(*outside);
    }
  }
  const std::string corner = status->CentreText(layers);
  map_status_ = std::move(status);
  view_.ShowMap(std::move(layers), warning_lines, corner);
}

std::string ConversionForm::MapPointerLine(MapPoint map, std::optional<MapHit> feature) {
  if (!map_status_) return PointerText(map, std::nullopt);
  return map_status_->PointerLine(map, feature);
}

std::string ConversionForm::MapPointName(uint32_t point) {
  return map_status_ ? map_status_->PointName(point) : std::string();
}

std::optional<int64_t> ConversionForm::WarningLineOf(std::string_view log_line) const {
  for (const ReportedWarning& warning : map_warnings_) {
    if (warning.text == log_line && warning.line_number > 0) return warning.line_number;
  }
  return std::nullopt;
}

void ConversionForm::ConvertBatch() {
  Handle([this] {
    if (output_.empty()) throw Failure(MessageText(Message::kEmptyOutputFolder));
    std::vector<FileToConvert> files;
    for (const std::string& input : batch_inputs_) {
      files.push_back(
          {input, InFolder(output_, FileNameOf(ChangeExtension(input, ".shp"))), nullptr});
    }
    if (!MayWriteBatch(files)) return;
    const std::optional<int> epsg_code = ChosenCoordinateSystem();
    const std::optional<TextEncoding> encoding = ChosenEncoding();
    // Saved once for the batch, as its first file's conversion: each save
    // is a durable commit of its own, which a batch pays once.
    SaveSettings(settings_path_(), {files.front().input, files.front().output, epsg_code, encoding},
                 env_);
    ViewLog log(view_);
    FormBatchProgress progress(
        files, [this] { return stop_requested_ || close_requested_during_run_; },
        [&](const FileToConvert& file) { LogRunStart(file.input, file.output); }, log);
    stop_requested_ = false;
    size_t reached = 0;
    {
      const ViewStateWhileAlive busy(view_, &FormView::ShowBusy);
      const ViewStateWhileAlive stoppable(view_, &FormView::EnableStop);
      reached = ConvertEach(files, epsg_code, progress.Hosts(pump_),
                            {.env = env_, .encoding = encoding}, progress);
    }
    std::string summary = MessageText(
        Message::kBatchSummary, {files.size(), progress.ConvertedCount(), progress.FailedCount()});
    if (reached < files.size()) {
      summary += MessageText(Message::kBatchStopped, {files.size() - reached});
    }
    log.Append(summary);
    if (const size_t warnings = progress.WarningCount(); warnings > 0) {
      summary += MessageText(Message::kBatchWarnings, {warnings});
    }
    if (progress.FailedCount() > 0) {
      dialogs_.ShowError(summary);
    } else if (!close_requested_during_run_) {
      dialogs_.ShowNotice(summary);
    }
  });
  if (close_requested_during_run_ && !ConversionRunning()) view_.CloseWindow();
}

void ConversionForm::Stop() {
  if (ConversionRunning() && InBatch()) stop_requested_ = true;
}

bool ConversionForm::CloseRequested() {
  if (!ConversionRunning()) return true;
  if (!close_requested_during_run_) view_.AppendLogLine(MessageText(Message::kWaitingForRun));
  close_requested_during_run_ = true;
  return false;
}

std::string ConversionForm::DerivedOutputName() const {
  if (InBatch()) return FolderOfName(input_);
  return input_.empty() ? std::string() : ChangeExtension(input_, ".shp");
}

void ConversionForm::FollowInput(bool selected) {
  if (output_chosen_ && !output_.empty()) return;
  output_chosen_ = false;
  output_ = DerivedOutputName();
  view_.ShowOutputName(output_, selected);
}

std::optional<int> ConversionForm::ChosenCoordinateSystem() const {
  // "なし" is no zone, whatever the datum list shows.
  if (zone_index_ <= 0) return std::nullopt;
  return ResolveSystem({.zone = zone_index_, .datum = kDatums[datum_index_], .srs = std::nullopt})
      .epsg_code;
}

std::optional<TextEncoding> ConversionForm::ChosenEncoding() const {
  if (encoding_index_ <= 0) return std::nullopt;
  return kChosenEncodings[encoding_index_ - 1];
}

bool ConversionForm::MayWriteOutput() const {
  // An empty name fails the run before it writes anything.
  if (input_.empty() || output_.empty()) return true;
  const StoredSettings last = LoadSettings(settings_path_(), env_);
  if ((last.input == input_ && last.output == output_) || !AnyLayerExists(env_, output_)) {
    return true;
  }
  return dialogs_.Ask(MessageText(Message::kAskOverwrite, {ReadableName(output_)}));
}

bool ConversionForm::MayWriteBatch(const std::vector<FileToConvert>& files) const {
  const StoredSettings last = LoadSettings(settings_path_(), env_);
  std::vector<std::string> replaced;
  for (const FileToConvert& file : files) {
    const bool made_last = last.input == file.input && last.output == file.output;
    if (!made_last && AnyLayerExists(env_, file.output)) replaced.push_back(file.output);
  }
  if (replaced.empty()) return true;
  const std::string first = ReadableName(replaced.front());
  return dialogs_.Ask(MessageText(
      Message::kAskOverwrite,
      {replaced.size() == 1 ? first
                            : MessageText(Message::kFileList, {first, replaced.size() - 1})}));
}

void ConversionForm::LogRunStart(const std::string& input, const std::string& output) {
  view_.AppendLogLine(MessageText(Message::kLogInput, {ReadableName(input)}));
  view_.AppendLogLine(MessageText(Message::kLogOutput, {ReadableName(output)}));
  const std::optional<int> epsg_code = ChosenCoordinateSystem();
  view_.AppendLogLine(epsg_code
                          ? MessageText(Message::kLogSystem, {ZoneItems(datum_index_)[zone_index_],
                                                              EpsgName(*epsg_code)})
                          : MessageText(Message::kLogNoSystem));
  if (const std::optional<TextEncoding> encoding = ChosenEncoding()) {
    view_.AppendLogLine(MessageText(Message::kLogEncoding, {EncodingLabel(*encoding)}));
  }
}

}  // namespace vastrel
