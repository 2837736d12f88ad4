// The driver's one way into the engine.
//
// TEMPORARY: until the engine hands its shapes and rows to a layer sink of
// the caller's choice, a read converts the file into shapefiles in a
// temporary folder and reads them back with shapelib. A file that only
// GDAL's virtual file system can open is first copied into that folder.
#include <cpl_vsi.h>
#include <shapefil.h>
#include <stdlib.h>

#include <charconv>
#include <filesystem>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

#include "engine/conversion_run.h"
#include "engine/coordinate_system.h"
#include "engine/esri_wkt.h"
#include "engine/failures.h"
#include "engine/shift_jis.h"
#include "engine/text_encoding.h"
#include "gdal/feature_source.h"

namespace vastrel::ogr_sima {
namespace {

class ScratchFolder {
 public:
  ScratchFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "ogr-sima-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) throw SourceFailure("一時フォルダを作成できません", 0);
    path_ = pattern;
  }
  ~ScratchFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;
  std::string Path(const char* name) const { return (path_ / name).string(); }

 private:
  std::filesystem::path path_;
};

void CopyThroughVsi(const std::string& from, const std::string& to) {
  struct Closer {
    void operator()(VSILFILE* file) const { VSIFCloseL(file); }
  };
  std::unique_ptr<VSILFILE, Closer> in(VSIFOpenL(from.c_str(), "rb"));
  std::unique_ptr<VSILFILE, Closer> out(VSIFOpenL(to.c_str(), "wb"));
  if (!in || !out) throw SourceFailure(from + " を開けません", 0);
  std::vector<char> buffer(1 << 16);
  for (size_t got; (got = VSIFReadL(buffer.data(), 1, buffer.size(), in.get())) > 0;) {
    if (VSIFWriteL(buffer.data(), 1, got, out.get()) != got) {
      throw SourceFailure(to + " に書き込めません", 0);
    }
  }
}

int64_t LineOf(const std::string& message) {
  int64_t line = 0;
  const auto [end, error] = std::from_chars(message.data(), message.data() + message.size(), line);
  return error == std::errc() && std::string_view(end).starts_with(" 行目") ? line : 0;
}

class NoLog final : public ProgressLog {
 public:
  void Append(const std::string&) override {}
};

class Warnings final : public WarningLog {
 public:
  explicit Warnings(FeatureReceiver& receiver) : receiver_(receiver) {}
  void Report(const std::vector<std::string>& lines) override {
    for (const std::string& line : lines) receiver_.AddWarning(line);
  }

 private:
  FeatureReceiver& receiver_;
};

struct Table {
  SHPHandle shapes;
  DBFHandle rows;
  explicit Table(const std::string& base)
      : shapes(SHPOpen(base.c_str(), "rb")), rows(DBFOpen(base.c_str(), "rb")) {}
  ~Table() {
    if (shapes) SHPClose(shapes);
    if (rows) DBFClose(rows);
  }
};

void ReadLots(const std::string& base, bool closed, FeatureReceiver& receiver) {
  Table table(base);
  std::vector<MapVertex> vertices;
  for (int row = 0; row < DBFGetRecordCount(table.rows); ++row) {
    SHPObject* shape = SHPReadObject(table.shapes, row);
    vertices.clear();
    for (int i = 0; shape != nullptr && i < shape->nVertices; ++i) {
      vertices.push_back({shape->padfX[i], shape->padfY[i]});
    }
    if (shape != nullptr) SHPDestroyObject(shape);
    // shapelib gives every cell in one buffer of its own: each is copied out
    // before the next is read.
    const int number = DBFReadIntegerAttribute(table.rows, row, 0);
    const std::string name = DBFReadStringAttribute(table.rows, row, 1);
    receiver.AddLot(number, name, DBFReadIntegerAttribute(table.rows, row, 2), closed, vertices);
  }
}

void ReadPoints(const std::string& base, FeatureReceiver& receiver) {
  Table table(base);
  for (int row = 0; row < DBFGetRecordCount(table.rows); ++row) {
    SHPObject* shape = SHPReadObject(table.shapes, row);
    const int number = DBFReadIntegerAttribute(table.rows, row, 0);
    const std::string name = DBFReadStringAttribute(table.rows, row, 1);
    receiver.AddPoint(number, name, shape->padfY[0], shape->padfX[0], shape->padfZ[0]);
    SHPDestroyObject(shape);
  }
}

}  // namespace

void ReadFeatures(const std::string& name, std::string_view encoding, FeatureReceiver& receiver) {
  ScratchFolder scratch;
  const std::string input = scratch.Path("input.sim");
  CopyThroughVsi(name, input);
  NoLog log;
  Warnings warnings(receiver);
  NoEventPump pump;
  try {
    RunConversion(input, scratch.Path("out.shp"), log, warnings, pump, std::nullopt,
                  encoding.empty() ? std::nullopt : TextEncodingNamed(encoding));
  } catch (const Failure& failure) {
    throw SourceFailure(failure.what(), LineOf(failure.what()));
  }
  ReadPoints(scratch.Path("out_sym"), receiver);
  ReadLots(scratch.Path("out"), true, receiver);
  ReadLots(scratch.Path("out_lin"), false, receiver);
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
