// File name extensions, by the rules of the original Shift_JIS platform.
#pragma once

#include <string>
#include <string_view>

namespace vastrel {

// `name` with its last extension replaced by `extension` (which includes its
// dot; an empty one removes the extension). The extension starts at the last
// '.' that no '/', '\' or ':' follows. The second byte of a Shift_JIS
// double-byte character never counts as one of these.
std::string ChangeExtension(std::string_view name, std::string_view extension);

}  // namespace vastrel
