#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <string>

#include "tests/test_support.h"

namespace vastrel {
namespace {

struct CommandResult {
  int exit_code;
  std::string out;
  std::string err;
};

CommandResult RunConvert(const testing::TempFolder& folder, const std::string& arguments) {
  const std::string err_path = folder.Path("stderr.txt");
  const std::string command =
      std::string(VASTREL_CONVERT_BINARY) + " " + arguments + " 2>" + err_path;
  FILE* pipe = popen(command.c_str(), "r");
  CommandResult result{-1, "", ""};
  if (pipe == nullptr) return result;
  char chunk[4096];
  while (size_t got = fread(chunk, 1, sizeof chunk, pipe)) result.out.append(chunk, got);
  const int status = pclose(pipe);
  result.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  result.err = testing::ReadBytes(err_path);
  return result;
}

TEST(ConvertCommand, PrintsTheLogAndExitsByOutcome) {
  testing::TempFolder folder;
  testing::WriteBytes(folder.Path("in.sim"), "A01,1,P,1,2,3\r\nD00,1,L,1\r\nB01,1\r\nD99\r\n");
  testing::WriteBytes(folder.Path("bad.sim"), "A01,x,P,1,2,3\r\n");
  const std::string in = folder.Path("in.sim");
  const std::string out = folder.Path("out.shp");

  const CommandResult ok = RunConvert(folder, in + " " + out);
  EXPECT_EQ(ok.exit_code, 0) << ok.err;
  EXPECT_EQ(ok.out, "画地面数:1\n画地線数:0\n座標データ数:1\n終了\n");
  EXPECT_EQ(ok.err, "");

  const CommandResult bad = RunConvert(folder, folder.Path("bad.sim") + " " + out);
  EXPECT_EQ(bad.exit_code, 1);
  EXPECT_EQ(bad.out, "");
  EXPECT_EQ(bad.err, "'x' は整数ではありません\n");

  const CommandResult missing = RunConvert(folder, folder.Path("none.sim") + " " + out);
  EXPECT_EQ(missing.exit_code, 1);
  EXPECT_EQ(missing.err, folder.Path("none.sim") + " を開けません: ファイルが見つかりません\n");

  for (const char* arguments : {"", "one", "one two three"}) {
    const CommandResult usage = RunConvert(folder, arguments);
    EXPECT_EQ(usage.exit_code, 2) << arguments;
    EXPECT_EQ(usage.out, "");
    EXPECT_EQ(usage.err, "usage: vastrel-convert INPUT OUTPUT\n");
  }
  const CommandResult help = RunConvert(folder, "--help");
  EXPECT_EQ(help.exit_code, 0);
  EXPECT_EQ(help.out, "usage: vastrel-convert INPUT OUTPUT\n");
}

}  // namespace
}  // namespace vastrel
