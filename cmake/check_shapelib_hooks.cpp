// Compiles only against a shapelib whose file hooks have the shape that
// fuzz/fuzz_conversion.cpp fills in, and that opens layers through them.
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
  const SHPHandle shapes = SHPOpenLL("check", "rb", &hooks);
  const DBFHandle table = DBFOpenLL("check", "rb", &hooks);
  return shapes == nullptr && table == nullptr ? 0 : 1;
}
