// SIMA files as other programs write them, through vastrel-convert: line
// ends, byte-order marks, files that are no SIMA, odd record codes, broken
// lots, and names that name no usable file. Each either converts, with the
// warnings that say what was odd, or fails with a message that says what
// and where; none is taken silently.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "testing/test_support.h"

namespace vastrel {
namespace {

using testing::TempFolder;

// Points 1 to 3 and a closed lot of them, with a line end to fill in.
std::string Survey(const std::string& end) {
  return "A01,1,P,0,0,3" + end + "A01,2,Q,1,0,3" + end + "A01,3,R,0,1,3" + end + "D00,1,L,1" + end +
         "B01,1" + end + "B01,2" + end + "B01,3" + end + "D99" + end;
}

std::string Counts(int polygons, int lines, int points) {
  return "画地面数:" + std::to_string(polygons) + "\n画地線数:" + std::to_string(lines) +
         "\n座標データ数:" + std::to_string(points) + "\n終了\n";
}

constexpr char kSkipped[] = ": 知らないレコードとして読み飛ばしました";

// What vastrel-convert prints on standard error for `lines`: each line
// names the input first, as the command line named it (the first of
// `names`).
std::string FromInput(const std::string& names, const std::string& lines) {
  const std::string input = names.substr(0, names.find(' '));
  std::string named;
  for (size_t start = 0; start < lines.size();) {
    const size_t end = lines.find('\n', start) + 1;
    named += input + ": " + lines.substr(start, end - start);
    start = end;
  }
  return named;
}

// vastrel-convert run in `folder` with the arguments `names`, split at
// each blank.
testing::CommandResult Convert(const TempFolder& folder, const std::string& names) {
  std::vector<std::string> arguments;
  for (size_t start = 0; start <= names.size();) {
    const size_t end = std::min(names.find(' ', start), names.size());
    arguments.push_back(names.substr(start, end - start));
    start = end + 1;
  }
  return testing::RunProgram(folder.Root().string(), VASTREL_CONVERT_BINARY, arguments);
}

struct Variant {
  const char* label;
  std::string input;  // written to in.sim
  const char* names;  // the command's arguments, between blanks
  int exit_code;
  std::string out;  // the log
  std::string err;  // warnings, or the failure
};

TEST(FieldVariants, ConvertWithTheirWarningsOrFailPlainly) {
  const std::string not_sima = "in.sim は SIMA ファイルではありません";
  const Variant variants[] = {
      {"CR LF", Survey("\r\n"), "in.sim out.shp", 0, Counts(1, 0, 3), ""},
      {"CR", Survey("\r"), "in.sim out.shp", 0, Counts(1, 0, 3), ""},
      {"LF", Survey("\n"), "in.sim out.shp", 0, Counts(1, 0, 3), ""},
      {"LF, last line without one", Survey("\n") + "A01,4,S,2,2,2", "in.sim out.shp", 0,
       Counts(1, 0, 4), ""},
      {"UTF-8 mark before the first A01", "\xEF\xBB\xBF" + Survey("\r\n"), "in.sim out.shp", 0,
       Counts(1, 0, 3), ""},
      {"JPGIS (XML)",
       "\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<jps:GI>\n</jps:GI>\n",
       "in.sim out.shp", 1, "", not_sima + ": XML です (JPGIS 形式の SIMA は読めません)\n"},
      {"lower-case codes", "a01,1,P,0,0,3\r\nd00,1,L,1\r\n", "in.sim out.shp", 1, "",
       not_sima + ": 1 行目のレコードコード 'a01' に小文字があります\n"},
      {"tab-separated", "A01\t1\tP\t0\t0\t3\r\n", "in.sim out.shp", 1, "",
       not_sima + ": 1 行目のレコードコード 'A01' の後がコンマでなくタブです\n"},
      {"a blank before each code", "\r\n A01,1,P,0,0,3\r\n", "in.sim out.shp", 1, "",
       not_sima + ": 2 行目のレコードコード ' A01' の前に空白があります\n"},
      {"text of no record", "survey of 2024\n", "in.sim out.shp", 1, "", not_sima + "\n"},
      {"a comma for the decimal point of heights",
       "A01,1,P,-35363.238,-5992.920,3,500,\r\nA01,2,Q,0,0,4,250\r\nA01,3,R,0,0,5,\r\n"
       "A01,4,S,0,0,6.5,1\r\n",
       "in.sim out.shp", 0, Counts(0, 0, 4),
       "警告: 1 行目: A01 の Z と次の欄が '3,500' です: カンマが小数点かもしれません (Z は次の欄を"
       "入れずに読みました。この行を含めて 2 行)\n"},
      {"empty heights", "A01,1,P,0,0,3\r\nA01,2,Q,0,0,\r\nA01,3,R,0,0\r\nA01,4,S,0,0,0\r\n",
       "in.sim out.shp", 0, Counts(0, 0, 4),
       "警告: 2 行目: A01 の Z が空です: Z は 0 としました (この行を含めて 2 点)\n"},
      {"some lower-case lines", Survey("\r\n") + "a01,4,S,5,5,5\r\nd00,2,M,1\r\n", "in.sim out.shp",
       0, Counts(1, 0, 3),
       std::string("警告: 9 行目: レコードコード 'a01' に小文字があります") + kSkipped +
           " (この行を含めて 2 行)\n"},
      {"last lot without D99 (北)",
       "A01,1,P,0,0,3\r\nA01,2,Q,1,0,3\r\nD00,2,\x96\x6B,2\r\nB01,1\r\nB01,2\r\n", "in.sim out.shp",
       0, Counts(0, 0, 2),
       "警告: 3 行目: 画地番号 2 の画地 '北' は D99 で閉じられないまま入力が終わりました: "
       "書き出していません\n"},
      {"D00 after a lot without D99",
       "A01,1,P,0,0,3\r\nD00,2,A,2\r\nB01,1\r\nD00,3,B,2\r\nB01,1\r\nD99\r\n", "in.sim out.shp", 0,
       Counts(0, 1, 1),
       "警告: 2 行目: 画地番号 2 の画地 'A' は D99 で閉じられないまま次の D00 が来ました: "
       "書き出していません\n"},
      {"a stray blank before D00", "A01,1,P,0,0,3\r\n D00,1,L,2\r\nB01,1\r\nD99\r\n",
       "in.sim out.shp", 0, Counts(0, 1, 1),
       std::string("警告: 2 行目: レコードコード ' D00' の前に空白があります") + kSkipped +
           " (この行を含めて 1 行)\n"
           "警告: 3 行目: B01 が画地の外 (最初の D00 の前か D99 の後) にあります\n"
           "警告: 4 行目: D99 が画地の外 (最初の D00 の前か D99 の後) にあります\n"},
      {"a vertex of no point",
       "A01,1,P,0,0,3\r\nA01,2,Q,1,0,3\r\nA01,3,R,0,1,3\r\nD00,1,L,1\r\nB01,1\r\nB01,9\r\n"
       "B01,2\r\nB01,3\r\nD99\r\n",
       "in.sim out.shp", 0, Counts(1, 0, 3),
       "警告: 6 行目: 点番号 9 の点は A01 で定義されていません: 画地の頂点から外しました\n"},
      {"a point defined twice", "A01,1,P,0,0,3\r\nA01,1,P2,1,1,1\r\n", "in.sim out.shp", 0,
       Counts(0, 0, 2),
       "警告: 2 行目: 点番号 1 の点は 2 度目の定義です: 画地には後の定義を使います\n"},
      {"records but no point or lot", "G00,01,x\r\nZ00,end\r\n", "in.sim out.shp", 0,
       Counts(0, 0, 0), "警告: 入力に点 (A01) も画地 (D00, B01, D99) もありません\n"},
      {"a field missing", "A01,1,P,0,0,3\r\nD00,1,L\r\n", "in.sim out.shp", 1, "",
       "2 行目 D00 の画地タイプ: '' は整数ではありません\n"},
      {"input is a folder", "", "/ out.shp", 1, "", "入力 / はフォルダです\n"},
      {"output folder missing", Survey("\r\n"), "in.sim out/site.shp", 1, "",
       "出力先のフォルダ out がありません\n"},
  };
  for (const Variant& v : variants) {
    SCOPED_TRACE(v.label);
    TempFolder folder;
    testing::WriteBytes(folder.Path("in.sim"), v.input);
    const testing::CommandResult result = Convert(folder, v.names);
    EXPECT_EQ(result.exit_code, v.exit_code);
    EXPECT_EQ(result.out, v.out);
    EXPECT_EQ(result.err, FromInput(v.names, v.err));
    if (v.exit_code != 0) {
      EXPECT_EQ(testing::ListFiles(folder.Root()), std::vector<std::string>{"in.sim"});
    }
  }
}

// The lines of an LF file are those of its CR LF twin: the same layers,
// byte for byte.
TEST(FieldVariants, LfFileGivesTheLayersOfItsCrLfTwin) {
  TempFolder folder;
  testing::WriteBytes(folder.Path("crlf.sim"), Survey("\r\n"));
  testing::WriteBytes(folder.Path("lf.sim"), Survey("\n"));
  for (const char* names : {"crlf.sim crlf.shp", "lf.sim lf.shp"}) {
    const testing::CommandResult result = Convert(folder, names);
    ASSERT_EQ(result.exit_code, 0) << names << ": " << result.err;
  }
  for (const char* layer : {"", "_lin", "_sym"}) {
    for (const char* extension : {".shp", ".shx"}) {
      EXPECT_TRUE(testing::ReadBytes(folder.Path(std::string("lf") + layer + extension)) ==
                  testing::ReadBytes(folder.Path(std::string("crlf") + layer + extension)))
          << layer << extension;
    }
  }
  EXPECT_EQ(testing::ReadLayer(folder.Path("lf")).shapes.at(0).vertices.size(), 4u);
}

}  // namespace
}  // namespace vastrel
