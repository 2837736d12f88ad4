// Compiles only against a shapelib whose file hooks have the shape that
// engine/shapefile/buffered_file.cpp fills in, and that creates layers through them.
#include <shapefil.h>

namespace {
SAFile Open(const char*, const char*) { return nullptr; }
SAOffset Read(void*, SAOffset, SAOffset, SAFile) { return 0; }
SAOffset Write(void*, SAOffset, SAOffset, SAFile) { return 0; }
SAOffset Seek(SAFile, SAOffset, int) { return 0; }
SAOffset Tell(SAFile) { return 0; }
int Flush(SAFile) { return 0; }
int Close(SAFile) { return 0; }
int Remove(const char*) { return 0; }
void Error(const char*) {}
double Atof(const char*) { return 0; }
}  // namespace

int main() {
  SAHooks hooks;
  hooks.FOpen = Open;
  hooks.FRead = Read;
  hooks.FWrite = Write;
  hooks.FSeek = Seek;
  hooks.FTell = Tell;
  hooks.FFlush = Flush;
  hooks.FClose = Close;
  hooks.Remove = Remove;
  hooks.Error = Error;
  hooks.Atof = Atof;
  const SHPHandle shapes = SHPCreateLL("check", SHPT_POINTZ, &hooks);
  const DBFHandle table = DBFCreateLL("check", "932", &hooks);
  return shapes == nullptr && table == nullptr ? 0 : 1;
}
