// The settings file: the last input and output names, the layers'
// coordinate system and the input's encoding, kept from one start of the
// program to the next in an INI file (settings_location.h says where), with
// the same bytes on Linux and Windows: Shift_JIS section and key names, CR
// LF lines.
//
// Names are held as settings_names.h says: their bytes on Linux, code page
// 932 (and UTF-8 beside it where that cannot hold them) on Windows. The
// file is read and written through an Env, as the layers are.
// The coordinate system, "EPSG:6677" and the like, has a key only while
// there is one; so has the encoding (EncodingLabel's names), only while one
// is chosen rather than guessed. Every other section and key of the file is
// kept as it stands.
#pragma once

#include <optional>
#include <string>

#include "engine/files/env.h"
#include "engine/text/text_encoding.h"

namespace vastrel {

struct StoredSettings {
  std::string input;
  std::string output;
  std::optional<int> epsg_code = std::nullopt;          // the layers' coordinate system, if any
  std::optional<TextEncoding> encoding = std::nullopt;  // the input's, if not guessed
};

// The encodings in the order the window lists them, and the name each goes
// by there and in the settings file: "Shift_JIS", "UTF-8", "EUC-JP".
inline constexpr TextEncoding kChosenEncodings[] = {TextEncoding::kShiftJis, TextEncoding::kUtf8,
                                                    TextEncoding::kEucJp};
std::string_view EncodingLabel(TextEncoding encoding);

// The settings stored in `path`; empty names, no coordinate system and no
// encoding where the file, the section or the key is missing, or the
// coordinate system is not of the form "EPSG:CODE", or the encoding is none
// of the three (in any letter case). Never fails and never creates the file.
StoredSettings LoadSettings(const std::string& path, Env& env = Env::Default());

// Stores the settings in `path`, creating it and its missing folders (for
// their owner only) when missing; without a coordinate system or an
// encoding, its key is removed. The file is replaced as the layers are (replacement_set.h):
// durably, keeping its mode, or, when new, with 0666 under the umask.
// Raises Failure "<path> に書き込めません" when the file or its folder
// cannot be written; the file then stays as it was.
void SaveSettings(const std::string& path, const StoredSettings& settings,
                  Env& env = Env::Default());

}  // namespace vastrel
