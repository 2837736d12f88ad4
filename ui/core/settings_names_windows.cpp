// Windows's names: UTF-8, held in code page 932, and in UTF-8 as well when
// code page 932 cannot hold them whole.

#include "engine/text/shift_jis.h"
#include "engine/text/text_encoding.h"
#include "ui/core/settings_names.h"

namespace vastrel {
namespace {

struct CodePage932Form {
  std::string bytes;
  bool whole;  // no character became 〓
};

CodePage932Form CodePage932FormOf(std::string_view name) {
  LineRecoder recoder(TextEncoding::kUtf8);
  std::string replaced;
  const std::string_view bytes = recoder.Recode(name, replaced);
  return {std::string(bytes), replaced.empty()};
}

}  // namespace

void StoreFileName(IniLines& ini, std::string_view section, const std::string& name) {
  const CodePage932Form stored = CodePage932FormOf(name);
  ini.SetValue(section, kFileNameKey, stored.bytes);
  if (stored.whole) {
    ini.RemoveValue(section, kUtf8FileNameKey);
  } else {
    ini.SetValue(section, kUtf8FileNameKey, name);
  }
}

std::string LoadFileName(const IniLines& ini, std::string_view section) {
  std::string stored = ini.Value(section, kFileNameKey);
  if (stored.size() > kMaxValueBytes) stored.resize(kMaxValueBytes);
  std::string utf8 = ini.Value(section, kUtf8FileNameKey);
  if (!utf8.empty() && CodePage932FormOf(utf8).bytes == stored) return utf8;
  return DecodeShiftJis(stored);
}

}  // namespace vastrel
