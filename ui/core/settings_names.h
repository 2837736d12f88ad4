// How the settings file holds a file name, under the key ファイル名 of a
// section (settings_names_posix.cpp, settings_names_windows.cpp).
//
// On Linux a name is bytes, and the key holds them as they are. On Windows a
// name is UTF-8 (the Env's), and the key holds it in code page 932, as
// programs of the Shift_JIS era read and write that file, converted through
// the engine's tables (code_page_tables.h). A name of which code page 932
// lacks a character (written as 〓 there) is held once more, whole, in
// UTF-8, under the key ファイル名(UTF-8) beside it; the reader prefers that
// key while the other still holds its code page 932 form, so that a name
// another program wrote there since is taken over a stale UTF-8 key.
#pragma once

#include <string>
#include <string_view>

#include "ui/core/ini_lines.h"

namespace vastrel {

// ファイル名, and the key of a name in UTF-8: ファイル名(UTF-8), in Shift_JIS.
inline constexpr std::string_view kFileNameKey = "\x83\x74\x83\x40\x83\x43\x83\x8B\x96\xBC";
inline constexpr std::string_view kUtf8FileNameKey =
    "\x83\x74\x83\x40\x83\x43\x83\x8B\x96\xBC(UTF-8)";

// The longest value a load hands back; longer ones are cut to this length.
inline constexpr size_t kMaxValueBytes = 2047;

// Sets the name of `section` to `name`.
void StoreFileName(IniLines& ini, std::string_view section, const std::string& name);

// The name of `section`, "" without one.
std::string LoadFileName(const IniLines& ini, std::string_view section);

}  // namespace vastrel
