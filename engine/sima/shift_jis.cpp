/*
 * Converts CP932 bytes to UTF-8 with iconv, chunk by chunk, resuming after each bad byte; without
 * a converter, bytes pass through unchanged.
 */
#include "engine/sima/shift_jis.h"

#include <iconv.h>

#include <cerrno>
#include <memory>

namespace vastrel {
namespace {

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";  // U+FFFD

}  // namespace

void ShiftJisDecoder::Closer::operator()(void* handle) const {
  iconv_close(static_cast<iconv_t>(handle));
}

ShiftJisDecoder::ShiftJisDecoder() {
  const iconv_t handle = iconv_open("UTF-8", "CP932");
  // Failure is -1, not null; storing it would make Decode use it as a handle.
  if (handle != reinterpret_cast<iconv_t>(-1)) handle_.reset(handle);
}

std::string ShiftJisDecoder::Decode(std::string_view bytes) {
  if (!handle_) return std::string(bytes);
  const auto handle = static_cast<iconv_t>(handle_.get());
  // Clears any conversion state left by the previous call.
  iconv(handle, nullptr, nullptr, nullptr, nullptr);
  std::string out;
  char chunk[256];
  char* in = const_cast<char*>(bytes.data());
  size_t in_left = bytes.size();
  while (in_left > 0) {
    char* next = chunk;
    size_t out_left = sizeof chunk;
    const size_t result = iconv(handle, &in, &in_left, &next, &out_left);
    out.append(chunk, next - chunk);
    // E2BIG only means chunk is full; the next pass continues from in.
    if (result == static_cast<size_t>(-1) && errno != E2BIG) {
      // EILSEQ or EINVAL: one undecodable byte, or a lead byte cut short.
      out.append(kReplacement);
      // Skips one byte only, so the byte after a bad lead is tried afresh.
      ++in;
      --in_left;
    }
  }
  return out;
}

std::string DecodeShiftJis(std::string_view bytes) { return ShiftJisDecoder().Decode(bytes); }

}  // namespace vastrel
