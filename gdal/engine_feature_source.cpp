// The driver's one way into the engine: a read of the engine's two passes
// through GDAL's virtual file system, whose points and lots go to a layer
// sink that hands them on as typed values.
#include <fcntl.h>

#include <cerrno>
#include <vector>

#include "engine/conversion_run.h"
#include "engine/coordinate_system.h"
#include "engine/failures.h"
#include "engine/files/env.h"
#include "engine/layer_sink.h"
#include "engine/shapefile/esri_wkt.h"
#include "engine/sima/shift_jis.h"
#include "engine/sima/text_encoding.h"
#include "gdal/feature_source.h"
#include "gdal/vsi_files.h"

namespace vastrel::ogr_sima {
namespace {

// The engine's world for one read: the input through GDAL's virtual file
// system; nothing is ever written. The temporary folder and the date are
// the system's.
class VsiEnv final : public Env {
 public:
  int Open(const char* path, int flags, mode_t) override {
    if ((flags & O_ACCMODE) != O_RDONLY || (flags & (O_CREAT | O_TRUNC)) != 0) return ReadOnly();
    return files_.Open(path);
  }
  ssize_t Read(int fd, void* data, size_t size) override { return files_.Read(fd, data, size); }
  ssize_t Pread(int fd, void* data, size_t size, off_t offset) override {
    return files_.Pread(fd, data, size, offset);
  }
  ssize_t Pwrite(int, const void*, size_t, off_t) override { return ReadOnly(); }
  int Fstat(int fd, struct stat* status) override { return files_.Fstat(fd, status); }
  int Close(int fd) override { return files_.Close(fd); }
  int Stat(const char* path, struct stat* status) override { return files_.Stat(path, status); }
  int Rename(const char*, const char*, unsigned) override { return ReadOnly(); }
  int Unlink(const char*) override { return ReadOnly(); }
  off_t Lseek(int fd, off_t offset, int whence) override {
    return files_.Lseek(fd, offset, whence);
  }
  int Fdatasync(int) override { return ReadOnly(); }
  int Fsync(int) override { return ReadOnly(); }
  int Flock(int, int) override { return ReadOnly(); }
  int Fchmod(int, mode_t) override { return ReadOnly(); }
  int Fchown(int, uid_t, gid_t) override { return ReadOnly(); }
  int SyncFileRange(int, off_t, off_t, unsigned) override { return ReadOnly(); }
  std::string TemporaryFolder() override { return Env::Default().TemporaryFolder(); }
  CalendarDate Today() override { return Env::Default().Today(); }

 private:
  static int ReadOnly() {
    errno = EROFS;
    return -1;
  }

  VsiFiles files_;
};

// Hands the features of the second pass on to the receiver.
class ReceiverSink final : public LayerSink {
 public:
  explicit ReceiverSink(FeatureReceiver& receiver) : receiver_(receiver) {}

  void AddPoint(const PointFeature& point) override {
    receiver_.AddPoint(point.number, point.name, point.x, point.y, point.z);
  }
  void AddLot(const LotFeature& lot) override {
    vertices_.clear();
    for (int i = 0; i < lot.vertex_count; ++i) vertices_.push_back({lot.x[i], lot.y[i]});
    receiver_.AddLot(lot.number, lot.name, lot.type, lot.shape == LotShape::kClosedRing, vertices_);
  }
  void EndPoints() override {}

 private:
  FeatureReceiver& receiver_;
  std::vector<MapVertex> vertices_;  // reused for every lot
};

class ReceiverWarnings final : public WarningLog {
 public:
  explicit ReceiverWarnings(FeatureReceiver& receiver) : receiver_(receiver) {}
  void Report(const std::vector<std::string>& warnings) override {
    for (const std::string& warning : warnings) receiver_.AddWarning(warning);
  }

 private:
  FeatureReceiver& receiver_;
};

}  // namespace

void ReadFeatures(const std::string& name, std::string_view encoding, FeatureReceiver& receiver) {
  VsiEnv env;
  ReceiverSink sink(receiver);
  ReceiverWarnings warnings(receiver);
  try {
    ReadIntoSink(
        name, sink, warnings,
        {.env = env, .encoding = encoding.empty() ? std::nullopt : TextEncodingNamed(encoding)});
  } catch (const Failure& failure) {
    throw SourceFailure(failure.what());
  }
}

bool IsEncodingName(std::string_view name) { return TextEncodingNamed(name).has_value(); }

std::string DecodeName(std::string_view bytes) { return DecodeShiftJis(bytes); }

std::optional<int> PlaneZoneEpsgCode(int zone, std::string_view datum) {
  const std::optional<Datum> named = DatumNamed(datum);
  if (!named || zone < 1 || zone > kZoneCount) return std::nullopt;
  return EpsgCodeOf({zone, *named});
}

std::optional<int> ParseEpsgName(std::string_view text) { return vastrel::ParseEpsgName(text); }

std::optional<std::string> NonPlaneSystem(int epsg_code) {
  return vastrel::NonPlaneSystem(epsg_code);
}

}  // namespace vastrel::ogr_sima
