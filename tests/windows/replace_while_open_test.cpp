// A layer that another program holds open, as GDAL holds the layers QGIS
// shows, cannot be replaced on Windows: the run must fail with a message
// that says so and leave every file of the earlier output as it was.
#include <gtest/gtest.h>
#include <windows.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>

#include "engine/conversion_run.h"
#include "engine/failures.h"
#include "engine/shapefile_output.h"
#include "testing/recording.h"

namespace vastrel {
namespace {

std::map<std::string, std::string> FolderContent(const std::filesystem::path& folder) {
  std::map<std::string, std::string> content;
  for (const auto& item : std::filesystem::directory_iterator(folder)) {
    std::ifstream file(item.path(), std::ios::binary);
    content[item.path().filename().string()] = {std::istreambuf_iterator<char>(file), {}};
  }
  return content;
}

void Convert(const std::string& input, const std::string& output) {
  testing::RecordingLog log;
  testing::RecordingWarnings warnings;
  NoEventPump pump;
  RunConversion(input, ShapefileOutput(output), {log, warnings, pump});
}

TEST(ReplaceWhileOpen, ALayerHeldByAnotherProgramIsToldAndNothingChanges) {
  const std::filesystem::path folder = std::filesystem::temp_directory_path() /
                                       ("vastrel-held-" + std::to_string(GetCurrentProcessId()));
  std::filesystem::create_directories(folder / "out");
  const std::string input = (folder / "site.sim").string();
  std::ofstream(input, std::ios::binary) << "A01,1,P1,10.0,20.0,1.5\r\nA01,2,P2,11.0,20.0,1.5\r\n"
                                            "A01,3,P3,11.0,21.0,1.5\r\nD00,1,L1,1\r\nB01,1\r\n"
                                            "B01,2\r\nB01,3\r\nD99\r\n";
  const std::string output = (folder / "out" / "site.shp").string();
  Convert(input, output);
  const std::map<std::string, std::string> before = FolderContent(folder / "out");

  // Shared for reading and writing, not for deleting: as GDAL opens a file.
  const HANDLE held = CreateFileW((folder / "out" / "site_sym.dbf").wstring().c_str(), GENERIC_READ,
                                  FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                                  FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(held, INVALID_HANDLE_VALUE);
  std::string message;
  try {
    Convert(input, output);
  } catch (const EInOutError& failure) {
    message = failure.what();
  }
  CloseHandle(held);
  EXPECT_NE(
      message.find("site_sym.dbf を置き換えられません: ほかのプログラムがファイルを開いています"),
      std::string::npos)
      << message;
  EXPECT_EQ(FolderContent(folder / "out"), before) << message;

  // Once the other program lets go, the run replaces the layers.
  Convert(input, output);
  EXPECT_EQ(FolderContent(folder / "out").size(), before.size());
  std::filesystem::remove_all(folder);
}

}  // namespace
}  // namespace vastrel
