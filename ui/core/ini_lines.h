// The lines of an INI file, looked up and changed in place: a change touches
// only the line of its own key, or adds lines; every other line is kept as
// it stands, its line break included. Section and key names, like values,
// are bytes, compared as they are. Lines end at CR LF, LF or CR; lines added
// end in CR LF.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vastrel {

class IniLines {
 public:
  explicit IniLines(std::string_view content);

  // The value of `key` in `section`, or "" when either is missing. The first
  // section of that name counts, and in it the first line of that key.
  // Blanks and tabs around names and values do not count; comments (';')
  // and lines without '=' hold no key.
  std::string Value(std::string_view section, std::string_view key) const;

  // Replaces the line of `key` by "key=value". A missing key is added after
  // the last entry of its section; a missing section is added at the end.
  void SetValue(std::string_view section, std::string_view key, std::string_view value);

  // Removes every line of `key` in `section`.
  void RemoveValue(std::string_view section, std::string_view key);

  std::string Content() const;

 private:
  // One line: its text and the line break that ended it ("\r\n", "\n",
  // "\r", or nothing on a last line without one).
  struct Line {
    std::string text;
    std::string ending;
  };

  std::optional<size_t> FindSection(std::string_view section) const;
  // The index of the line after the last one of the section opened at `header`.
  size_t SectionEnd(size_t header) const;
  std::optional<size_t> FindKey(size_t header, std::string_view key) const;
  // Adds a line before `index`; the line before it gets a line break when it
  // was the file's last and had none.
  void Insert(size_t index, std::string text);

  std::vector<Line> lines_;
};

}  // namespace vastrel
