// Cutting the comma-separated fields of a SIMA record.
#pragma once

#include <string_view>

namespace vastrel {

// Cuts the first field off `rest` and gives it; `rest` keeps what followed
// the field's comma, or becomes empty when there is none. Nothing is trimmed.
inline std::string_view SplitField(std::string_view& rest) {
  const size_t comma = rest.find(',');
  if (comma == std::string_view::npos) {
    const std::string_view field = rest;
    rest.remove_prefix(rest.size());  // empty, but still pointing into the line
    return field;
  }
  const std::string_view field = rest.substr(0, comma);
  rest.remove_prefix(comma + 1);
  return field;
}

// `text` without the spaces and NUL bytes at its start and end.
inline std::string_view TrimBlanks(std::string_view text) {
  auto blank = [](char c) { return c == ' ' || c == '\0'; };
  while (!text.empty() && blank(text.front())) text.remove_prefix(1);
  while (!text.empty() && blank(text.back())) text.remove_suffix(1);
  return text;
}

}  // namespace vastrel
