#include "engine/sima/shift_jis.h"

#include <iconv.h>

#include <cerrno>
#include <memory>

namespace vastrel {
namespace {

struct IconvCloser {
  void operator()(void* handle) const { iconv_close(static_cast<iconv_t>(handle)); }
};
using IconvHandle = std::unique_ptr<void, IconvCloser>;

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";  // U+FFFD

}  // namespace

std::string DecodeShiftJis(std::string_view bytes) {
  iconv_t raw = iconv_open("UTF-8", "CP932");
  if (raw == reinterpret_cast<iconv_t>(-1)) return std::string(bytes);
  IconvHandle handle(raw);

  std::string out;
  char chunk[256];
  char* in = const_cast<char*>(bytes.data());
  size_t in_left = bytes.size();
  while (in_left > 0) {
    char* next = chunk;
    size_t out_left = sizeof chunk;
    const size_t result = iconv(raw, &in, &in_left, &next, &out_left);
    out.append(chunk, next - chunk);
    if (result == static_cast<size_t>(-1) && errno != E2BIG) {
      // EILSEQ or EINVAL: one undecodable byte, or a lead byte cut short.
      out.append(kReplacement);
      ++in;
      --in_left;
    }
  }
  return out;
}

}  // namespace vastrel
