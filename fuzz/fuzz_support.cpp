#include "fuzz/fuzz_support.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>

namespace vastrel::fuzz {

std::string CLiteral(std::string_view bytes) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out = "\"";
  bool after_hex_escape = false;
  for (const char c : bytes) {
    const auto byte = static_cast<unsigned char>(c);
    if (after_hex_escape && std::isxdigit(byte)) out += "\" \"";
    after_hex_escape = false;
    if (c == '"' || c == '\\') {
      (out += '\\') += c;
    } else if (c == '\r') {
      out += "\\r";
    } else if (c == '\n') {
      out += "\\n";
    } else if (byte >= 0x20 && byte < 0x7F) {
      out += c;
    } else {
      ((out += "\\x") += kHex[byte >> 4]) += kHex[byte & 0xF];
      after_hex_escape = true;
    }
  }
  return out + "\"";
}

}  // namespace vastrel::fuzz

// Any undefined behaviour ends the run with a crash file, as a sanitizer
// error does; UBSAN_OPTIONS can still add to or change these.
extern "C" const char* __ubsan_default_options() { return "halt_on_error=1:print_stacktrace=1"; }

namespace vastrel::fuzz {

void ReportFinding(std::string_view input, const std::string& what) {
  std::fprintf(stderr, "\n==== finding: %s\n==== input (%zu bytes): %s\n", what.c_str(),
               input.size(), CLiteral(input).c_str());
  std::fflush(stderr);
  std::abort();
}

}  // namespace vastrel::fuzz
