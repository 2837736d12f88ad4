#include "ui/settings_file.h"

#include <errno.h>
#include <fcntl.h>
#include <unistd.h>

#include <filesystem>
#include <optional>
#include <string_view>
#include <vector>

#include "engine/coordinate_system.h"
#include "engine/failures.h"
#include "engine/files/replacement_set.h"

namespace vastrel {
namespace {

// Section and key names, in Shift_JIS.
constexpr std::string_view kInputSection = "\x95\xCF\x8A\xB7\x91\x4F";                 // 変換前
constexpr std::string_view kOutputSection = "\x95\xCF\x8A\xB7\x8C\xE3";                // 変換後
constexpr std::string_view kFileNameKey = "\x83\x74\x83\x40\x83\x43\x83\x8B\x96\xBC";  // ファイル名
constexpr std::string_view kCoordinateSystemKey = "\x8D\xC0\x95\x57\x8C\x6E";          // 座標系
constexpr std::string_view kEncodingKey = "\x95\xB6\x8E\x9A\x83\x52\x81\x5B\x83\x68";  // 文字コード

// The longest value a load hands back; longer ones are cut to this length.
constexpr size_t kMaxValueBytes = 2047;

constexpr std::string_view kLineBreak = "\r\n";

// Puts `content` in place of the file at `path` in one step, as the layers
// are put in place (replacement_set.h): the file is either the old one or
// the new one, never a half-written one, and keeps its mode.
bool ReplaceFile(Env& env, const std::string& path, std::string_view content) {
  try {
    ReplacementSet files(env);
    if (WriteAllAt(files.Add(path), content.data(), content.size(), 0) != 0) return false;
    files.Commit();
    return true;
  } catch (const Failure&) {
    return false;
  }
}

std::string_view TrimSpacesAndTabs(std::string_view text) {
  const size_t first = text.find_first_not_of(" \t");
  if (first == std::string_view::npos) return {};
  const size_t last = text.find_last_not_of(" \t");
  return text.substr(first, last - first + 1);
}

// One line of an INI file: its text and the line break that ended it ("\r\n",
// "\n", "\r", or nothing on a last line without one).
struct Line {
  std::string text;
  std::string ending;
};

std::vector<Line> SplitLines(std::string_view content) {
  std::vector<Line> lines;
  while (!content.empty()) {
    const size_t end = content.find_first_of("\r\n");
    if (end == std::string_view::npos) {
      lines.push_back({std::string(content), ""});
      break;
    }
    const size_t break_size = content.substr(end, 2) == "\r\n" ? 2 : 1;
    lines.push_back(
        {std::string(content.substr(0, end)), std::string(content.substr(end, break_size))});
    content.remove_prefix(end + break_size);
  }
  return lines;
}

// The name of the section a line opens: "[name]", blanks allowed around the
// name. A line that starts with '[' opens a section even without its ']'.
std::optional<std::string_view> SectionName(std::string_view line) {
  line = TrimSpacesAndTabs(line);
  if (!line.starts_with('[')) return std::nullopt;
  line.remove_prefix(1);
  return TrimSpacesAndTabs(line.substr(0, line.find(']')));
}

struct Entry {
  std::string_view key;
  std::string_view value;
};

// The "key=value" of a line, blanks allowed around the key and the value.
// Comments (';'), section lines and lines without '=' hold none.
std::optional<Entry> EntryOf(std::string_view line) {
  const std::string_view trimmed = TrimSpacesAndTabs(line);
  if (trimmed.starts_with(';') || trimmed.starts_with('[')) return std::nullopt;
  const size_t equals = trimmed.find('=');
  if (equals == std::string_view::npos) return std::nullopt;
  return Entry{TrimSpacesAndTabs(trimmed.substr(0, equals)),
               TrimSpacesAndTabs(trimmed.substr(equals + 1))};
}

// The lines of an INI file, looked up and changed in place: a change touches
// only the line of its own key, or adds lines; every other line is kept.
class IniLines {
 public:
  explicit IniLines(std::string_view content) : lines_(SplitLines(content)) {}

  // The value of `key` in `section`, or "" when either is missing. The first
  // section of that name counts, and in it the first line of that key.
  std::string Value(std::string_view section, std::string_view key) const {
    const std::optional<size_t> header = FindSection(section);
    if (!header) return "";
    const std::optional<size_t> line = FindKey(*header, key);
    if (!line) return "";
    return std::string(EntryOf(lines_[*line].text)->value);
  }

  // Replaces the line of `key` by "key=value". A missing key is added after
  // the last entry of its section; a missing section is added at the end.
  void SetValue(std::string_view section, std::string_view key, std::string_view value) {
    std::string entry_line = std::string(key) + "=" + std::string(value);
    const std::optional<size_t> header = FindSection(section);
    if (!header) {
      Insert(lines_.size(), "[" + std::string(section) + "]");
      Insert(lines_.size(), std::move(entry_line));
      return;
    }
    if (const std::optional<size_t> line = FindKey(*header, key)) {
      lines_[*line].text = std::move(entry_line);
      return;
    }
    size_t last_entry = *header;
    for (size_t i = *header + 1; i < SectionEnd(*header); ++i) {
      if (EntryOf(lines_[i].text)) last_entry = i;
    }
    Insert(last_entry + 1, std::move(entry_line));
  }

  // Removes every line of `key` in `section`.
  void RemoveValue(std::string_view section, std::string_view key) {
    const std::optional<size_t> header = FindSection(section);
    if (!header) return;
    while (const std::optional<size_t> line = FindKey(*header, key)) {
      lines_.erase(lines_.begin() + static_cast<std::ptrdiff_t>(*line));
    }
  }

  std::string Content() const {
    std::string content;
    for (const Line& line : lines_) content += line.text + line.ending;
    return content;
  }

 private:
  std::optional<size_t> FindSection(std::string_view section) const {
    for (size_t i = 0; i < lines_.size(); ++i) {
      if (SectionName(lines_[i].text) == section) return i;
    }
    return std::nullopt;
  }

  // The index of the line after the last one of the section opened at `header`.
  size_t SectionEnd(size_t header) const {
    size_t i = header + 1;
    while (i < lines_.size() && !SectionName(lines_[i].text)) ++i;
    return i;
  }

  std::optional<size_t> FindKey(size_t header, std::string_view key) const {
    for (size_t i = header + 1; i < SectionEnd(header); ++i) {
      const std::optional<Entry> entry = EntryOf(lines_[i].text);
      if (entry && entry->key == key) return i;
    }
    return std::nullopt;
  }

  // Adds a line before `index`; the line before it gets a line break when it
  // was the file's last and had none.
  void Insert(size_t index, std::string text) {
    if (index > 0 && lines_[index - 1].ending.empty()) lines_[index - 1].ending = kLineBreak;
    lines_.insert(lines_.begin() + static_cast<std::ptrdiff_t>(index),
                  Line{std::move(text), std::string(kLineBreak)});
  }

  std::vector<Line> lines_;
};

std::string CutToMaxValue(std::string value) {
  if (value.size() > kMaxValueBytes) value.resize(kMaxValueBytes);
  return value;
}

// Whether the existing file at `path` may be replaced. A file with no write
// permission bit at all counts as read-only even for root.
bool IsWritable(const std::string& path, const FileStatus& status) {
  return (status.mode & 0222) != 0 && ::faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) == 0;
}

// Creates the folders above `path` that are missing, for their owner only.
bool CreateMissingFolders(Env& env, const std::string& path) {
  const std::filesystem::path folder = std::filesystem::path(path).parent_path();
  FileStatus status;
  if (folder.empty() || env.Status(folder.string(), &status) == 0) return true;
  if (!CreateMissingFolders(env, folder.string())) return false;
  return env.CreateFolder(folder.string()) == 0 || errno == EEXIST;
}

// Sets `key` in `section` to `value`, or removes it without one.
void SetOrRemove(IniLines& ini, std::string_view section, std::string_view key,
                 const std::optional<std::string>& value) {
  if (value) {
    ini.SetValue(section, key, *value);
  } else {
    ini.RemoveValue(section, key);
  }
}

}  // namespace

std::string_view EncodingLabel(TextEncoding encoding) {
  switch (encoding) {
    case TextEncoding::kShiftJis:
      return "Shift_JIS";
    case TextEncoding::kUtf8:
      return "UTF-8";
    case TextEncoding::kEucJp:
      return "EUC-JP";
  }
  return "";
}

StoredSettings LoadSettings(const std::string& path, Env& env) {
  const std::optional<std::string> content = ReadWholeFile(env, path);
  if (!content) return {};
  const IniLines ini(*content);
  return {CutToMaxValue(ini.Value(kInputSection, kFileNameKey)),
          CutToMaxValue(ini.Value(kOutputSection, kFileNameKey)),
          ParseEpsgName(ini.Value(kOutputSection, kCoordinateSystemKey)),
          TextEncodingNamed(ini.Value(kOutputSection, kEncodingKey))};
}

void SaveSettings(const std::string& path, const StoredSettings& settings, Env& env) {
  const Failure refusal(path + " に書き込めません");
  std::string content;
  FileStatus status;
  if (env.Status(path, &status) == 0) {
    if (!IsWritable(path, status)) throw refusal;
    std::optional<std::string> old_content = ReadWholeFile(env, path);
    if (!old_content) throw refusal;
    content = std::move(*old_content);
  } else if (errno != ENOENT || !CreateMissingFolders(env, path)) {
    throw refusal;
  }

  IniLines ini(content);
  ini.SetValue(kInputSection, kFileNameKey, settings.input);
  ini.SetValue(kOutputSection, kFileNameKey, settings.output);
  SetOrRemove(ini, kOutputSection, kCoordinateSystemKey,
              settings.epsg_code ? std::optional(EpsgName(*settings.epsg_code)) : std::nullopt);
  SetOrRemove(ini, kOutputSection, kEncodingKey,
              settings.encoding ? std::optional(std::string(EncodingLabel(*settings.encoding)))
                                : std::nullopt);
  if (!ReplaceFile(env, path, ini.Content())) throw refusal;
}

}  // namespace vastrel
