// Text at the Win32 calls. The window keeps names and texts as UTF-8 and
// turns them into UTF-16 only where a wide call takes or gives them.
#pragma once

#include <string>
#include <string_view>

namespace vastrel {

// `text` (UTF-8) as UTF-16; a byte that starts no valid sequence becomes
// U+FFFD.
std::wstring WideText(std::string_view text);

// `text` (UTF-16) as UTF-8; a lone surrogate becomes U+FFFD.
std::string Utf8Text(std::wstring_view text);

}  // namespace vastrel
