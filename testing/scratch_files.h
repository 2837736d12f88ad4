// Scratch files for the tests and the fuzz targets: a temporary folder,
// whole-file reads and writes and the files of a folder, on Linux and
// Windows. Names are UTF-8 on Windows (bytes on Linux), as the engine takes
// them. Failures throw std::runtime_error.
#pragma once

#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace vastrel::testing {

// A fresh folder in the system's temporary folder, removed with everything
// in it at the end of the test. Its names use '/' between folders on every
// platform (Windows takes both), so that a test can build the messages that
// name them.
class TempFolder {
 public:
  TempFolder();
  ~TempFolder();
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  std::string Path(std::string_view name) const { return root_.string() + "/" + std::string(name); }
  const std::filesystem::path& Root() const { return root_; }

 private:
  std::filesystem::path root_;
};

// The file system's path of the name `name` (UTF-8 on Windows).
std::filesystem::path FileSystemPath(std::string_view name);

void WriteBytes(const std::string& path, std::string_view bytes);
std::string ReadBytes(const std::string& path);

// Names of the regular files in `folder`, sorted.
std::vector<std::string> ListFiles(const std::filesystem::path& folder);

// The same without `input`: what a run left beside its input.
std::vector<std::string> ListFilesBesides(const std::filesystem::path& folder,
                                          std::string_view input);

// Every entry of `folder` by name, with a file's bytes, "<folder>" for a
// folder and "<other>" for anything else.
std::map<std::string, std::string> FolderContent(const std::filesystem::path& folder);

// The number of file descriptors (on Windows, kernel handles) this process
// holds open.
int OpenDescriptorCount();

}  // namespace vastrel::testing
