/*
 * Makes and removes the temporary folder, and reads, writes and lists files through
 * std::filesystem and file streams. Names given as strings become paths through FileSystemPath,
 * which marks them as UTF-8. Failures throw, except in the TempFolder destructor, which ignores
 * them.
 */
#include "testing/scratch_files.h"

#include <algorithm>
#include <fstream>
#include <random>
#include <stdexcept>

namespace vastrel::testing {

TempFolder::TempFolder() {
  const std::filesystem::path system_folder = std::filesystem::temp_directory_path();
  std::u8string base = system_folder.generic_u8string();
  // The system's folder may end in a separator; the '/' added below would then be doubled.
  if (base.ends_with(u8'/')) base.pop_back();
  std::random_device random;
  for (int attempt = 0; attempt < 100; ++attempt) {
    const std::string name = "vastrel-test-" + std::to_string(random());
    std::filesystem::path folder(base + u8"/" + std::u8string(name.begin(), name.end()));
    // False means that the folder already exists, and another random number is tried.
    if (std::filesystem::create_directory(folder)) {
      std::filesystem::permissions(folder, std::filesystem::perms::owner_all,
                                   std::filesystem::perm_options::replace);
      root_ = std::move(folder);
      return;
    }
  }
  throw std::runtime_error("no fresh folder in " + system_folder.string());
}

TempFolder::~TempFolder() {
  std::error_code ignored;
  // A test may have taken rights from the folder, and without them its entries could not be
  // removed. The error codes keep the destructor from throwing.
  std::filesystem::permissions(root_, std::filesystem::perms::owner_all,
                               std::filesystem::perm_options::add, ignored);
  std::filesystem::remove_all(root_, ignored);
}

std::filesystem::path FileSystemPath(std::string_view name) {
  // From a string of char8_t the path takes UTF-8; from plain char Windows would take its ANSI
  // code page. On Linux the bytes stay as they are.
  return std::filesystem::path(std::u8string(name.begin(), name.end()));
}

void WriteBytes(const std::string& path, std::string_view bytes) {
  std::ofstream out(FileSystemPath(path), std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  // A failed open leaves the stream in a failed state, in which write does nothing, so this check
  // covers the open too.
  if (!out) throw std::runtime_error("cannot write " + path);
}

std::string ReadBytes(const std::string& path) {
  // Opened at its end, the file gives its size as the position.
  std::ifstream in(FileSystemPath(path), std::ios::binary | std::ios::ate);
  if (!in) throw std::runtime_error("cannot read " + path);
  std::string bytes(static_cast<size_t>(in.tellg()), '\0');
  in.seekg(0);
  in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  // Fewer bytes than the size found above fail here; an empty file reads 0 bytes and passes.
  if (!in) throw std::runtime_error("cannot read " + path);
  return bytes;
}

std::vector<std::string> ListFiles(const std::filesystem::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    // This follows links, so a link to a regular file is listed too.
    if (entry.is_regular_file()) names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

std::vector<std::string> ListFilesBesides(const std::filesystem::path& folder,
                                          std::string_view input) {
  std::vector<std::string> files = ListFiles(folder);
  std::erase(files, input);
  return files;
}

std::map<std::string, std::string> FolderContent(const std::filesystem::path& folder) {
  std::map<std::string, std::string> content;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    const std::string name = entry.path().filename().string();
    // Links are tested first, because the other two tests follow them: a link to a file would
    // otherwise show its target's bytes.
    if (entry.is_symlink() || (!entry.is_regular_file() && !entry.is_directory())) {
      content[name] = "<other>";
    } else {
      content[name] = entry.is_directory() ? "<folder>" : ReadBytes(entry.path().string());
    }
  }
  return content;
}

}  // namespace vastrel::testing
