// Linux's names: bytes, held as they are. A key ファイル名(UTF-8) that a
// Windows copy wrote is left as it stands.
#include "ui/core/settings_names.h"

namespace vastrel {

void StoreFileName(IniLines& ini, std::string_view section, const std::string& name) {
  ini.SetValue(section, kFileNameKey, name);
}

std::string LoadFileName(const IniLines& ini, std::string_view section) {
  std::string name = ini.Value(section, kFileNameKey);
  if (name.size() > kMaxValueBytes) name.resize(kMaxValueBytes);
  return name;
}

}  // namespace vastrel
