// The window program itself, `vastrel` started as a child process on the
// offscreen platform with a Qt input plugin that presses 変　換 in it
// (window_driver_plugin.cpp), interrupted during a run over an earlier
// output: by a signal, or by the session's end as Qt's session management
// tells it. The input is a named pipe that the test feeds and never
// finishes, so that the run cannot end before it is interrupted, however
// fast the machine.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "engine/files/change_extension.h"
#include "testing/test_support.h"
#include "ui/core/settings_file.h"

namespace vastrel {
namespace {

// The test's end of a named pipe, open for reading and writing so that the
// window's open finds a writer and the test's writes never fail with EPIPE;
// closed when it goes.
class PipeEnd {
 public:
  explicit PipeEnd(const std::string& path)
      : fd_(::open(path.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC)) {}
  ~PipeEnd() {
    if (fd_ >= 0) ::close(fd_);
  }
  PipeEnd(const PipeEnd&) = delete;
  PipeEnd& operator=(const PipeEnd&) = delete;

  int Get() const { return fd_; }

 private:
  int fd_;
};

using testing::TempFolder;

// Points for the pipe, as much of them at a time as it takes: as many as a
// survey may number, and then no more, without an end.
class PointFeed {
 public:
  explicit PointFeed(int pipe) : pipe_(pipe) {}

  // Writes until the pipe is full or every point is written.
  void WriteMore() {
    for (;;) {
      if (pending_.empty()) {
        if (next_point_ > kLastPoint) return;
        for (const int end = next_point_ + 1000; next_point_ < end; ++next_point_) {
          const std::string n = std::to_string(next_point_);
          pending_ += "A01," + n + ",P" + n + "," + n + ".125,-" + n + ".5,12.25\r\n";
        }
      }
      const ssize_t wrote = ::write(pipe_, pending_.data(), pending_.size());
      if (wrote <= 0) return;
      written_ += wrote;
      pending_.erase(0, static_cast<size_t>(wrote));
    }
  }
  int64_t Written() const { return written_; }
  bool Done() const { return pending_.empty() && next_point_ > kLastPoint; }

 private:
  static constexpr int kLastPoint = 999'999;
  const int pipe_;
  int next_point_ = 1;
  std::string pending_;
  int64_t written_ = 0;
};

bool HoldsTemporary(const std::filesystem::path& folder) {
  for (const std::string& name : testing::ListFiles(folder)) {
    if (name.find(".vastrel-") != std::string::npos && !name.starts_with('.')) return true;
  }
  return false;
}

// Starts `program` on the offscreen platform with the driver plugin and
// `driver` as its setting, with the interrupting signals at their default,
// its output and errors into `log`.
pid_t StartWindow(const std::string& program, const std::string& driver, const std::string& log) {
  std::vector<std::string> environment = {"QT_QPA_PLATFORM=offscreen",
                                          "QT_PLUGIN_PATH=" VASTREL_QT_PLUGIN_FOLDER,
                                          "QT_QPA_GENERIC_PLUGINS=" + driver};
  for (char** variable = environ; *variable != nullptr; ++variable) {
    const std::string_view name(*variable, std::strcspn(*variable, "="));
    if (name != "QT_QPA_PLATFORM" && name != "QT_PLUGIN_PATH" && name != "QT_QPA_GENERIC_PLUGINS") {
      environment.emplace_back(*variable);
    }
  }
  std::vector<char*> envp;
  for (std::string& variable : environment) envp.push_back(variable.data());
  envp.push_back(nullptr);

  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  sigset_t signals;
  sigemptyset(&signals);
  posix_spawnattr_setsigmask(&attributes, &signals);
  for (const int signal_number : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) {
    sigaddset(&signals, signal_number);
  }
  posix_spawnattr_setsigdefault(&attributes, &signals);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_adddup2(&actions, 1, 2);
  char* argv[] = {const_cast<char*>(program.c_str()), nullptr};
  pid_t child = 0;
  const int failed = posix_spawn(&child, program.c_str(), &actions, &attributes, argv, envp.data());
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attributes);
  return failed == 0 ? child : -1;
}

// Feeds points to `child`'s window through `pipe` until it ends and gives
// its wait status; sends it `signal_number`, unless 0, once its run is
// under way: its temporaries made in `out`, and in its first pass, having
// read more than the pipe holds. Gives nothing, having killed it, when it
// still runs after a minute.
std::optional<int> FeedUntilEnded(pid_t child, int pipe, const std::filesystem::path& out,
                                  int signal_number) {
  const int64_t pipe_capacity = ::fcntl(pipe, F_GETPIPE_SZ);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(1);
  PointFeed feed(pipe);
  bool signalled = signal_number == 0;
  int status = 0;
  while (::waitpid(child, &status, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() > deadline) {
      ::kill(child, SIGKILL);
      ::waitpid(child, &status, 0);
      return std::nullopt;
    }
    feed.WriteMore();
    if (!signalled && feed.Written() > pipe_capacity && HoldsTemporary(out)) {
      ::kill(child, signal_number);
      signalled = true;
    }
    // Until there is room in the pipe for more, for 5 ms at most.
    struct pollfd room = {pipe, static_cast<short>(feed.Done() ? 0 : POLLOUT), 0};
    ::poll(&room, 1, 5);
  }
  return status;
}

// Interrupted while its run writes temporaries, the window removes them
// and ends as SIGTERM ends it, with the earlier output as it was: after a
// signal, or at the session's end, which it takes as SIGTERM.
TEST(WindowProgram, InterruptedRunLeavesTheEarlierOutput) {
  struct Case {
    const char* label;
    int signal_sent;  // 0: none, the session ends
    int ending_signal;
  };
  const Case cases[] = {
      {"SIGTERM", SIGTERM, SIGTERM},
      {"SIGHUP", SIGHUP, SIGHUP},
      {"SIGINT", SIGINT, SIGINT},
      {"logout", 0, SIGTERM},
  };
  // A copy of the program, whose settings file then lies beside it here
  // (settings_location.h) rather than beside the build's.
  TempFolder folder;
  const std::string program = folder.Path("vastrel");
  std::filesystem::copy_file(VASTREL_WINDOW_BINARY, program);
  const std::string settings = ChangeExtension(program, ".ini");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    const std::filesystem::path run_folder = folder.Root() / c.label;
    const std::filesystem::path out = run_folder / "out";
    std::filesystem::create_directories(out);
    const std::string earlier = (run_folder / "earlier.sim").string();
    testing::WriteBytes(earlier, "A01,1,P,1,2,3\r\nA01,2,Q,4,5,6\r\n");
    const std::string output = (out / "site.shp").string();
    const testing::CommandResult made =
        testing::RunCommand(VASTREL_CONVERT_BINARY " " + earlier + " " + output);
    ASSERT_EQ(made.exit_code, 0) << made.err;
    const std::map<std::string, std::string> before = testing::FolderContent(out);
    const std::string input = (run_folder / "in.sim").string();
    ASSERT_EQ(::mkfifo(input.c_str(), 0600), 0);
    // The window opens with these names; its last conversion being this
    // one, it replaces the earlier output without asking.
    SaveSettings(settings, {input, output});
    const PipeEnd pipe(input);
    ASSERT_GE(pipe.Get(), 0);

    const std::string log = (run_folder / "log").string();
    const pid_t child = StartWindow(
        program, c.signal_sent != 0 ? "vastreldriver" : "vastreldriver:logout=" + out.string(),
        log);
    ASSERT_GT(child, 0);
    const std::optional<int> status = FeedUntilEnded(child, pipe.Get(), out, c.signal_sent);
    ASSERT_TRUE(status) << "still running after a minute\n" << testing::ReadBytes(log);
    EXPECT_TRUE(WIFSIGNALED(*status) && WTERMSIG(*status) == c.ending_signal)
        << *status << "\n"
        << testing::ReadBytes(log);
    EXPECT_TRUE(testing::FolderContent(out) == before)
        << ::testing::PrintToString(testing::ListFiles(out));
  }
}

}  // namespace
}  // namespace vastrel
