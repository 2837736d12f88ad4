// What the fuzz targets share: a fresh folder for each input, writing bytes
// to a file, and reporting a finding with the input as a C string literal
// that a test can take over as it stands.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace vastrel::fuzz {

// A new folder under the system's temporary folder, removed with everything
// in it when the object goes.
class TempFolder {
 public:
  TempFolder();
  ~TempFolder();
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  std::string Path(std::string_view name) const { return (root_ / name).string(); }
  const std::filesystem::path& Root() const { return root_; }

 private:
  std::filesystem::path root_;
};

// Writes `bytes` as the whole content of `path`; aborts when it cannot, since
// nothing the target checks afterwards would mean anything.
void WriteFile(const std::string& path, std::string_view bytes);

// `bytes` as a C string literal: printable ASCII as it is, everything else as
// \xNN, with the literal split where a hex escape is followed by a hex digit.
std::string CLiteral(std::string_view bytes);

// Prints `what` and the input that showed it, then aborts, so that libFuzzer
// keeps the input as a crash file.
[[noreturn]] void ReportFinding(std::string_view input, const std::string& what);

}  // namespace vastrel::fuzz
