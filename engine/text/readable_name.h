// A file name as people read it in a message.
//
// Names are bytes: UTF-8 on a current Linux system, Shift_JIS when they came
// out of a Windows archive. A message shows a name as UTF-8 when its bytes
// are UTF-8, else decoded from code page 932 when every byte decodes, else
// with each byte above 0x7F escaped ("\x95"). It never shows U+FFFD: a
// reader can always tell which file was meant.
#pragma once

#include <string>
#include <string_view>

namespace vastrel {

std::string ReadableName(std::string_view name);

}  // namespace vastrel
