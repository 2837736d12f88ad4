// Conversions whose system calls fail at chosen moments: every failure must
// end the run with its message, close every file, write nothing through a
// handle that failed, and leave the layers written so far readable.
#include <gtest/gtest.h>
#include <shapefil.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/conversion_run.h"
#include "engine/failures.h"
#include "engine/system_calls.h"
#include "tests/test_support.h"

namespace vastrel {
namespace {

using testing::CallbackPump;
using testing::ListFiles;
using testing::OpenDescriptorCount;
using testing::RecordingLog;
using testing::TempFolder;

enum class Call { kOpen, kFstat, kRead, kPwrite, kClose };

enum class Effect {
  kFail,           // the call fails with `error`
  kShort,          // a write takes half its bytes
  kShortThenFail,  // the same, and the next write fails with `error`
  kNoProgress,     // a write returns 0
};

// One failing call: the `on_call`th call of its kind on the descriptor of
// the `opening`th opening of `file` (an open fails on that opening itself).
struct Fault {
  Call call;
  std::string file;
  int opening;
  int on_call;
  int error;
  Effect effect = Effect::kFail;
};

// Puts system calls in force that make `fault` happen once and pass every
// other call to the system. Keeps track of the descriptors opened meanwhile
// and of each call made through a dead handle: one that is closed, or whose
// read or write failed for good.
class FaultInjector {
 public:
  explicit FaultInjector(Fault fault) : fault_(std::move(fault)) { active_ = this; }
  ~FaultInjector() { active_ = nullptr; }
  FaultInjector(const FaultInjector&) = delete;
  FaultInjector& operator=(const FaultInjector&) = delete;

  bool Fired() const { return fired_; }
  const std::vector<std::string>& DeadHandleCalls() const { return dead_handle_calls_; }
  size_t OpenDescriptors() const { return open_.size(); }

 private:
  struct Descriptor {
    std::string path;
    bool target = false;  // the descriptor the fault happens on
    int calls = 0;        // calls of the fault's kind so far
    bool dead = false;
    bool fails_next_write = false;
  };

  static int Open(const char* path, int flags, mode_t mode) {
    FaultInjector& self = *active_;
    const int opening = ++self.openings_[path];
    const bool target = path == self.fault_.file && opening == self.fault_.opening;
    if (target && self.fault_.call == Call::kOpen) {
      self.fired_ = true;
      errno = self.fault_.error;
      return -1;
    }
    const int fd = RealSystemCalls().open(path, flags, mode);
    if (fd >= 0) self.open_[fd] = {path, target && self.fault_.call != Call::kOpen};
    return fd;
  }

  static ssize_t Read(int fd, void* data, size_t size) {
    Descriptor* descriptor = active_->Use(fd, "read");
    if (descriptor != nullptr && active_->FailsNow(*descriptor, Call::kRead)) return -1;
    return RealSystemCalls().read(fd, data, size);
  }

  static ssize_t Pread(int fd, void* data, size_t size, off_t offset) {
    active_->Use(fd, "pread");
    return RealSystemCalls().pread(fd, data, size, offset);
  }

  static ssize_t Pwrite(int fd, const void* data, size_t size, off_t offset) {
    FaultInjector& self = *active_;
    Descriptor* descriptor = self.Use(fd, "pwrite");
    if (descriptor != nullptr && descriptor->fails_next_write) {
      descriptor->fails_next_write = false;
      descriptor->dead = true;
      errno = self.fault_.error;
      return -1;
    }
    if (descriptor != nullptr && self.FailsNow(*descriptor, Call::kPwrite)) {
      switch (self.fault_.effect) {
        case Effect::kFail:
          return -1;
        case Effect::kNoProgress:
          return 0;
        case Effect::kShort:
        case Effect::kShortThenFail:
          descriptor->dead = false;
          descriptor->fails_next_write = self.fault_.effect == Effect::kShortThenFail;
          return RealSystemCalls().pwrite(fd, data, size / 2, offset);
      }
    }
    return RealSystemCalls().pwrite(fd, data, size, offset);
  }

  static int Fstat(int fd, struct stat* status) {
    Descriptor* descriptor = active_->Use(fd, "fstat");
    if (descriptor != nullptr && active_->FailsNow(*descriptor, Call::kFstat)) return -1;
    return RealSystemCalls().fstat(fd, status);
  }

  // Linux releases the descriptor even when close reports a failure.
  static int Close(int fd) {
    FaultInjector& self = *active_;
    const auto found = self.open_.find(fd);
    if (found == self.open_.end()) {
      self.dead_handle_calls_.push_back("close of unknown descriptor " + std::to_string(fd));
      return RealSystemCalls().close(fd);
    }
    Descriptor descriptor = found->second;
    self.open_.erase(found);
    const int result = RealSystemCalls().close(fd);
    if (self.FailsNow(descriptor, Call::kClose)) return -1;
    return result;
  }

  // The descriptor `fd` for a read or write, or null when it is unknown; a
  // call on an unknown or dead descriptor is recorded.
  Descriptor* Use(int fd, const char* call) {
    const auto found = open_.find(fd);
    if (found == open_.end()) {
      dead_handle_calls_.push_back(std::string(call) + " on closed descriptor");
      return nullptr;
    }
    if (found->second.dead) {
      dead_handle_calls_.push_back(std::string(call) + " after failure on " + found->second.path);
    }
    return &found->second;
  }

  // Counts the call; true with errno set when it is the one that fails.
  bool FailsNow(Descriptor& descriptor, Call call) {
    if (!descriptor.target || call != fault_.call || ++descriptor.calls != fault_.on_call) {
      return false;
    }
    fired_ = true;
    descriptor.dead = fault_.error != EINTR;
    errno = fault_.error;
    return true;
  }

  static inline FaultInjector* active_ = nullptr;
  static constexpr SystemCalls kCalls = {Open, Read, Pread, Pwrite, Fstat, Close};

  Fault fault_;
  std::map<std::string, int> openings_;
  std::map<int, Descriptor> open_;
  std::vector<std::string> dead_handle_calls_;
  bool fired_ = false;
  ScopedSystemCalls scope_{kCalls};
};

// What each line of the survey adds to the layers.
enum class Adds { kNothing, kPolygon, kPolyline, kPoint };

// 30,000 points and, after every tenth, a lot of 60 vertices, closed and
// open by turns: every point file and lot shape file outgrows the buffered
// file's window, so each is written in the middle of the second pass.
struct Survey {
  static constexpr int kPoints = 30'000;
  static constexpr int kVertices = 60;

  Survey() {
    for (int n = 1; n <= kPoints; ++n) {
      Add("A01," + std::to_string(n) + ",P" + std::to_string(n) + "," + std::to_string(n) +
              ".125," + std::to_string(2 * n) + ".5,1.25",
          Adds::kPoint);
      if (n % 10 != 0) continue;
      const bool closed = n % 20 == 0;
      Add("D00," + std::to_string(n / 10) + ",L" + std::to_string(n) + "," + (closed ? "1" : "2"),
          Adds::kNothing);
      for (int v = 0; v < kVertices; ++v) {
        Add("B01," + std::to_string(1 + (n * 7 + v * 131) % kPoints), Adds::kNothing);
      }
      Add("D99", closed ? Adds::kPolygon : Adds::kPolyline);
    }
  }

  // The objects the first `lines` lines add to a layer.
  int Objects(Adds layer, size_t lines) const {
    return static_cast<int>(std::count(adds.begin(), adds.begin() + lines, layer));
  }

  void Add(const std::string& line, Adds what) {
    text += line + "\r\n";
    adds.push_back(what);
  }

  std::string text;
  std::vector<Adds> adds;
};

// The three layers with what each line adds to them.
struct LayerName {
  const char* base;
  Adds adds;
};
constexpr LayerName kLayers[] = {
    {"out", Adds::kPolygon}, {"out_lin", Adds::kPolyline}, {"out_sym", Adds::kPoint}};

bool SameShape(const SHPObject& a, const SHPObject& b) {
  if (a.nSHPType != b.nSHPType || a.nVertices != b.nVertices || a.nParts != b.nParts) return false;
  for (int v = 0; v < a.nVertices; ++v) {
    if (a.padfX[v] != b.padfX[v] || a.padfY[v] != b.padfY[v] || a.padfZ[v] != b.padfZ[v] ||
        a.padfM[v] != b.padfM[v]) {
      return false;
    }
  }
  return true;
}

using ShapeFile = std::unique_ptr<SHPInfo, void (*)(SHPHandle)>;
using TableFile = std::unique_ptr<DBFInfo, void (*)(DBFHandle)>;
using ShapeObject = std::unique_ptr<SHPObject, void (*)(SHPObject*)>;

ShapeFile OpenShapes(const std::string& base) {
  return {SHPOpen((base + ".shp").c_str(), "rb"), SHPClose};
}
TableFile OpenTable(const std::string& base) {
  return {DBFOpen((base + ".dbf").c_str(), "rb"), DBFClose};
}

std::string Row(DBFHandle table, int row) {
  size_t length = 1;  // the deletion flag
  for (int f = 0; f < DBFGetFieldCount(table); ++f) {
    int width = 0;
    DBFGetFieldInfo(table, f, nullptr, &width, nullptr);
    length += static_cast<size_t>(width);
  }
  return std::string(DBFReadTuple(table, row), length);
}

// Checks that the layer `base` opens with shapelib and holds the first
// `objects` objects of the layer `reference`, shapes and rows. A layer that
// a failed file belongs to (`objects` empty) may lack objects or whole
// files, but what it gives back must be the reference's.
void ExpectLayerHoldsFirstObjects(const std::string& base, const std::string& reference,
                                  std::optional<int> objects) {
  SCOPED_TRACE(base);
  const ShapeFile expected_shapes = OpenShapes(reference);
  const TableFile expected_rows = OpenTable(reference);
  ASSERT_TRUE(expected_shapes && expected_rows);

  const ShapeFile shapes = OpenShapes(base);
  ASSERT_TRUE(shapes || !objects);
  if (shapes) {
    int count = 0;
    SHPGetInfo(shapes.get(), &count, nullptr, nullptr, nullptr);
    if (objects) {
      EXPECT_EQ(count, *objects);
    }
    for (int i = 0; i < count; ++i) {
      const ShapeObject shape(SHPReadObject(shapes.get(), i), SHPDestroyObject);
      if (shape == nullptr && !objects) continue;
      ASSERT_NE(shape, nullptr) << "shape " << i;
      const ShapeObject expected(SHPReadObject(expected_shapes.get(), i), SHPDestroyObject);
      ASSERT_NE(expected, nullptr) << "shape " << i;
      ASSERT_TRUE(SameShape(*shape, *expected)) << "shape " << i;
    }
  }
  const TableFile rows = OpenTable(base);
  ASSERT_TRUE(rows || !objects);
  if (rows) {
    const int count = DBFGetRecordCount(rows.get());
    if (objects) {
      EXPECT_EQ(count, *objects);
    }
    ASSERT_LE(count, DBFGetRecordCount(expected_rows.get()));
    for (int row = 0; row < count; ++row) {
      ASSERT_EQ(Row(rows.get(), row), Row(expected_rows.get(), row)) << "row " << row;
    }
  }
}

// `message` with its "{}", if any, replaced by `path`.
std::string WithPath(std::string message, const std::string& path) {
  if (const size_t at = message.find("{}"); at != std::string::npos) message.replace(at, 2, path);
  return message;
}

const std::vector<std::string> kNineFiles = {"out.dbf",     "out.shp",     "out.shx",
                                             "out_lin.dbf", "out_lin.shp", "out_lin.shx",
                                             "out_sym.dbf", "out_sym.shp", "out_sym.shx"};

// When the failure ends the run.
enum class Stage {
  kFirstPass,   // nothing is written
  kSecondPass,  // amid the lines of the second pass
  kClosing,     // after the last line, as the files are closed
  kNever,       // the call is retried and the run succeeds
};

TEST(FaultInjection, FailingCallsEndTheRunWithTheirMessage) {
  struct Case {
    const char* label;
    Call call;
    const char* file;  // in the run's folder
    int opening;
    int on_call;
    int error;
    Effect effect;
    Stage stage;
    std::string message;  // "{}" stands for the path of the file
    int error_number;
  };
  // The layer files are opened twice: once to create them, once to write.
  const Case cases[] = {
      {"read fails in the first pass", Call::kRead, "in.sim", 1, 2, EIO, Effect::kFail,
       Stage::kFirstPass, "I/O エラー (5)", 5},
      {"read fails in the second pass", Call::kRead, "in.sim", 2, 3, EIO, Effect::kFail,
       Stage::kSecondPass, "I/O エラー (5)", 5},
      {"input close fails", Call::kClose, "in.sim", 1, 1, EIO, Effect::kFail, Stage::kFirstPass,
       "I/O エラー (5)", 5},
      {"input cannot be examined", Call::kFstat, "in.sim", 1, 1, EIO, Effect::kFail,
       Stage::kFirstPass, "{} を開けません: I/O エラー (5)", 5},
      {"interrupted read is retried", Call::kRead, "in.sim", 2, 2, EINTR, Effect::kFail,
       Stage::kNever, "", 0},
      {"point shapes fail", Call::kPwrite, "out_sym.shp", 2, 1, EIO, Effect::kFail,
       Stage::kSecondPass, "{} に書き込めません: I/O エラー (5)", 5},
      {"point table fails", Call::kPwrite, "out_sym.dbf", 2, 2, EIO, Effect::kFail,
       Stage::kSecondPass, "{} に書き込めません: I/O エラー (5)", 5},
      {"polygon shapes fill the disk", Call::kPwrite, "out.shp", 2, 1, ENOSPC, Effect::kFail,
       Stage::kSecondPass, "{} に書き込めません: ディスクがいっぱいです", 101},
      {"short write, then a full disk", Call::kPwrite, "out_sym.dbf", 2, 1, ENOSPC,
       Effect::kShortThenFail, Stage::kSecondPass, "{} に書き込めません: ディスクがいっぱいです",
       101},
      {"short write goes on", Call::kPwrite, "out_sym.shp", 2, 1, 0, Effect::kShort, Stage::kNever,
       "", 0},
      {"write without progress", Call::kPwrite, "out_lin.shp", 2, 1, 0, Effect::kNoProgress,
       Stage::kSecondPass, "{} に書き込めません: ディスクがいっぱいです", 101},
      {"interrupted write is retried", Call::kPwrite, "out_sym.dbf", 2, 2, EINTR, Effect::kFail,
       Stage::kNever, "", 0},
      {"final flush fills the disk", Call::kPwrite, "out.dbf", 2, 1, ENOSPC, Effect::kFail,
       Stage::kClosing, "{} に書き込めません: ディスクがいっぱいです", 101},
      {"index flush fails", Call::kPwrite, "out_lin.shx", 2, 1, EIO, Effect::kFail, Stage::kClosing,
       "{} に書き込めません: I/O エラー (5)", 5},
      {"layer close fails", Call::kClose, "out_sym.dbf", 2, 1, EIO, Effect::kFail, Stage::kClosing,
       "{} に書き込めません: I/O エラー (5)", 5},
  };
  const Survey survey;
  // The same survey, converted undisturbed.
  TempFolder reference;
  testing::WriteBytes(reference.Path("in.sim"), survey.text);
  {
    RecordingLog log;
    NoEventPump pump;
    RunConversion(reference.Path("in.sim"), reference.Path("out.shp"), log, pump);
  }
  const size_t lines = survey.adds.size();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    TempFolder folder;
    testing::WriteBytes(folder.Path("in.sim"), survey.text);
    const std::string expected_message = WithPath(c.message, folder.Path(c.file));
    RecordingLog log;
    CallbackPump pump(0, [] {});
    const int descriptors = OpenDescriptorCount();
    {
      FaultInjector injector(
          {c.call, folder.Path(c.file), c.opening, c.on_call, c.error, c.effect});
      try {
        RunConversion(folder.Path("in.sim"), folder.Path("out.shp"), log, pump);
        EXPECT_EQ(c.stage, Stage::kNever) << "no failure";
      } catch (const EInOutError& failure) {
        EXPECT_EQ(failure.what(), expected_message);
        EXPECT_EQ(failure.ErrorNumber(), c.error_number);
      }
      EXPECT_TRUE(injector.Fired());
      EXPECT_EQ(injector.DeadHandleCalls(), std::vector<std::string>{});
      EXPECT_EQ(injector.OpenDescriptors(), 0u);
    }
    EXPECT_EQ(OpenDescriptorCount(), descriptors);
    EXPECT_FALSE(ConversionRunning());

    if (c.stage == Stage::kFirstPass) {
      EXPECT_EQ(ListFiles(folder.Root()), std::vector<std::string>{"in.sim"});
      EXPECT_TRUE(log.lines.empty());
      continue;
    }
    std::vector<std::string> files = ListFiles(folder.Root());
    std::erase(files, "in.sim");
    EXPECT_EQ(files, kNineFiles);
    if (c.stage == Stage::kNever) {
      EXPECT_EQ(log.lines.size(), 4u);
      for (const std::string& name : kNineFiles) {
        EXPECT_TRUE(testing::ReadBytes(folder.Path(name)) ==
                    testing::ReadBytes(reference.Path(name)))
            << name << " differs";
      }
      continue;
    }
    EXPECT_TRUE(log.lines.empty());
    // The lines of the second pass that were done before the failure; the
    // first pass pumped once after each line and once at its end.
    const size_t done = static_cast<size_t>(pump.Calls()) - (lines + 1);
    if (c.stage == Stage::kSecondPass) {
      EXPECT_GT(done, 0u);
      EXPECT_LT(done, lines);
    } else {
      EXPECT_EQ(done, lines);
    }
    for (const LayerName& layer : kLayers) {
      const std::string_view file = c.file;
      const bool failed_layer = file.substr(0, file.find('.')) == layer.base;
      ExpectLayerHoldsFirstObjects(
          folder.Path(layer.base), reference.Path(layer.base),
          failed_layer ? std::nullopt : std::optional<int>(survey.Objects(layer.adds, done)));
    }
  }
}

TEST(FaultInjection, LayerFilesThatCannotBeCreatedEndTheRun) {
  struct Case {
    const char* label;
    const char* output;              // in the run's folder
    std::optional<Fault> fault;      // its file in the run's folder
    const char* failed_file;         // in the run's folder
    std::string message;             // "{}" stands for the path of the failed file
    std::vector<std::string> files;  // left in the folder besides the input
  };
  const Case cases[] = {
      {"output folder missing",
       "missing/out.shp",
       std::nullopt,
       "missing/out.shp",
       "{} を作成できません: ファイルが見つかりません",
       {}},
      {"output folder is a file",
       "in.sim/out.shp",
       std::nullopt,
       "in.sim/out.shp",
       "{} を作成できません: 不正なファイル名です",
       {}},
      {"too many open files",
       "out.shp",
       Fault{Call::kOpen, "out_lin.dbf", 1, 0, EMFILE},
       "out_lin.dbf",
       "{} を作成できません: オープンしたファイルが多すぎます",
       {"out.dbf", "out.shp", "out.shx", "out_lin.shp", "out_lin.shx"}},
      {"created file refused when reopened",
       "out.shp",
       Fault{Call::kOpen, "out_sym.shp", 2, 0, EACCES},
       "out_sym.shp",
       "{} を作成できません: ファイルへのアクセスが拒否されました",
       {"out.dbf", "out.shp", "out.shx", "out_lin.dbf", "out_lin.shp", "out_lin.shx", "out_sym.shp",
        "out_sym.shx"}},
      {"header of a new shape file fills the disk",
       "out.shp",
       Fault{Call::kPwrite, "out_sym.shp", 1, 1, ENOSPC},
       "out_sym.shp",
       "{} に書き込めません: ディスクがいっぱいです",
       {"out.dbf", "out.shp", "out.shx", "out_lin.dbf", "out_lin.shp", "out_lin.shx", "out_sym.shp",
        "out_sym.shx"}},
      {"new table cannot be written",
       "out.shp",
       Fault{Call::kPwrite, "out_lin.dbf", 1, 1, EIO},
       "out_lin.dbf",
       "{} に書き込めません: I/O エラー (5)",
       {"out.dbf", "out.shp", "out.shx", "out_lin.dbf", "out_lin.shp", "out_lin.shx"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    TempFolder folder;
    testing::WriteBytes(folder.Path("in.sim"), "A01,1,P,1,2,3\r\nD00,1,L,1\r\nB01,1\r\nD99\r\n");
    RecordingLog log;
    NoEventPump pump;
    const int descriptors = OpenDescriptorCount();
    {
      std::optional<FaultInjector> injector;
      if (c.fault) {
        Fault fault = *c.fault;
        fault.file = folder.Path(fault.file);
        injector.emplace(fault);
      }
      try {
        RunConversion(folder.Path("in.sim"), folder.Path(c.output), log, pump);
        ADD_FAILURE() << "no failure";
      } catch (const EInOutError& failure) {
        EXPECT_EQ(failure.what(), WithPath(c.message, folder.Path(c.failed_file)));
      }
      if (injector) {
        EXPECT_TRUE(injector->Fired());
        EXPECT_EQ(injector->DeadHandleCalls(), std::vector<std::string>{});
        EXPECT_EQ(injector->OpenDescriptors(), 0u);
      }
    }
    EXPECT_EQ(OpenDescriptorCount(), descriptors);
    EXPECT_TRUE(log.lines.empty());
    std::vector<std::string> files = ListFiles(folder.Root());
    std::erase(files, "in.sim");
    EXPECT_EQ(files, c.files);
    // The layers created before the failure are closed empty.
    const std::string_view failed = c.failed_file;
    for (const LayerName& layer : kLayers) {
      const std::string base = folder.Path(layer.base);
      if (!std::filesystem::exists(base + ".dbf") ||
          failed.substr(0, failed.find('.')) == layer.base) {
        continue;
      }
      const ShapeFile shapes = OpenShapes(base);
      const TableFile rows = OpenTable(base);
      ASSERT_TRUE(shapes && rows) << layer.base;
      int count = -1;
      SHPGetInfo(shapes.get(), &count, nullptr, nullptr, nullptr);
      EXPECT_EQ(count, 0) << layer.base;
      EXPECT_EQ(DBFGetRecordCount(rows.get()), 0) << layer.base;
    }
  }
}

TEST(FaultInjection, InputReplacedByAFolderBetweenThePassesWritesNothing) {
  TempFolder folder;
  const std::string input = folder.Path("in.sim");
  testing::WriteBytes(input, "A01,1,P,1,2,3\r\nA01,2,P,1,2,3\r\n");
  // Two lines, then the pump after the first pass.
  CallbackPump pump(3, [&] {
    std::filesystem::remove(input);
    std::filesystem::create_directory(input);
  });
  RecordingLog log;
  const int descriptors = OpenDescriptorCount();
  try {
    RunConversion(input, folder.Path("out.shp"), log, pump);
    ADD_FAILURE() << "no failure";
  } catch (const EInOutError& failure) {
    EXPECT_EQ(failure.what(), input + " を開けません: ファイルへのアクセスが拒否されました");
    EXPECT_EQ(failure.ErrorNumber(), 5);
  }
  EXPECT_EQ(pump.Calls(), 3);
  EXPECT_EQ(OpenDescriptorCount(), descriptors);
  EXPECT_TRUE(ListFiles(folder.Root()).empty());
  EXPECT_TRUE(log.lines.empty());
}

}  // namespace
}  // namespace vastrel
