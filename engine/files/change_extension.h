// File name extensions, read as the platform's names are. On Linux a name is
// bytes, and a name unpacked from a Windows archive holds Shift_JIS, whose
// second byte may be 5C ('\'); on Windows the Env gives names as UTF-8,
// converted from the system's UTF-16, where no byte of a character is a
// folder separator.
#pragma once

#include <string>
#include <string_view>

namespace vastrel {

// How a name's bytes are read when looking for its marks.
enum class NameBytes {
  kShiftJisPairs,  // a Shift_JIS double-byte character is one, whatever its bytes
  kUtf8,           // every byte stands for itself
};

// This platform's reading.
#ifdef _WIN32
inline constexpr NameBytes kPlatformNameBytes = NameBytes::kUtf8;
#else
inline constexpr NameBytes kPlatformNameBytes = NameBytes::kShiftJisPairs;
#endif

// `name` with its last extension replaced by `extension` (which includes its
// dot; an empty one removes the extension). The extension starts at the last
// '.' that no '/', '\' or ':' follows, these marks read by `reading`.
std::string ChangeExtension(std::string_view name, std::string_view extension,
                            NameBytes reading = kPlatformNameBytes);

}  // namespace vastrel
