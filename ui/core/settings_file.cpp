#include "ui/core/settings_file.h"

#include <cerrno>
#include <optional>
#include <string_view>

#include "engine/crs/coordinate_system.h"
#include "engine/failures.h"
#include "engine/files/replacement_set.h"
#include "ui/core/ini_lines.h"
#include "ui/core/name_folder.h"
#include "ui/core/settings_names.h"
#include "ui/core/write_access.h"

namespace vastrel {
namespace {

// Section and key names, in Shift_JIS.
constexpr std::string_view kInputSection = "\x95\xCF\x8A\xB7\x91\x4F";                 // 変換前
constexpr std::string_view kOutputSection = "\x95\xCF\x8A\xB7\x8C\xE3";                // 変換後
constexpr std::string_view kCoordinateSystemKey = "\x8D\xC0\x95\x57\x8C\x6E";          // 座標系
constexpr std::string_view kEncodingKey = "\x95\xB6\x8E\x9A\x83\x52\x81\x5B\x83\x68";  // 文字コード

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

// Creates the folders above `path` that are missing, for their owner only.
// A root is never made.
bool CreateMissingFolders(Env& env, const std::string& path) {
  const std::string folder = FolderOfName(path);
  FileStatus status;
  if (folder.empty() || folder == path || env.Status(folder, &status) == 0) return true;
  if (!CreateMissingFolders(env, folder)) return false;
  return env.CreateFolder(folder) == 0 || errno == EEXIST;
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
  return {LoadFileName(ini, kInputSection), LoadFileName(ini, kOutputSection),
          ParseEpsgName(ini.Value(kOutputSection, kCoordinateSystemKey)),
          TextEncodingNamed(ini.Value(kOutputSection, kEncodingKey))};
}

void SaveSettings(const std::string& path, const StoredSettings& settings, Env& env) {
  const Failure refusal(path + " に書き込めません");
  std::string content;
  FileStatus status;
  if (env.Status(path, &status) == 0) {
    if (!FileIsWritable(path, status)) throw refusal;
    std::optional<std::string> old_content = ReadWholeFile(env, path);
    if (!old_content) throw refusal;
    content = std::move(*old_content);
  } else if (errno != ENOENT || !CreateMissingFolders(env, path)) {
    throw refusal;
  }

  IniLines ini(content);
  StoreFileName(ini, kInputSection, settings.input);
  StoreFileName(ini, kOutputSection, settings.output);
  SetOrRemove(ini, kOutputSection, kCoordinateSystemKey,
              settings.epsg_code ? std::optional(EpsgName(*settings.epsg_code)) : std::nullopt);
  SetOrRemove(ini, kOutputSection, kEncodingKey,
              settings.encoding ? std::optional(std::string(EncodingLabel(*settings.encoding)))
                                : std::nullopt);
  if (!ReplaceFile(env, path, ini.Content())) throw refusal;
}

}  // namespace vastrel
