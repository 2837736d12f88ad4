// The converter's nine files against layers written from the same survey by
// the plainest use of shapelib: its own file functions, a fresh shape object
// per record and its cell writers, in the order of the original program;
// with the columns' widths, the tables' date and the rings' orientation of
// this program.
#include <gtest/gtest.h>
#include <shapefil.h>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <random>
#include <string>
#include <vector>

#include "engine/conversion_run.h"
#include "engine/shapefile_output.h"
#include "testing/test_support.h"

namespace vastrel {
namespace {

// A survey point as SimaText writes it and WriteReference reads it. The shapes take y as their
// horizontal value and x as their vertical one, while the table's X and Y columns keep the order
// given here.
struct Point {
  int number;
  std::string name;
  double x, y, height;  // as the file gives them
};

struct Lot {
  int number;
  std::string name;
  int type;
  std::vector<int> vertices;  // point numbers
};

// One shapefile layer with its table. It owns both handles and closes them in its destructor, so
// the files are complete only once the layer has gone out of scope; a copy would close them twice.
struct ReferenceLayer {
  SHPHandle shapes;
  DBFHandle table;
  int rows = 0;
  ReferenceLayer(const std::string& name, int type, bool points) {
    shapes = SHPCreate((name + ".shp").c_str(), type);
    // A code page given as LDID/ and a number is stored in the table's header, so shapelib writes
    // no .cpg file beside it.
    table = DBFCreateEx((name + ".dbf").c_str(), "LDID/19");
    const std::time_t now = std::time(nullptr);
    std::tm today{};
    localtime_r(&now, &today);
    // tm_year counts from 1900, as the table's header does, but tm_mon starts at 0 and needs the 1
    // added.
    DBFSetLastModifiedDate(table, today.tm_year, today.tm_mon + 1, today.tm_mday);
    if (points) {
      // The order of these calls fixes the field indexes, 0 to 4 here and 0 to 2 for lots, by
      // which WriteReference fills the cells.
      DBFAddField(table, "\x93\x5F\x94\xD4\x8D\x86", FTInteger, 6, 0);
      DBFAddField(table, "\x93\x5F\x96\xBC\x8F\xCC", FTString, 61, 0);
      // Eleven characters just hold the lowest random coordinate, -150000.000.
      DBFAddField(table, "X", FTDouble, 11, 3);
      DBFAddField(table, "Y", FTDouble, 11, 3);
      DBFAddField(table, "Z", FTDouble, 8, 2);
    } else {
      DBFAddField(table, "\x89\xE6\x92\x6E\x94\xD4\x8D\x86", FTInteger, 9, 0);
      DBFAddField(table, "\x89\xE6\x92\x6E\x96\xBC", FTString, 61, 0);
      DBFAddField(table, "\x89\xE6\x92\x6E\x83\x5E\x83\x43\x83\x76", FTInteger, 2, 0);
    }
  }
  ~ReferenceLayer() {
    SHPClose(shapes);
    DBFClose(table);
  }
};

void WriteReference(const std::string& base, const std::vector<Point>& points,
                    const std::vector<Lot>& lots) {
  ReferenceLayer polygons(base, SHPT_POLYGON, false);
  ReferenceLayer lines(base + "_lin", SHPT_ARC, false);
  ReferenceLayer point_layer(base + "_sym", SHPT_POINTZ, true);
  // Points by number, unchecked: a number must lie between 0 and 999999, and each vertex of a lot
  // must name a point. The pointers lead into `points`; a repeated number would keep its last
  // point.
  std::vector<const Point*> table(1'000'000);
  for (const Point& p : points) table[p.number] = &p;

  for (const Point& p : points) {
    // The axes are swapped here for the shape; the cells below take p.x and p.y unswapped.
    double x = p.y, y = p.x, z = p.height, m = 0;
    SHPObject* shape = SHPCreateObject(SHPT_POINTZ, -1, 0, nullptr, nullptr, 1, &x, &y, &z, &m);
    // A shape index of -1 appends, so the shape's place matches the row counted in `rows`.
    SHPWriteObject(point_layer.shapes, -1, shape);
    DBFWriteIntegerAttribute(point_layer.table, point_layer.rows, 0, p.number);
    DBFWriteStringAttribute(point_layer.table, point_layer.rows, 1, p.name.c_str());
    DBFWriteDoubleAttribute(point_layer.table, point_layer.rows, 2, p.x);
    DBFWriteDoubleAttribute(point_layer.table, point_layer.rows, 3, p.y);
    DBFWriteDoubleAttribute(point_layer.table, point_layer.rows, 4, p.height);
    SHPDestroyObject(shape);
    ++point_layer.rows;
  }
  for (const Lot& lot : lots) {
    std::vector<double> x, y, z, m;
    for (int n : lot.vertices) {
      x.push_back(table[n]->y);
      y.push_back(table[n]->x);
      z.push_back(table[n]->height);
      m.push_back(0);
    }
    const bool closed = lot.type == 1;
    ReferenceLayer& layer = closed ? polygons : lines;
    // The row is written before the shape and for empty lots too, so that row and shape numbers
    // stay equal within each layer.
    DBFWriteIntegerAttribute(layer.table, layer.rows, 0, lot.number);
    DBFWriteStringAttribute(layer.table, layer.rows, 1, lot.name.c_str());
    DBFWriteIntegerAttribute(layer.table, layer.rows, 2, lot.type);
    ++layer.rows;
    if (x.empty()) {
      SHPObject* shape = SHPCreateObject(SHPT_NULL, -1, 0, nullptr, nullptr, 0, nullptr, nullptr,
                                         nullptr, nullptr);
      SHPWriteObject(layer.shapes, -1, shape);
      SHPDestroyObject(shape);
      continue;
    }
    // Only x and y decide whether a ring is closed. A lone vertex equals itself and gets no second
    // one; a ring whose first point number is repeated at its end is left as it is.
    if (closed && (x.back() != x.front() || y.back() != y.front())) {
      x.push_back(x[0]), y.push_back(y[0]), z.push_back(z[0]), m.push_back(0);
    }
    // The shoelace sum, positive for a counter-clockwise ring: such a ring
    // is turned round its first vertex.
    double shoelace = 0;
    for (size_t i = 0; i + 1 < x.size(); ++i) shoelace += x[i] * y[i + 1] - x[i + 1] * y[i];
    // For vertices (6, 5), (9, 7), (5, 8) and the first again, the terms are -3, 37 and -23. Their
    // sum of 11 means counter-clockwise, so the two inner vertices change places.
    if (closed && shoelace > 0) {
      for (std::vector<double>* values : {&x, &y, &z, &m}) {
        // The first and last vertices stay put, which keeps the ring closed. A lone vertex has a
        // sum of 0 and never gets here, where this range would be invalid.
        std::reverse(values->begin() + 1, values->end() - 1);
      }
    }
    SHPObject* shape =
        SHPCreateObject(closed ? SHPT_POLYGON : SHPT_ARC, -1, 0, nullptr, nullptr,
                        static_cast<int>(x.size()), x.data(), y.data(), z.data(), m.data());
    SHPWriteObject(layer.shapes, -1, shape);
    SHPDestroyObject(shape);
  }
}

// The survey as input text for the converter. Three decimals lose nothing, as the coordinates and
// heights are whole thousandths or short fractions, and -0.0 is printed as -0.000, keeping its
// sign for the cases about zeros.
std::string SimaText(const std::vector<Point>& points, const std::vector<Lot>& lots) {
  std::string text = "G00,01,reference,\r\nA00,\r\n";
  char line[256];
  for (const Point& p : points) {
    std::snprintf(line, sizeof line, "A01,%d,%s,%.3f,%.3f,%.3f,\r\n", p.number, p.name.c_str(), p.x,
                  p.y, p.height);
    text += line;
  }
  for (const Lot& lot : lots) {
    text += "D00," + std::to_string(lot.number) + "," + lot.name + "," + std::to_string(lot.type) +
            ",\r\n";
    for (int n : lot.vertices) text += "B01," + std::to_string(n) + ",\r\n";
    text += "D99,\r\n";
  }
  return text;
}

struct Survey {
  const char* label;
  std::vector<Point> points;
  std::vector<Lot> lots;
};

// Many random points and lots of every kind.
Survey RandomSurvey() {
  // The fixed seed gives the same survey on every run, so a difference can be reproduced.
  std::mt19937 random(17);
  Survey survey{"random", {}, {}};
  std::vector<Point>& points = survey.points;
  for (int n = 1; n <= 30'000; ++n) {
    // Braces evaluate their values from left to right, so the draws for x, y and height come in a
    // fixed order.
    points.push_back({n, "\x8A\xEE" + std::to_string(n),
                      (static_cast<int>(random() % 300'000'000) - 150'000'000) / 1000.0,
                      (static_cast<int>(random() % 300'000'000) - 150'000'000) / 1000.0,
                      (random() % 4'000'000) / 1000.0});
  }
  for (int k = 1; k <= 3'000; ++k) {
    // Every third lot is of type 2 and goes to the lines, the others to the polygons.
    Lot lot{k * 997, "\x89\xE6" + std::to_string(k), k % 3 == 0 ? 2 : 1, {}};
    const int vertices = 1 + static_cast<int>(random() % 12);
    for (int v = 0; v < vertices; ++v) lot.vertices.push_back(1 + random() % points.size());
    if (k % 5 == 0) lot.vertices.push_back(lot.vertices.front());  // closed already
    survey.lots.push_back(std::move(lot));
  }
  // A record larger than the blocks the files are written in.
  Lot large{4, "large", 2, {}};
  // At 16 bytes for each x and y, the coordinates alone take 1,120,000 bytes.
  for (int v = 0; v < 70'000; ++v) large.vertices.push_back(1 + random() % points.size());
  // Placed among the other lots, the large record has ordinary ones before and after it in the
  // lines layer.
  survey.lots.insert(survey.lots.begin() + 1'000, std::move(large));
  return survey;
}

TEST(ReferenceOutput, NineFilesMatchThePlainLibraryByteForByte) {
  const Survey surveys[] = {
      RandomSurvey(),
      {"nothing", {}, {}},
      {"one point", {{7, "P", 1.5, -2.25, 3}}, {}},
      // shapelib starts the bounds afresh while x and y are all zero.
      {"points at zero first",
       {{1, "A", 0.0, 0.0, 0.0}, {2, "B", -0.0, -0.0, -0.0}, {3, "C", 5, 5, 5}},
       {{1, "L", 1, {1, 2, 3}}}},
      // A lot of no vertex is a null shape, which leaves the bounds at zero.
      {"lots without vertices and at zero",
       {{1, "A", 0.0, 0.0, 0.0}, {2, "B", -0.0, -0.0, 0.0}, {3, "C", 5, 5, 5}, {4, "D", -3, 2, 1}},
       {{1, "E", 1, {}},
        {2, "F", 2, {}},
        {3, "G", 1, {1, 2, 3}},
        {4, "H", 2, {2, 1, 4}},
        {5, "I", 2, {3}},
        {6, "J", 1, {}}}},
      {"lots away from zero",
       {{1, "A", 5, 6, 1}, {2, "B", 7, 9, 2}, {3, "C", 8, 5, 3}},
       {{1, "E", 2, {}}, {2, "L", 1, {1, 2, 3}}, {3, "M", 2, {3, 1}}}},
      // A value equal to a bound takes its place: zeros of both signs tell.
      {"ties at the lower bounds",
       {{1, "A", 3, 3, 3}, {2, "B", 0.0, 0.0, 0.0}, {3, "C", -0.0, -0.0, -0.0}},
       {}},
      {"ties at the upper bounds",
       {{1, "A", -3, -3, -3}, {2, "B", 0.0, 0.0, 0.0}, {3, "C", -0.0, -0.0, -0.0}},
       {}},
  };
  for (const Survey& survey : surveys) {
    SCOPED_TRACE(survey.label);
    testing::TempFolder folder;
    testing::WriteBytes(folder.Path("survey.sim"), SimaText(survey.points, survey.lots));
    testing::RecordingLog log;
    NoEventPump pump;
    testing::RecordingWarnings warnings;
    RunConversion(folder.Path("survey.sim"), ShapefileOutput(folder.Path("ours.shp")),
                  {log, warnings, pump});
    // The layers are closed when this returns, so the reference files can be read below.
    WriteReference(folder.Path("reference"), survey.points, survey.lots);

    for (const char* suffix : {".shp", ".shx", ".dbf", "_lin.shp", "_lin.shx", "_lin.dbf",
                               "_sym.shp", "_sym.shx", "_sym.dbf"}) {
      const std::string ours = testing::ReadBytes(folder.Path(std::string("ours") + suffix));
      const std::string reference =
          testing::ReadBytes(folder.Path(std::string("reference") + suffix));
      // Comparing inside EXPECT_TRUE keeps the binary contents out of the failure message, and the
      // loop goes on to the remaining files.
      EXPECT_TRUE(ours == reference) << suffix << " differs";
    }
  }
}

}  // namespace
}  // namespace vastrel
