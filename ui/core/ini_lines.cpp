/*
 * Splits INI text into lines that each keep their own line break, works on those lines, and joins
 * them again unchanged but for the edits. Lookups go in two steps: FindSection gives the index of
 * the header line, and FindKey scans from there to SectionEnd. Nothing is indexed or cached, so a
 * line index holds only until the next insert or erase.
 */
#include "ui/core/ini_lines.h"

namespace vastrel {
namespace {

constexpr std::string_view kLineBreak = "\r\n";

std::string_view TrimSpacesAndTabs(std::string_view text) {
  const size_t first = text.find_first_not_of(" \t");
  if (first == std::string_view::npos) return {};
  const size_t last = text.find_last_not_of(" \t");
  return text.substr(first, last - first + 1);
}

// The name of the section a line opens: "[name]", blanks allowed around the
// name. A line that starts with '[' opens a section even without its ']'.
std::optional<std::string_view> SectionName(std::string_view line) {
  line = TrimSpacesAndTabs(line);
  if (!line.starts_with('[')) return std::nullopt;
  line.remove_prefix(1);
  // Without a ']' find gives npos and substr takes the whole rest, so "[Main" opens Main; text
  // after the first ']' is ignored.
  return TrimSpacesAndTabs(line.substr(0, line.find(']')));
}

// Both views point into the line's text and die when that text is changed or moved.
struct Entry {
  std::string_view key;
  std::string_view value;
};

// The "key=value" of a line, blanks allowed around the key and the value.
// Comments (';'), section lines and lines without '=' hold none.
std::optional<Entry> EntryOf(std::string_view line) {
  const std::string_view trimmed = TrimSpacesAndTabs(line);
  if (trimmed.starts_with(';') || trimmed.starts_with('[')) return std::nullopt;
  const size_t equals = trimmed.find('=');
  if (equals == std::string_view::npos) return std::nullopt;
  // Only the first '=' splits: "a=b=c" has the key "a" and the value "b=c".
  return Entry{TrimSpacesAndTabs(trimmed.substr(0, equals)),
               TrimSpacesAndTabs(trimmed.substr(equals + 1))};
}

}  // namespace

IniLines::IniLines(std::string_view content) {
  while (!content.empty()) {
    const size_t end = content.find_first_of("\r\n");
    if (end == std::string_view::npos) {
      lines_.push_back({std::string(content), ""});
      break;
    }
    // At the very end substr gives a single character, so a lone final CR counts as a break of 1.
    // CR LF is one break, not two.
    const size_t break_size = content.substr(end, 2) == "\r\n" ? 2 : 1;
    lines_.push_back(
        {std::string(content.substr(0, end)), std::string(content.substr(end, break_size))});
    content.remove_prefix(end + break_size);
  }
}

std::string IniLines::Value(std::string_view section, std::string_view key) const {
  const std::optional<size_t> header = FindSection(section);
  if (!header) return "";
  const std::optional<size_t> line = FindKey(*header, key);
  if (!line) return "";
  // FindKey returns only lines that EntryOf can parse, so the optional holds a value here.
  return std::string(EntryOf(lines_[*line].text)->value);
}

void IniLines::SetValue(std::string_view section, std::string_view key, std::string_view value) {
  std::string entry_line = std::string(key) + "=" + std::string(value);
  const std::optional<size_t> header = FindSection(section);
  if (!header) {
    Insert(lines_.size(), "[" + std::string(section) + "]");
    Insert(lines_.size(), std::move(entry_line));
    return;
  }
  if (const std::optional<size_t> line = FindKey(*header, key)) {
    // The line's ending stays as it was; blanks around the old key and value are lost.
    lines_[*line].text = std::move(entry_line);
    return;
  }
  // Starting at the header puts the first entry of an empty section right below it. With entries
  // at 5 and 6 and a blank line at 7, the new line goes in at 7, before the blank.
  size_t last_entry = *header;
  for (size_t i = *header + 1; i < SectionEnd(*header); ++i) {
    if (EntryOf(lines_[i].text)) last_entry = i;
  }
  Insert(last_entry + 1, std::move(entry_line));
}

void IniLines::RemoveValue(std::string_view section, std::string_view key) {
  const std::optional<size_t> header = FindSection(section);
  if (!header) return;
  // Each erase shifts the lines behind it, so the key is looked up afresh until none is left.
  while (const std::optional<size_t> line = FindKey(*header, key)) {
    lines_.erase(lines_.begin() + static_cast<std::ptrdiff_t>(*line));
  }
}

std::string IniLines::Content() const {
  std::string content;
  for (const Line& line : lines_) content += line.text + line.ending;
  return content;
}

std::optional<size_t> IniLines::FindSection(std::string_view section) const {
  for (size_t i = 0; i < lines_.size(); ++i) {
    // A line that opens no section gives nullopt, which equals no name, not even an empty one.
    if (SectionName(lines_[i].text) == section) return i;
  }
  return std::nullopt;
}

size_t IniLines::SectionEnd(size_t header) const {
  size_t i = header + 1;
  while (i < lines_.size() && !SectionName(lines_[i].text)) ++i;
  return i;
}

std::optional<size_t> IniLines::FindKey(size_t header, std::string_view key) const {
  for (size_t i = header + 1; i < SectionEnd(header); ++i) {
    const std::optional<Entry> entry = EntryOf(lines_[i].text);
    if (entry && entry->key == key) return i;
  }
  return std::nullopt;
}

void IniLines::Insert(size_t index, std::string text) {
  // Without this, a line added after "a=1" at the end of the file would run on in the same line.
  if (index > 0 && lines_[index - 1].ending.empty()) lines_[index - 1].ending = kLineBreak;
  lines_.insert(lines_.begin() + static_cast<std::ptrdiff_t>(index),
                Line{std::move(text), std::string(kLineBreak)});
}

}  // namespace vastrel
