// The three layers of one conversion as every output presents them, said
// once: the suffix that each layer's name adds to the output's base name,
// and the columns of the tables, each with its name in Shift_JIS (code page
// 932, as the dBASE tables declare it) and in UTF-8 (as the GDAL driver
// gives it).
//
//   <base>      closed lots, polygons       画地番号, 画地名, 画地タイプ
//   <base>_lin  open lots, polylines        the same
//   <base>_sym  survey points, 3-D points   点番号, 点名称, X, Y, Z
//
// The cells follow the columns' order: a sink fills column k with the k-th
// value of the feature's row (layer_sink.h).
#pragma once

namespace vastrel {

inline constexpr const char* kPolygonLayerSuffix = "";
inline constexpr const char* kPolylineLayerSuffix = "_lin";
inline constexpr const char* kPointLayerSuffix = "_sym";

enum class ColumnValue { kInteger, kReal, kText };

struct LayerColumn {
  const char* shift_jis_name;  // at most 11 bytes
  const char* utf8_name;
  ColumnValue value;
  // The table's width and decimals, to which a cell is rounded and cut.
  int width, decimals;
  // Those of the value as the file gives it, which a reader that hands on
  // the values unrounded declares: a height has millimetres, though the
  // table keeps centimetres.
  int read_width, read_decimals;
};

inline constexpr LayerColumn kLotColumns[] = {
    {"\x89\xE6\x92\x6E\x94\xD4\x8D\x86", "画地番号", ColumnValue::kInteger, 9, 0, 9, 0},
    {"\x89\xE6\x92\x6E\x96\xBC", "画地名", ColumnValue::kText, 61, 0, 61, 0},
    {"\x89\xE6\x92\x6E\x83\x5E\x83\x43\x83\x76", "画地タイプ", ColumnValue::kInteger, 2, 0, 2, 0},
};

inline constexpr LayerColumn kPointColumns[] = {
    {"\x93\x5F\x94\xD4\x8D\x86", "点番号", ColumnValue::kInteger, 6, 0, 6, 0},
    {"\x93\x5F\x96\xBC\x8F\xCC", "点名称", ColumnValue::kText, 61, 0, 61, 0},
    {"X", "X", ColumnValue::kReal, 11, 3, 11, 3},
    {"Y", "Y", ColumnValue::kReal, 11, 3, 11, 3},
    {"Z", "Z", ColumnValue::kReal, 8, 2, 9, 3},
};

}  // namespace vastrel
