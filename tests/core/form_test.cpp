// The window core's rules, through a view and dialogs that record what the
// form shows and asks, with every file in memory (fuzz/memory_files.h): the
// same on Linux and on Windows.
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/conversion_run.h"
#include "engine/crs/esri_wkt.h"
#include "fuzz/memory_files.h"
#include "testing/recording.h"
#include "ui/core/conversion_form.h"
#include "ui/core/form_layout.h"
#include "ui/core/settings_file.h"

namespace vastrel {
namespace {

using Lines = std::vector<std::string>;

constexpr char kSettings[] = "/settings/vastrel.ini";
constexpr char kInput[] = "/data/site.sim";
constexpr char kOutput[] = "/data/out.shp";
constexpr char kOnePoint[] = "A01,1,P,1,2,3\r\n";

// A file name with Japanese in it, as the platform's names hold it: bytes of
// code page 932 on Linux (a name unpacked from a Windows archive; 5C is also
// '\'), UTF-8 on Windows.
#ifdef _WIN32
constexpr char kJapaneseBase[] = "\xE8\xA1\xA8\xE4\xB8\x80";  // 表一
#else
constexpr char kJapaneseBase[] = "\x95\x5C\x88\xEA";  // 表一
#endif

// What the controls show. `busy` is shared with the dialogs, which note it
// at each box.
class FakeView final : public FormView {
 public:
  explicit FakeView(bool& busy) : busy_(busy) {}

  void ShowInputName(const std::string& name) override { input = name; }
  void ShowOutputName(const std::string& name, bool selected) override {
    output = name;
    output_selected = selected;
  }
  void ShowZoneItems(const std::vector<std::string>& items) override { zone_items = items; }
  void ShowZone(int zone_index) override { zone = zone_index; }
  void ShowDatum(int datum_index) override { datum = datum_index; }
  void ShowEncoding(int encoding_index) override { encoding = encoding_index; }
  void ClearLog() override { log.clear(); }
  void AppendLogLine(const std::string& line) override { log.push_back(line); }
  void ShowBusy(bool busy) override { busy_ = busy; }
  void EnableStop(bool enabled) override { stop_enabled = enabled; }
  void CloseWindow() override { ++closes; }

  std::string input, output;
  bool output_selected = false;
  Lines zone_items;
  int zone = -1, datum = -1, encoding = -1;
  Lines log;
  int closes = 0;
  bool stop_enabled = true;  // until the form says

 private:
  bool& busy_;
};

struct OpenCall {
  std::string title, last_choice, start_folder;
  bool operator==(const OpenCall&) const = default;
};
struct SaveCall {
  std::string last_choice, start_folder;
  bool operator==(const SaveCall&) const = default;
};

// Answers the file dialogs from a queue (cancelled when it is empty) and the
// questions from another, and records every box.
class FakeDialogs final : public FormDialogs {
 public:
  explicit FakeDialogs(const bool& busy) : busy_(busy) {}

  // Several files when `chosen_files` holds them, else the next choice.
  std::vector<std::string> ChooseFilesToOpen(const std::string& title,
                                             const std::string& last_choice,
                                             const std::string& start_folder) override {
    opened.push_back({title, last_choice, start_folder});
    if (!chosen_files.empty()) return std::exchange(chosen_files, {});
    const std::optional<std::string> choice = NextChoice();
    if (!choice) return {};
    return {*choice};
  }
  std::optional<std::string> ChooseFileToSave(const std::string& last_choice,
                                              const std::string& start_folder) override {
    saved.push_back({last_choice, start_folder});
    return NextChoice();
  }
  void ShowNotice(const std::string& text) override {
    notices.push_back(text);
    busy_at_boxes.push_back(busy_);
  }
  void ShowError(const std::string& text) override {
    errors.push_back(text);
    busy_at_boxes.push_back(busy_);
  }
  // A question nobody expected fails the test and is declined.
  bool Ask(const std::string& question) override {
    questions.push_back(question);
    if (replies.empty()) {
      ADD_FAILURE() << "unexpected question: " << question;
      return false;
    }
    const bool reply = replies.front();
    replies.pop_front();
    return reply;
  }

  std::deque<std::optional<std::string>> choices;  // of the file dialogs
  std::deque<bool> replies;                        // to the questions
  Lines chosen_files;                              // in the open dialog, at once
  std::vector<OpenCall> opened;
  std::vector<SaveCall> saved;
  Lines notices, errors, questions;
  std::vector<bool> busy_at_boxes;

 private:
  std::optional<std::string> NextChoice() {
    if (choices.empty()) return std::nullopt;
    std::optional<std::string> choice = choices.front();
    choices.pop_front();
    return choice;
  }

  const bool& busy_;
};

// A start of the program: a form over a view of its own, created.
struct Window {
  Window(FormDialogs& dialogs, EventPump& pump, Env& env, bool& busy)
      : view(busy),
        form(
            view, dialogs, pump, [] { return std::string(kSettings); }, env) {
    form.Create();
  }

  // What the user types, pastes or empties: the box shows it, and the view
  // tells the form.
  void EditInput(const std::string& name) {
    view.input = name;
    form.InputEdited(name);
  }
  void EditOutput(const std::string& name) {
    view.output = name;
    form.OutputEdited(name);
  }

  FakeView view;
  ConversionForm form;
};

class FormTest : public ::testing::Test {
 protected:
  Window Start(EventPump& pump) { return Window(dialogs_, pump, files_, busy_); }
  Window Start() { return Start(pump_); }

  void Write(const std::string& path, const std::string& bytes) {
    std::map<std::string, std::string> content = files_.Content();
    content[path] = bytes;
    files_.Reset(content);
  }
  void Remove(const std::string& path) {
    std::map<std::string, std::string> content = files_.Content();
    content.erase(path);
    files_.Reset(content);
  }
  std::optional<std::string> Read(const std::string& path) const {
    const std::map<std::string, std::string> content = files_.Content();
    const auto found = content.find(path);
    if (found == content.end()) return std::nullopt;
    return found->second;
  }
  // The names of the files in /data, but for the inputs.
  Lines OutputFiles() const {
    Lines names;
    for (const auto& [path, bytes] : files_.Content()) {
      if (path.starts_with("/data/") && !path.ends_with(".sim")) names.push_back(path.substr(6));
    }
    return names;
  }
  // The files a run writes for the base name `base`, sorted.
  static Lines LayerFiles(const std::string& base, bool with_prj = false) {
    Lines names;
    for (const char* layer : {"", "_lin", "_sym"}) {
      for (const char* extension : {".cpg", ".dbf", ".prj", ".shp", ".shx"}) {
        if (with_prj || std::string_view(extension) != ".prj") {
          names.push_back(base + layer + extension);
        }
      }
    }
    std::sort(names.begin(), names.end());
    return names;
  }

  fuzz::MemoryFiles files_;
  bool busy_ = false;
  FakeDialogs dialogs_{busy_};
  NoEventPump pump_;
};

// The lines of a run that converted `input` into `output` without a
// coordinate system, up to its counts.
Lines RunStart(const std::string& input, const std::string& output) {
  return {"開始: " + input, "出力: " + output, "座標系: なし (.prj なし)"};
}

Lines Joined(Lines lines, const Lines& more) {
  lines.insert(lines.end(), more.begin(), more.end());
  return lines;
}

TEST_F(FormTest, FirstStartShowsEmptyNamesTheListsAndTheStartLine) {
  const Window window = Start();
  EXPECT_EQ(window.view.input, "");
  EXPECT_EQ(window.view.output, "");
  EXPECT_EQ(window.view.log, Lines({"開始"}));
  EXPECT_EQ(window.view.zone, 0);
  EXPECT_EQ(window.view.datum, 0);
  EXPECT_EQ(window.view.encoding, 0);
  ASSERT_EQ(window.view.zone_items.size(), 20u);
  EXPECT_EQ(window.view.zone_items[0], "なし");
  EXPECT_EQ(window.view.zone_items[1], "第 I 系 (JGD2011)");
  EXPECT_EQ(window.view.zone_items[9], "第 IX 系 (JGD2011)");
  EXPECT_EQ(window.view.zone_items[19], "第 XIX 系 (JGD2011)");
  EXPECT_TRUE(files_.Content().empty());  // nothing saved

  EXPECT_EQ(ConversionForm::DatumItems(), Lines({"JGD2011", "JGD2000", "日本測地系 (Tokyo)"}));
  EXPECT_EQ(ConversionForm::ZoneItems(1)[4], "第 IV 系 (JGD2000)");
  EXPECT_EQ(ConversionForm::ZoneItems(2)[9], "第 IX 系 (日本測地系)");
  EXPECT_EQ(ConversionForm::EncodingItems(), Lines({"自動", "Shift_JIS", "UTF-8", "EUC-JP"}));
}

TEST_F(FormTest, OutputFollowsTheInputUntilTheUserChoosesOne) {
  Window window = Start();
  struct Step {
    const char* what;
    std::function<void()> act;
    std::string input, output;
    bool selected = false;  // the output box's name, chosen so that typing replaces it
  };
  const Step steps[] = {
      {"typed input", [&] { window.EditInput("/a/site.sim"); }, "/a/site.sim", "/a/site.shp"},
      {"pasted input", [&] { window.EditInput("/b/next.SIM"); }, "/b/next.SIM", "/b/next.shp"},
      {"emptied input", [&] { window.EditInput(""); }, "", ""},
      {"typed again", [&] { window.EditInput("/c/x"); }, "/c/x", "/c/x.shp"},
      {"typed output", [&] { window.EditOutput("/mine/out.shp"); }, "/c/x", "/mine/out.shp"},
      {"input after a typed output", [&] { window.EditInput("/d/y.sim"); }, "/d/y.sim",
       "/mine/out.shp"},
      {"browsed output",
       [&] {
         dialogs_.choices = {"/saved/there"};
         window.form.BrowseOutput();
       },
       "/d/y.sim", "/saved/there"},
      {"input after a browsed output", [&] { window.EditInput("/d/y.simz"); }, "/d/y.simz",
       "/saved/there"},
      {"emptied output", [&] { window.EditOutput(""); }, "/d/y.simz", "/d/y.shp", true},
      {"typed over the followed output", [&] { window.EditOutput("/m.shp"); }, "/d/y.simz",
       "/m.shp"},
      {"emptied again", [&] { window.EditOutput(""); }, "/d/y.simz", "/d/y.shp", true},
      {"input after an emptied output", [&] { window.EditInput("/e/w.sim"); }, "/e/w.sim",
       "/e/w.shp"},
      {"typed output again", [&] { window.EditOutput("/e/w.shpx"); }, "/e/w.sim", "/e/w.shpx"},
      {"browsed input",
       [&] {
         dialogs_.choices = {"/f/v.sim"};
         window.form.BrowseInput();
       },
       "/f/v.sim", "/f/v.shp"},
      {"input after a browsed input", [&] { window.EditInput("/g/u.sim"); }, "/g/u.sim",
       "/g/u.shp"},
      {"cancelled browse", [&] { window.form.BrowseInput(); }, "/g/u.sim", "/g/u.shp"},
      {"output emptied with no input",
       [&] {
         window.EditInput("");
         window.EditOutput("");
       },
       "", "", true},
  };
  for (const Step& step : steps) {
    step.act();
    EXPECT_EQ(window.view.input, step.input) << step.what;
    EXPECT_EQ(window.view.output, step.output) << step.what;
    EXPECT_EQ(window.form.InputName(), step.input) << step.what;
    EXPECT_EQ(window.form.OutputName(), step.output) << step.what;
    if (step.selected) {
      EXPECT_TRUE(window.view.output_selected) << step.what;
    }
  }
  EXPECT_TRUE(files_.Content().empty());
}

// Names loaded at the start follow when the output is the input's own.
TEST_F(FormTest, LoadedOutputFollowsOnlyWhenItIsTheInputsOwn) {
  struct Case {
    std::string output;
    std::string after_typing;
  };
  const Case cases[] = {
      {"/a/site.shp", "/a/site2.shp"}, {"", "/a/site2.shp"}, {"/b/out.shp", "/b/out.shp"}};
  for (const Case& c : cases) {
    SaveSettings(kSettings, {"/a/site.sim", c.output}, files_);
    Window window = Start();
    EXPECT_EQ(window.view.input, "/a/site.sim");
    EXPECT_EQ(window.view.output, c.output);
    window.EditInput("/a/site2.sim");
    EXPECT_EQ(window.view.output, c.after_typing) << c.output;
  }
}

TEST_F(FormTest, BrowsingOpensInTheBoxesFoldersAndRemembersEachDialogsChoice) {
  Window window = Start();
  window.EditOutput("/chosen/before.shp");
  dialogs_.choices = {"/data.old/site", std::nullopt, "/out/result", "/data/表.sim"};
  window.form.BrowseInput();
  EXPECT_EQ(window.view.input, "/data.old/site");
  EXPECT_EQ(window.view.output, "/data.old/site.shp");
  window.form.BrowseOutput();  // cancelled: nothing changes
  EXPECT_EQ(window.view.output, "/data.old/site.shp");
  window.form.BrowseOutput();
  EXPECT_EQ(window.view.output, "/out/result");
  window.form.BrowseInput();
  EXPECT_EQ(window.view.input, "/data/表.sim");
  EXPECT_EQ(window.view.output, "/data/表.shp");
  window.form.BrowseOutput();  // cancelled
  // A bare name has no folder to open in.
  window.EditInput("site.sim");
  window.form.BrowseInput();  // cancelled

  // Each dialog opens in the folder of its box's name, with its own last
  // choice, never the boxes' names.
  EXPECT_EQ(dialogs_.opened, std::vector<OpenCall>({{"SIMA File", "", ""},
                                                    {"SIMA File", "/data.old/site", "/data.old"},
                                                    {"SIMA File", "/data/表.sim", ""}}));
  EXPECT_EQ(dialogs_.saved, std::vector<SaveCall>(
                                {{"", "/data.old"}, {"", "/data.old"}, {"/out/result", "/data"}}));
  EXPECT_TRUE(files_.Content().empty());
  EXPECT_EQ(window.view.log, Lines({"開始"}));  // browsing starts no run

  // With the output box empty, the save dialog opens in the input's folder;
  // a name in the root folder opens there.
  SaveSettings(kSettings, {"/in/a.sim", ""}, files_);
  Window next = Start();
  next.form.BrowseOutput();
  EXPECT_EQ(dialogs_.saved.back(), SaveCall({"", "/in"}));
  next.EditInput("/root.sim");
  next.form.BrowseInput();
  EXPECT_EQ(dialogs_.opened.back(), OpenCall({"SIMA File", "", "/"}));
}

TEST_F(FormTest, ConvertSavesConvertsLogsAndNotifies) {
  Write(kInput,
        "A01,1,P,0,0,0\r\nA01,2,Q,0,1,0\r\nA01,3,R,1,1,0\r\n"
        "D00,1,L,1\r\nB01,1\r\nB01,2\r\nB01,3\r\nD99\r\n");
  Window window = Start();
  window.EditInput(kInput);
  window.EditOutput(kOutput);
  window.form.Convert();
  window.form.Convert();

  const StoredSettings saved = LoadSettings(kSettings, files_);
  EXPECT_EQ(saved.input, kInput);
  EXPECT_EQ(saved.output, kOutput);
  EXPECT_EQ(OutputFiles(), LayerFiles("out"));
  // Each run names its input, its output and the coordinate system.
  const Lines run =
      Joined(RunStart(kInput, kOutput), {"画地面数:1", "画地線数:0", "座標データ数:3", "終了"});
  EXPECT_EQ(window.view.log, Joined(Joined({"開始"}, run), run));
  EXPECT_EQ(dialogs_.notices, Lines({"変換終了", "変換終了"}));
  EXPECT_TRUE(dialogs_.errors.empty());

  // The next start shows the names of the last conversion.
  const Window next = Start();
  EXPECT_EQ(next.view.input, kInput);
  EXPECT_EQ(next.view.output, kOutput);
  EXPECT_EQ(next.view.log, Lines({"開始"}));
}

// A file of the command line, or dropped, is the input as a browsed one is;
// taking it runs nothing and saves nothing.
TEST_F(FormTest, TakenFileIsTheInputAndConvertsBesideItself) {
  SaveSettings(kSettings, {"/last/in.sim", "/last/out.shp"}, files_);
  const std::string saved = *Read(kSettings);
  Write(kInput, kOnePoint);
  Window window = Start();
  window.EditOutput("/mine/out.shp");
  window.form.TakeInputFile(kInput);
  EXPECT_EQ(window.view.input, kInput);
  EXPECT_EQ(window.view.output, "/data/site.shp");
  EXPECT_EQ(window.view.log, Lines({"開始"}));
  EXPECT_EQ(*Read(kSettings), saved);

  window.form.Convert();
  EXPECT_EQ(OutputFiles(), LayerFiles("site"));
  EXPECT_EQ(dialogs_.notices, Lines({"変換終了"}));
}

// A name with Japanese in it (Shift_JIS bytes on Linux) converts that very
// file; the log shows it readably, the settings keep it.
TEST_F(FormTest, JapaneseNamedFileIsConvertedAndKept) {
  const std::string base = kJapaneseBase;
  const std::string input = "/data/" + base + ".sim";
  Write(input, kOnePoint);
  Window window = Start();
  window.form.TakeInputFile(input);
  EXPECT_EQ(window.view.output, "/data/" + base + ".shp");
  window.form.Convert();
  EXPECT_EQ(dialogs_.notices, Lines({"変換終了"}));
  EXPECT_EQ(window.view.log[1], "開始: /data/表一.sim");
  EXPECT_EQ(window.view.log[2], "出力: /data/表一.shp");
  EXPECT_EQ(OutputFiles(), LayerFiles(base));
  EXPECT_EQ(LoadSettings(kSettings, files_).input, input);
  EXPECT_EQ(LoadSettings(kSettings, files_).output, "/data/" + base + ".shp");

  // The next start converts them again, without asking: it made them.
  Window next = Start();
  EXPECT_EQ(next.view.input, input);
  next.form.Convert();
  EXPECT_EQ(dialogs_.notices, Lines({"変換終了", "変換終了"}));
  EXPECT_TRUE(dialogs_.errors.empty());
}

// A name whose bytes are neither UTF-8 nor code page 932 is converted all
// the same; the log and the question name it with its bytes escaped.
TEST_F(FormTest, LogAndQuestionNameUndecodableNamesByTheirBytes) {
  const std::string input = "/data/\xFF\xFE.sim";
  Write(input, kOnePoint);
  Window window = Start();
  window.form.TakeInputFile(input);
  window.form.Convert();
  EXPECT_EQ(Lines(window.view.log.begin() + 1, window.view.log.begin() + 3),
            Lines({"開始: /data/\\xFF\\xFE.sim", "出力: /data/\\xFF\\xFE.shp"}));
  EXPECT_TRUE(Read("/data/\xFF\xFE_sym.dbf"));

  // Its layers, made from another input, are named so in the question.
  Write(kInput, kOnePoint);
  window.form.TakeInputFile(kInput);
  window.EditOutput("/data/\xFF\xFE.shp");
  dialogs_.replies = {false};
  window.form.Convert();
  EXPECT_EQ(dialogs_.questions, Lines({"既存の /data/\\xFF\\xFE.shp を上書きしますか"}));
  EXPECT_EQ(dialogs_.notices, Lines({"変換終了"}));
  EXPECT_TRUE(dialogs_.errors.empty());
}

// Layers that the last conversion did not make from this input into this
// output are replaced only when the user says so.
TEST_F(FormTest, ReplacingLayersOfAnotherInputAsksFirst) {
  const std::string other = "/data/other.sim";
  struct Case {
    const char* what;
    std::optional<StoredSettings> last;  // the settings file; none: no file
    const char* existing;                // a file beside the input; nullptr: none
    std::optional<bool> reply;           // to the question; none: not asked
  };
  const Case cases[] = {
      {"another input, はい", StoredSettings{other, kOutput}, "out.shp", true},
      {"another input, いいえ", StoredSettings{other, kOutput}, "out.shp", false},
      {"this input into another output", StoredSettings{kInput, "/data/else.shp"}, "out.dbf",
       false},
      {"the lines' index only", StoredSettings{other, kOutput}, "out_lin.shx", false},
      {"the points' table only", StoredSettings{other, kOutput}, "out_sym.dbf", false},
      {"no settings file yet", std::nullopt, "out.shp", false},
      {"the same input into the same output", StoredSettings{kInput, kOutput}, "out.shp", {}},
      {"no layer file, a .prj only", StoredSettings{other, kOutput}, "out.prj", {}},
      {"nothing there", StoredSettings{other, kOutput}, nullptr, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    files_.Reset({{kInput, kOnePoint}});
    if (c.last) SaveSettings(kSettings, *c.last, files_);
    if (c.existing) Write(std::string("/data/") + c.existing, "earlier");
    const std::map<std::string, std::string> before = files_.Content();
    dialogs_.questions.clear();
    dialogs_.notices.clear();
    if (c.reply) dialogs_.replies = {*c.reply};

    Window window = Start();
    window.EditInput(kInput);
    window.EditOutput(kOutput);
    window.form.Convert();

    EXPECT_EQ(dialogs_.questions,
              c.reply ? Lines({"既存の /data/out.shp を上書きしますか"}) : Lines());
    if (c.reply.value_or(true)) {
      EXPECT_EQ(dialogs_.notices, Lines({"変換終了"}));
      EXPECT_EQ(window.view.log.size(), 8u);
      EXPECT_EQ(LoadSettings(kSettings, files_).input, kInput);
      EXPECT_EQ(LoadSettings(kSettings, files_).output, kOutput);
    } else {
      // Declined: nothing runs, nothing is saved, the log stays as it was.
      EXPECT_TRUE(dialogs_.notices.empty());
      EXPECT_EQ(window.view.log, Lines({"開始"}));
      EXPECT_TRUE(files_.Content() == before);
    }
  }
  EXPECT_TRUE(dialogs_.errors.empty());
}

// A link among the layers counts as a layer, also one that leads nowhere.
TEST_F(FormTest, QuestionLooksAtLinksThemselves) {
  struct LinkStatus final : public EnvWrapper {
    explicit LinkStatus(Env& files) : EnvWrapper(files) {}
    int Status(const std::string& path, FileStatus* status, bool follow_links) override {
      if (path != "/data/out.shx") return EnvWrapper::Status(path, status, follow_links);
      if (follow_links) {
        errno = ENOENT;
        return -1;
      }
      *status = {};
      status->kind = FileStatus::Kind::kLink;
      return 0;
    }
  } files(files_);
  files_.Reset({{kInput, kOnePoint}});
  SaveSettings(kSettings, {"/data/other.sim", kOutput}, files_);
  bool busy = false;
  Window window(dialogs_, pump_, files, busy);
  window.EditInput(kInput);
  window.EditOutput(kOutput);
  dialogs_.replies = {false};
  window.form.Convert();
  EXPECT_EQ(dialogs_.questions, Lines({"既存の /data/out.shp を上書きしますか"}));
}

// The encoding chosen reaches the run, the settings file (its own key in
// the section of the zone) and the next start.
TEST_F(FormTest, EncodingIsChosenPassedToTheRunAndKept) {
  // 東京駅 in EUC-JP; read as Shift_JIS it is half-width katakana.
  Write(kInput, "A01,1,\xC5\xEC\xB5\xFE\xB1\xD8,1,2,3\r\n");
  const std::string key = "\x95\xB6\x8E\x9A\x83\x52\x81\x5B\x83\x68=";  // 文字コード=
  struct Case {
    int chosen;          // in EncodingItems()
    const char* stored;  // the key's value; nullptr: no key
    std::string name;    // the point's name in its table (Shift_JIS)
  };
  const Case cases[] = {
      {3, "EUC-JP", "\x93\x8C\x8B\x9E\x89\x77"},  // 東京駅
      {1, "Shift_JIS", "\xC5\xEC\xB5\xFE\xB1\xD8"},
      {2, "UTF-8", "\x81\xAC\x81\xAC\x81\xAC\x81\xAC\x81\xAC\x81\xAC"},  // 〓 for each byte
      {0, nullptr, "\xC5\xEC\xB5\xFE\xB1\xD8"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.chosen);
    {
      Window window = Start();
      window.EditInput(kInput);
      window.EditOutput(kOutput);
      window.form.EncodingChosen(c.chosen);
      window.form.Convert();
      // After the lines of the input, the output and the coordinate system.
      ASSERT_GE(window.view.log.size(), 5u);
      EXPECT_EQ(window.view.log[4].starts_with("文字コード: "), c.stored != nullptr);
      if (c.stored != nullptr) {
        EXPECT_EQ(window.view.log[4], "文字コード: " + std::string(c.stored));
      }
    }
    EXPECT_NE(Read("/data/out_sym.dbf")->find(c.name), std::string::npos);
    const std::string settings = *Read(kSettings);
    const size_t line = settings.find(key);
    EXPECT_EQ(line == std::string::npos, c.stored == nullptr);
    if (c.stored != nullptr) {
      EXPECT_EQ(settings.substr(line + key.size()), std::string(c.stored) + "\r\n");
      // In the section of the zone, 変換後.
      EXPECT_LT(settings.find("[\x95\xCF\x8A\xB7\x8C\xE3]"), line);
    }
    EXPECT_EQ(Start().view.encoding, c.chosen);
  }

  // A value written by hand counts in any letter case; an unknown one is 自動.
  const std::pair<const char*, int> hand_written[] = {{"euc-jp", 3}, {"latin-1", 0}};
  for (const auto& [value, shown] : hand_written) {
    Write(kSettings, "[\x95\xCF\x8A\xB7\x8C\xE3]\r\n" + key + value + "\r\n");
    EXPECT_EQ(Start().view.encoding, shown) << value;
  }
  // An index outside the list changes nothing.
  dialogs_.replies = {true};  // the layers are not the last conversion's
  Window window = Start();
  window.form.EncodingChosen(4);
  window.form.EncodingChosen(-1);
  window.EditInput(kInput);
  window.EditOutput(kOutput);
  window.form.Convert();
  ASSERT_GE(window.view.log.size(), 5u);
  EXPECT_FALSE(window.view.log[4].starts_with("文字コード: ")) << window.view.log[4];
  EXPECT_TRUE(dialogs_.errors.empty());
}

TEST_F(FormTest, CoordinateSystemIsChosenSavedAndLoaded) {
  Write(kInput, kOnePoint);
  {
    Window window = Start();
    window.form.DatumChosen(2);
    EXPECT_EQ(window.view.zone_items[9], "第 IX 系 (日本測地系)");
    window.EditInput(kInput);
    window.EditOutput(kOutput);
    window.form.ZoneChosen(19);
    window.form.DatumChosen(1);
    // The zone stays when the datum changes; its label follows the datum.
    EXPECT_EQ(window.view.zone_items[19], "第 XIX 系 (JGD2000)");
    window.form.ZoneChosen(20);  // outside the list: nothing changes
    window.form.DatumChosen(3);
    EXPECT_EQ(window.view.zone_items[19], "第 XIX 系 (JGD2000)");
    window.form.Convert();
    EXPECT_EQ(window.view.log[3], "座標系: 第 XIX 系 (JGD2000), EPSG:2461");
  }
  EXPECT_EQ(LoadSettings(kSettings, files_).epsg_code, 2461);
  EXPECT_NE(Read(kSettings)->find("\x8D\xC0\x95\x57\x8C\x6E=EPSG:2461\r\n"),
            std::string::npos);  // 座標系
  EXPECT_EQ(OutputFiles(), LayerFiles("out", /*with_prj=*/true));
  EXPECT_EQ(*Read("/data/out_sym.prj"), EsriWktForEpsg(2461));

  // The next start shows it; "なし" removes the key and the .prj files.
  Window next = Start();
  EXPECT_EQ(next.view.zone, 19);
  EXPECT_EQ(next.view.datum, 1);
  EXPECT_EQ(next.view.zone_items[19], "第 XIX 系 (JGD2000)");
  next.form.ZoneChosen(0);
  next.form.Convert();
  const std::string names_only =
      "[\x95\xCF\x8A\xB7\x91\x4F]\r\n\x83\x74\x83\x40\x83\x43\x83\x8B\x96\xBC=" +
      std::string(kInput) +
      "\r\n[\x95\xCF\x8A\xB7\x8C\xE3]\r\n\x83\x74\x83\x40\x83\x43\x83\x8B\x96\xBC=" + kOutput +
      "\r\n";
  EXPECT_EQ(*Read(kSettings), names_only);
  EXPECT_EQ(OutputFiles(), LayerFiles("out"));
  EXPECT_EQ(dialogs_.notices, Lines({"変換終了", "変換終了"}));
  EXPECT_TRUE(dialogs_.errors.empty());

  // A code of no zone, written by hand, shows as "なし" on JGD2011.
  Write(kSettings, names_only + "\x8D\xC0\x95\x57\x8C\x6E=EPSG:4326\r\n");
  const Window third = Start();
  EXPECT_EQ(third.view.zone, 0);
  EXPECT_EQ(third.view.datum, 0);
}

// Warnings come before the counts of their run: the first 20, then a line
// that counts the rest. The completion box counts them all.
TEST_F(FormTest, WarningsGoToTheLogBeforeTheCountsAndIntoTheNotice) {
  struct Case {
    int undefined_vertices;
    const char* more;  // nullptr: no such line
  };
  const Case cases[] = {{1000, "警告はほかに 980 件あります"},
                        {21, "警告はほかに 1 件あります"},
                        {20, nullptr},
                        {1, nullptr}};
  Window window = Start();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.undefined_vertices);
    std::string survey = "D00,1,L,2\r\n";
    for (int v = 0; v < c.undefined_vertices; ++v) {
      survey += "B01," + std::to_string(v + 1) + "\r\n";
    }
    Write(kInput, survey + "D99\r\n");
    window.EditInput(kInput);
    window.EditOutput(kOutput);
    const size_t earlier_lines = window.view.log.size();
    window.form.Convert();

    Lines expected = RunStart(kInput, kOutput);
    for (int v = 0; v < std::min(c.undefined_vertices, 20); ++v) {
      expected.push_back("警告: " + std::to_string(v + 2) + " 行目: 点番号 " +
                         std::to_string(v + 1) +
                         " の点は A01 で定義されていません: 画地の頂点から外しました");
    }
    if (c.more != nullptr) expected.push_back(c.more);
    expected = Joined(expected, {"画地面数:0", "画地線数:1", "座標データ数:0", "終了"});
    EXPECT_EQ(Lines(window.view.log.begin() + static_cast<std::ptrdiff_t>(earlier_lines),
                    window.view.log.end()),
              expected);
    EXPECT_EQ(dialogs_.notices, Lines({"変換終了\n警告 " + std::to_string(c.undefined_vertices) +
                                       " 件 (ログを参照)"}));
    dialogs_.notices.clear();
  }
  EXPECT_TRUE(dialogs_.errors.empty());
}

TEST_F(FormTest, ErrorsAreShownAndTheEarlierOutputStays) {
  struct Case {
    std::string survey;  // written to other.sim
    std::string input;
    std::string output;
    std::string shown;
    // Whether the run asks before replacing out.shp (answered はい): the last
    // conversion was of another input or into another output.
    bool asked;
  };
  const std::string other = "/data/other.sim";
  const Case cases[] = {
      {"A01,x,P,1,2,3\r\n", other, kOutput, "1 行目 A01 の点番号: 'x' は整数ではありません.", true},
      {"A01,1,P,1,2,3\r\nD00,1,L,1\r\nB01,1\r\nB01,y\r\n", other, kOutput,
       "4 行目 B01 の点番号: 'y' は整数ではありません.", false},
      {"", "/data/missing.sim", kOutput,
       "/data/missing.sim を開けません: ファイルが見つかりません.", true},
      {"", "", kOutput, "入力ファイル名が空です.", false},
      {kOnePoint, kOutput, kOutput,
       "入力ファイル /data/out.shp は出力ファイル /data/out.shp と同じファイルです.", true},
  };
  // The output of an earlier run, which no failed run may touch.
  Write(kInput, "A01,1,P,1,2,3\r\nD00,1,L,1\r\nB01,1\r\nD99\r\n");
  Window window = Start();
  window.EditInput(kInput);
  window.EditOutput(kOutput);
  window.form.Convert();
  const Lines notices = {"変換終了\n警告 1 件 (ログを参照)"};  // a lot of one vertex
  ASSERT_EQ(dialogs_.notices, notices);
  const std::map<std::string, std::string> earlier = files_.Content();
  Lines log = window.view.log;
  EXPECT_EQ(log.back(), "終了");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.shown);
    dialogs_.errors.clear();
    dialogs_.questions.clear();
    if (c.asked) dialogs_.replies = {true};
    if (c.input == other) Write(other, c.survey);
    window.EditInput(c.input);
    window.EditOutput(c.output);
    window.form.Convert();
    EXPECT_EQ(dialogs_.errors, Lines({c.shown}));
    EXPECT_EQ(dialogs_.questions.size(), c.asked ? 1u : 0u);
    // The failure follows its run's first lines, as the box shows it; the
    // map of the first run stays, and the log says so.
    log = Joined(Joined(log, RunStart(c.input, c.output)),
                 {"エラー: " + c.shown, "地図は前回の結果のままです"});
    std::map<std::string, std::string> files = files_.Content();
    files.erase(other);
    files.erase(kSettings);
    std::map<std::string, std::string> expected = earlier;
    expected.erase(kSettings);
    EXPECT_TRUE(files == expected);
  }
  EXPECT_EQ(dialogs_.notices, notices);
  EXPECT_EQ(window.view.log, log);
}

// An output box left empty by the last conversion (the user cannot empty it
// while there is an input: it follows the input then) fails the run.
TEST_F(FormTest, EmptyOutputFailsTheRun) {
  Write(kInput, kOnePoint);
  SaveSettings(kSettings, {kInput, ""}, files_);
  Window window = Start();
  EXPECT_EQ(window.view.output, "");
  window.form.Convert();
  EXPECT_EQ(dialogs_.errors, Lines({"出力ファイル名が空です."}));
  EXPECT_EQ(window.view.log,
            Joined(Joined({"開始"}, RunStart(kInput, "")), {"エラー: 出力ファイル名が空です."}));
  EXPECT_TRUE(OutputFiles().empty());
}

// A settings file that cannot be replaced stops the run before it starts.
TEST_F(FormTest, SettingsFileThatCannotBeWrittenStopsTheConversion) {
  SaveSettings(kSettings, {"a", "b"}, files_);
  Write(kInput, kOnePoint);
  const std::map<std::string, std::string> before = files_.Content();
  Window window = Start();
  window.EditInput(kInput);
  window.EditOutput(kOutput);
  files_.FailChange(1, EACCES);  // the settings file's temporary
  window.form.Convert();
  const std::string refusal = std::string(kSettings) + " に書き込めません.";
  EXPECT_EQ(dialogs_.errors, Lines({refusal}));
  EXPECT_TRUE(dialogs_.notices.empty());
  EXPECT_TRUE(files_.Content() == before);
  EXPECT_EQ(window.view.log.back(), "エラー: " + refusal);
}

// The busy cursor shows during a run, and never over a box.
TEST_F(FormTest, BusyWhileARunIsUnderWayOnly) {
  struct Case {
    std::string survey;
    bool fails;
  };
  const Case cases[] = {
      {kOnePoint, false},
      {"A01,1,P,1,2,3\r\nA01,x,P,1,2,3\r\n", true},  // fails after the first pump
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.survey);
    dialogs_.busy_at_boxes.clear();
    Write(kInput, c.survey);
    std::optional<bool> busy_during_run;
    testing::CallbackPump pump(1, [&] { busy_during_run = busy_; });
    Window window = Start(pump);
    window.EditInput(kInput);
    window.EditOutput(kOutput);
    window.form.Convert();
    EXPECT_EQ(busy_during_run, true);
    EXPECT_EQ(dialogs_.busy_at_boxes, std::vector<bool>({false}));
    EXPECT_FALSE(busy_);
    EXPECT_EQ(dialogs_.errors.size(), c.fails ? 1u : 0u);
  }
}

TEST_F(FormTest, ClicksEditsAndCloseDuringARunWaitForItsEnd) {
  std::string survey;
  for (int n = 1; n <= 200; ++n) survey += "A01," + std::to_string(n) + ",P,1,2,3\r\n";
  Write(kInput, survey);
  Window* window = nullptr;
  bool ran_during_run = false;
  // These arrive through the pump while the run is under way.
  testing::CallbackPump pump(10, [&] {
    ran_during_run = ConversionRunning();
    window->form.Convert();  // ignored
    window->EditInput("/edited/after/start.sim");
    EXPECT_FALSE(window->form.CloseRequested());  // waits for the run
    EXPECT_FALSE(window->form.CloseRequested());  // said once
    EXPECT_EQ(window->view.closes, 0);
  });
  Window started = Start(pump);
  window = &started;
  started.EditInput(kInput);
  started.EditOutput(kOutput);
  started.form.Convert();

  EXPECT_TRUE(ran_during_run);
  EXPECT_EQ(started.view.closes, 1);
  EXPECT_TRUE(started.form.CloseRequested());
  EXPECT_TRUE(dialogs_.notices.empty());
  EXPECT_TRUE(dialogs_.errors.empty());
  EXPECT_EQ(started.view.log, Joined(Joined({"開始"}, RunStart(kInput, kOutput)),
                                     {"変換の終了を待っています…", "画地面数:0", "画地線数:0",
                                      "座標データ数:200", "終了"}));
  EXPECT_EQ(started.view.input, "/edited/after/start.sim");
  EXPECT_EQ(OutputFiles(), LayerFiles("out"));
  EXPECT_EQ(LoadSettings(kSettings, files_).input, kInput);
}

// A close asked for during a run that fails: the error box, then the close.
TEST_F(FormTest, CloseDuringARunThatFailsShowsTheErrorFirst) {
  Write(kInput, "A01,1,P,1,2,3\r\nA01,x,P,1,2,3\r\n");
  Window* window = nullptr;
  testing::CallbackPump pump(1, [&] { window->form.CloseRequested(); });
  Window started = Start(pump);
  window = &started;
  started.EditInput(kInput);
  started.EditOutput(kOutput);
  started.form.Convert();
  EXPECT_EQ(dialogs_.errors, Lines({"2 行目 A01 の点番号: 'x' は整数ではありません."}));
  EXPECT_EQ(started.view.closes, 1);
}

// Three chosen files, one of which fails: they are converted into the
// folder as one batch, each file's start lines as it starts and its block
// (its name, then its counts or its error) once the group is committed; the
// failure stops only its own file and one box sums up.
TEST_F(FormTest, BatchConvertsEachFileIntoTheFolderAndSumsUp) {
  const std::string a = "/data/a.sim", b = "/data/b.sim", c = "/data/c.sim";
  Write(a, kOnePoint);
  Write(b, "A01,x,P,1,2,3\r\n");
  Write(c, "A01,1,P,1,2,3\r\nD00,1,L,1\r\nB01,1\r\nD99\r\n");  // a lot of one vertex
  Write("/delivered/readme.txt", "");
  std::optional<bool> stop_enabled_during_run;
  Window* window = nullptr;
  testing::CallbackPump pump(1, [&] { stop_enabled_during_run = window->view.stop_enabled; });
  Window started = Start(pump);
  window = &started;
  EXPECT_FALSE(started.view.stop_enabled);
  dialogs_.chosen_files = {a, b, c};
  started.form.BrowseInput();
  EXPECT_EQ(started.view.input, "/data/a.sim ほか 2 件");
  EXPECT_EQ(started.view.output, "/data");
  started.EditOutput("/delivered");
  started.form.Convert();

  EXPECT_EQ(stop_enabled_during_run, true);
  EXPECT_FALSE(started.view.stop_enabled);
  const Lines counts_of_a = {"画地面数:0", "画地線数:0", "座標データ数:1", "終了"};
  const Lines& log = started.view.log;
  const Lines starts = Joined(
      Joined(Joined({"開始"}, RunStart(a, "/delivered/a.shp")), RunStart(b, "/delivered/b.shp")),
      RunStart(c, "/delivered/c.shp"));
  const Lines blocks_of_a_and_b = Joined(
      Joined({a}, counts_of_a), {b, "エラー: 1 行目 A01 の点番号: 'x' は整数ではありません."});
  ASSERT_GE(log.size(), starts.size() + blocks_of_a_and_b.size() + 3);
  EXPECT_EQ(Lines(log.begin(), log.begin() + starts.size()), starts);
  EXPECT_EQ(
      Lines(log.begin() + starts.size(), log.begin() + starts.size() + blocks_of_a_and_b.size()),
      blocks_of_a_and_b);
  // c's block: its name, its warning, its counts.
  const Lines block_of_c(log.begin() + starts.size() + blocks_of_a_and_b.size(), log.end() - 1);
  ASSERT_EQ(block_of_c.size(), 6u);
  EXPECT_EQ(block_of_c.front(), c);
  EXPECT_EQ(block_of_c.back(), "終了");
  EXPECT_EQ(log.back(), "3 件: 2 件変換、1 件エラー");
  EXPECT_EQ(dialogs_.errors, Lines({"3 件: 2 件変換、1 件エラー\n警告 1 件 (ログを参照)"}));
  EXPECT_TRUE(dialogs_.notices.empty());
  Lines delivered;
  for (const auto& [path, bytes] : files_.Content()) {
    if (path.starts_with("/delivered/") && path != "/delivered/readme.txt") {
      delivered.push_back(path.substr(11));
    }
  }
  EXPECT_EQ(delivered, Joined(LayerFiles("a"), LayerFiles("c")));
  // The settings keep the batch's first file, with its output.
  const StoredSettings saved = LoadSettings(kSettings, files_);
  EXPECT_EQ(saved.input, a);
  EXPECT_EQ(saved.output, "/delivered/a.shp");
}

// The files' memory, counting the commit records written in each folder.
class CountingCommitRecords final : public EnvWrapper {
 public:
  explicit CountingCommitRecords(Env& target) : EnvWrapper(target) {}
  std::unique_ptr<File> CreateOrEmpty(const std::string& path) override {
    const size_t slash = path.rfind('/');
    if (path.compare(slash + 1, std::string::npos, ".vastrel-commit") == 0) {
      ++records[path.substr(0, slash)];
    }
    return EnvWrapper::CreateOrEmpty(path);
  }
  std::map<std::string, int> records;
};

// A batch pays for its durable commit once a group: three files into one
// folder, one commit record for them all.
TEST_F(FormTest, ABatchCommitsItsFilesTogether) {
  const Lines inputs = {"/data/a.sim", "/data/b.sim", "/data/c.sim"};
  for (const std::string& input : inputs) Write(input, kOnePoint);
  CountingCommitRecords env(files_);
  Window window(dialogs_, pump_, env, busy_);
  window.form.TakeInputFiles(inputs);
  window.form.Convert();
  EXPECT_EQ(dialogs_.notices, Lines({"3 件: 3 件変換、0 件エラー"}));
  EXPECT_EQ(OutputFiles(), Joined(Joined(LayerFiles("a"), LayerFiles("b")), LayerFiles("c")));
  EXPECT_EQ(env.records, (std::map<std::string, int>{{"/data", 1}}));
}

// 中止, or a close, during the first file: the batch ends after it, whose
// block follows its start lines.
TEST_F(FormTest, StopAndCloseDuringABatchEndItAfterTheFileUnderWay) {
  struct Case {
    bool close;
    Lines notices;
    int closes;
  };
  const Case cases[] = {
      {false, {"3 件: 1 件変換、0 件エラー、2 件中止"}, 0},
      {true, {}, 1},
  };
  const Lines inputs = {"/data/a.sim", "/data/b.sim", "/data/c.sim"};
  for (const std::string& input : inputs) Write(input, kOnePoint);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.close);
    dialogs_.notices.clear();
    Window* window = nullptr;
    testing::CallbackPump pump(1, [&] {
      if (c.close) {
        EXPECT_FALSE(window->form.CloseRequested());
      } else {
        window->form.Stop();
      }
    });
    Window started = Start(pump);
    window = &started;
    started.form.TakeInputFiles(inputs);
    // The second batch replaces a's layers, which the settings say the first made.
    started.form.Convert();
    EXPECT_EQ(dialogs_.notices, c.notices);
    EXPECT_EQ(started.view.closes, c.closes);
    Lines log = Joined({"開始"}, RunStart("/data/a.sim", "/data/a.shp"));
    if (c.close) log.push_back("変換の終了を待っています…");
    log = Joined(log, {"/data/a.sim", "画地面数:0", "画地線数:0", "座標データ数:1", "終了",
                       "3 件: 1 件変換、0 件エラー、2 件中止"});
    EXPECT_EQ(started.view.log, log);
    EXPECT_EQ(OutputFiles(), LayerFiles("a"));
  }
  EXPECT_TRUE(dialogs_.questions.empty());
}

// A folder stands for its SIMA files, not those of its subfolders; a
// folder of one file takes it alone, one of none is refused; an edit of the
// input box ends a batch.
TEST_F(FormTest, FoldersStandForTheirSimaFiles) {
  for (const char* name : {"/in/b.SIM", "/in/a.sim", "/in/notes.txt", "/in/sub/c.sim",
                           "/one/site.sim", "/none/notes.txt"}) {
    Write(name, kOnePoint);
  }
  Window window = Start();
  window.form.TakeInputFiles({"/in"});
  EXPECT_EQ(window.view.input, "/in/a.sim ほか 1 件");
  EXPECT_EQ(window.view.output, "/in");
  window.form.TakeInputFiles({"/one"});
  EXPECT_EQ(window.view.input, "/one/site.sim");
  EXPECT_EQ(window.view.output, "/one/site.shp");
  window.form.TakeInputFiles({"/none"});
  EXPECT_EQ(dialogs_.errors, Lines({"/none に SIMA ファイル (*.sim) がありません."}));
  EXPECT_EQ(window.view.input, "/one/site.sim");
  window.form.TakeInputFiles({"/in", "/one/site.sim"});
  EXPECT_EQ(window.view.input, "/in/a.sim ほか 2 件");
  window.EditOutput("/elsewhere");
  window.EditInput("/typed.sim");
  EXPECT_EQ(window.view.output, "/typed.shp");
}

TEST(ErrorBoxTextTest, AddsAFullStopOnlyAfterBytesAboveIt) {
  const std::pair<const char*, const char*> cases[] = {
      {"I/O エラー (6)", "I/O エラー (6)"},
      {"'x' は整数ではありません", "'x' は整数ではありません."},
      {"ends with a dot.", "ends with a dot."},
      {"ends with a dash-", "ends with a dash-"},
      {"ends with 7", "ends with 7."},
      {"", ""},
  };
  for (const auto& [message, shown] : cases) EXPECT_EQ(ErrorBoxText(message), shown) << message;
}

// A name pasted with the line end a terminal copies, or as a file: URL, is
// the name of the file; anything else stays as it is.
TEST(CleanPastedNameTest, LineEndsGoAndFileUrlsBecomeNames) {
  const std::pair<const char*, std::string> cases[] = {
      {"/a/site.sim\n", "/a/site.sim"},
      {"/a/site.sim\r\n", "/a/site.sim"},
      {"/a/si\nte.sim", "/a/site.sim"},
      {"file:///a/my%20site.sim", "/a/my site.sim"},
      {"FILE:///a/x.sim", "/a/x.sim"},
      {"file://localhost/a/x.sim", "/a/x.sim"},
      {"file:/a/x.sim", "/a/x.sim"},
      {"file:///a/%E8%A1%A8.sim\r\n", "/a/\xE8\xA1\xA8.sim"},
      {"file:///a/%95%5C%88%EA.sim", "/a/\x95\x5C\x88\xEA.sim"},  // Shift_JIS
      {"file:///a/100%.sim", "/a/100%.sim"},
      {"file:///a/x.sim#part", "/a/x.sim"},
      {"file://server/a/x.sim", "file://server/a/x.sim"},
      {"file://", "file://"},
      {"https://example.com/a.sim", "https://example.com/a.sim"},
      {"/a/file:///b", "/a/file:///b"},
#ifdef _WIN32
      {"file:///C:/a/x.sim", "C:/a/x.sim"},
#endif
  };
  for (const auto& [pasted, name] : cases) EXPECT_EQ(CleanPastedName(pasted), name) << pasted;
}

TEST(FormLayoutTest, WindowOpensWholeOnTheScreenAndNoLargerThanIt) {
  struct Case {
    const char* screen;
    FormRect available, frame;
  } const cases[] = {
      {"room to spare", {0, 0, 1920, 1080}, {198, 139, 800, 480}},
      {"too narrow and short at its place", {0, 0, 800, 600}, {0, 120, 800, 480}},
      {"a panel above it, a little larger than the window",
       {0, 40, 1024, 560},
       {198, 120, 800, 480}},
      {"smaller than the window", {0, 24, 640, 456}, {0, 24, 640, 456}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.screen);
    const FormRect frame = WindowFrameOn(c.available);
    EXPECT_EQ((std::vector{frame.left, frame.top, frame.width, frame.height}),
              (std::vector{c.frame.left, c.frame.top, c.frame.width, c.frame.height}));
  }
}

}  // namespace
}  // namespace vastrel
