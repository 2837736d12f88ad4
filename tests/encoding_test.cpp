// The encodings of the input: Shift_JIS stays as it is, UTF-8 (with or
// without a byte-order mark) and EUC-JP become code page 932, the code page
// that the tables declare, and GDAL reads the names back right.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "engine/conversion_run.h"
#include "engine/failures.h"
#include "engine/shapefile_output.h"
#include "testing/test_support.h"

namespace vastrel {
namespace {

using testing::TempFolder;

// Shift_JIS: 東京駅; ｻﾝﾌﾟﾙ (half-width kana); 表ソ能 (trail bytes 5C); ﾃﾞｰﾀ.
constexpr char kTokyoSjis[] = "\x93\x8C\x8B\x9E\x89\x77";
constexpr char kKanaSjis[] = "\xBB\xDD\xCC\xDF\xD9";
constexpr char kFiveCSjis[] = "\x95\x5C\x83\x5C\x94\x5C";
constexpr char kDataSjis[] = "\xC3\xDE\xB0\xC0";
// The same names in UTF-8 and EUC-JP.
constexpr char kTokyoUtf8[] = "\xE6\x9D\xB1\xE4\xBA\xAC\xE9\xA7\x85";
constexpr char kKanaUtf8[] = "\xEF\xBD\xBB\xEF\xBE\x9D\xEF\xBE\x8C\xEF\xBE\x9F\xEF\xBE\x99";
constexpr char kFiveCUtf8[] = "\xE8\xA1\xA8\xE3\x82\xBD\xE8\x83\xBD";
constexpr char kTokyoEucJp[] = "\xC5\xEC\xB5\xFE\xB1\xD8";
constexpr char kMark[] = "\xEF\xBB\xBF";
// 𠮷野 in UTF-8: 𠮷 has no place in code page 932, 野 is 96 EC.
constexpr char kYoshinoUtf8[] = "\xF0\xA0\xAE\xB7\xE9\x87\x8E";

// あいう in EUC-JP; as Shift_JIS "､｢､､､ｦ".
constexpr char kAiuEucJp[] = "\xA4\xA2\xA4\xA4\xA4\xA6";

constexpr char kMarkWarning[] =
    "警告: 1 行目: UTF-8 のバイト順マークで始まるファイルですが、この行は UTF-8 でなく Shift_JIS "
    "です: ファイル全体を Shift_JIS として読みました";
constexpr char kEucJpWarning[] =
    "警告: 1 行目: Shift_JIS として読むとありえない文字の並びがあります: EUC-JP のファイルかも"
    "しれません (EUC-JP として読むには、文字コードに EUC-JP を選ぶか --encoding euc-jp を付けて"
    "ください)";

struct EncodingCase {
  const char* label;
  std::string prefix;  // before the first line
  std::string name;    // the point's and the lot's name as the file holds it
  std::optional<TextEncoding> encoding;
  std::string written;  // the names in the tables
  std::vector<std::string> warnings;
};

TEST(Encoding, NamesReachTheTablesInCodePage932) {
  const std::string geta = "\x81\xAC";
  const EncodingCase cases[] = {
      {"Shift_JIS kanji", "", kTokyoSjis, std::nullopt, kTokyoSjis, {}},
      {"Shift_JIS half-width kana", "", kKanaSjis, std::nullopt, kKanaSjis, {}},
      {"Shift_JIS trail bytes 5C", "", kFiveCSjis, std::nullopt, kFiveCSjis, {}},
      {"Shift_JIS ﾃﾞｰﾀ", "", kDataSjis, std::nullopt, kDataSjis, {}},
      {"Shift_JIS, mixed",
       "",
       std::string("A-") + kFiveCSjis + kKanaSjis + kTokyoSjis,
       std::nullopt,
       std::string("A-") + kFiveCSjis + kKanaSjis + kTokyoSjis,
       {}},
      {"UTF-8 kanji", "", kTokyoUtf8, std::nullopt, kTokyoSjis, {}},
      {"UTF-8 half-width kana", "", kKanaUtf8, std::nullopt, kKanaSjis, {}},
      {"UTF-8 表ソ能", "", kFiveCUtf8, std::nullopt, kFiveCSjis, {}},
      {"UTF-8 with its mark", kMark, kTokyoUtf8, std::nullopt, kTokyoSjis, {}},
      {"UTF-8 mark, ASCII names", kMark, "P1", std::nullopt, "P1", {}},
      {"UTF-8 beyond code page 932",
       "",
       kYoshinoUtf8,
       std::nullopt,
       geta + "\x96\xEC",
       {"警告: 1 行目: Shift_JIS (コードページ 932) にない文字 𠮷 を 〓 にしました",
        "警告: 2 行目: Shift_JIS (コードページ 932) にない文字 𠮷 を 〓 にしました"}},
      {"UTF-8 read as Shift_JIS when told",
       "",
       kTokyoUtf8,
       TextEncoding::kShiftJis,
       kTokyoUtf8,
       {}},
      {"Shift_JIS read as UTF-8 when told",
       "",
       kTokyoSjis,
       TextEncoding::kUtf8,
       geta + geta + geta + geta + geta + "w",
       {"警告: 1 行目: Shift_JIS (コードページ 932) にない文字 0x93 0x8C 0x8B 0x9E 0x89 を 〓 "
        "にしました",
        "警告: 2 行目: Shift_JIS (コードページ 932) にない文字 0x93 0x8C 0x8B 0x9E 0x89 を 〓 "
        "にしました"}},
      {"EUC-JP when told", "", kTokyoEucJp, TextEncoding::kEucJp, kTokyoSjis, {}},
      {"Shift_JIS after a UTF-8 mark", kMark, kTokyoSjis, std::nullopt, kTokyoSjis, {kMarkWarning}},
      {"Shift_JIS after a UTF-8 mark, read as told",
       kMark,
       kTokyoSjis,
       TextEncoding::kShiftJis,
       kTokyoSjis,
       {}},
      {"EUC-JP kanji, guessed", "", kTokyoEucJp, std::nullopt, kTokyoEucJp, {kEucJpWarning}},
      {"EUC-JP hiragana, guessed", "", kAiuEucJp, std::nullopt, kAiuEucJp, {kEucJpWarning}},
  };
  for (const EncodingCase& c : cases) {
    SCOPED_TRACE(c.label);
    TempFolder folder;
    testing::WriteBytes(folder.Path("in.sim"), c.prefix + "A01,1," + c.name + ",0,0,0\r\nD00,1," +
                                                   c.name + ",2\r\nB01,1\r\nD99\r\n");
    testing::RecordingLog log;
    testing::RecordingWarnings warnings;
    NoEventPump pump;
    RunConversion(folder.Path("in.sim"), ShapefileOutput(folder.Path("out.shp")),
                  {log, warnings, pump}, {.encoding = c.encoding});
    const testing::Layer points = testing::ReadLayer(folder.Path("out_sym"));
    const testing::Layer lots = testing::ReadLayer(folder.Path("out_lin"));
    ASSERT_EQ(points.cells.size(), 1u);
    ASSERT_EQ(lots.cells.size(), 1u);
    EXPECT_EQ(testing::Trimmed(points.cells[0][1]), c.written);
    EXPECT_EQ(testing::Trimmed(lots.cells[0][1]), c.written);
    EXPECT_EQ(warnings.lines, c.warnings);
  }
}

// Half-width katakana as Shift_JIS files hold them, alone or among kanji,
// are no sign of EUC-JP, even where their bytes happen to be valid EUC-JP.
TEST(Encoding, HalfWidthKatakanaRaiseNoDoubt) {
  struct Name {
    const char* label;
    std::string bytes;
  };
  const Name names[] = {
      {"ﾃﾞｰﾀ, valid EUC-JP", kDataSjis},
      {"ｺｰﾄﾞ, valid EUC-JP", "\xBA\xB0\xC4\xDE"},
      {"ｿ能表", "\xBF\x94\x5C\x95\x5C"},
      {"ｱｲｳ", "\xB1\xB2\xB3"},
      {"ｻﾝﾌﾟﾙ", kKanaSjis},
      {"第1ｺｰｽ", "\x91\xE6\x31\xBA\xB0\xBD"},
      {"ﾊﾟｲﾌﾟ A-1", "\xCA\xDF\xB2\xCC\xDF A-1"},
  };
  for (const auto& [label, name] : names) {
    SCOPED_TRACE(label);
    TempFolder folder;
    testing::WriteBytes(folder.Path("in.sim"), "A01,1," + name + ",0,0,0\r\n");
    testing::RecordingLog log;
    testing::RecordingWarnings warnings;
    NoEventPump pump;
    RunConversion(folder.Path("in.sim"), ShapefileOutput(folder.Path("out.shp")),
                  {log, warnings, pump});
    EXPECT_EQ(warnings.lines, std::vector<std::string>{});
    const testing::Layer points = testing::ReadLayer(folder.Path("out_sym"));
    ASSERT_EQ(points.cells.size(), 1u);
    EXPECT_EQ(testing::Trimmed(points.cells[0][1]), name);
  }
}

// The points are written as the file is first read, while the guess may
// still change: a name that looked like UTF-8 must still come out as the
// guess of the whole file reads it, and the rows keep the file's order.
TEST(Encoding, PointsFollowTheGuessOfTheWholeFile) {
  struct Case {
    const char* label;
    std::vector<std::string> names;    // as the file holds them
    std::vector<std::string> written;  // as the point table holds them
  };
  const Case cases[] = {
      {"UTF-8 after ASCII",
       {"P1", kTokyoUtf8, "P3", kFiveCUtf8},
       {"P1", kTokyoSjis, "P3", kFiveCSjis}},
      {"Shift_JIS after a name that looked like UTF-8",
       {"P1", kTokyoUtf8, "P3", kTokyoSjis},
       {"P1", kTokyoUtf8, "P3", kTokyoSjis}},
      {"Shift_JIS from the start", {kTokyoSjis, kTokyoUtf8, "P3"}, {kTokyoSjis, kTokyoUtf8, "P3"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    TempFolder folder;
    std::string file;
    for (size_t i = 0; i < c.names.size(); ++i) {
      file += "A01," + std::to_string(i + 1) + "," + c.names[i] + ",0,0,0\n";
    }
    testing::WriteBytes(folder.Path("in.sim"), file + "D00,1,L,2\nB01,1\nD99\n");
    testing::RecordingLog log;
    testing::RecordingWarnings warnings;
    NoEventPump pump;
    RunConversion(folder.Path("in.sim"), ShapefileOutput(folder.Path("out.shp")),
                  {log, warnings, pump});
    const testing::Layer points = testing::ReadLayer(folder.Path("out_sym"));
    ASSERT_EQ(points.cells.size(), c.written.size());
    for (size_t i = 0; i < c.written.size(); ++i) {
      EXPECT_EQ(testing::Trimmed(points.cells[i][0]), std::to_string(i + 1));
      EXPECT_EQ(testing::Trimmed(points.cells[i][1]), c.written[i]) << "row " << i;
    }
  }
}

#ifndef _WIN32
// GDAL takes the tables' code page from the .cpg and gives the names back
// as the file meant them, whichever encoding the file used (GDAL's programs
// are Linux's).
TEST(Encoding, GdalReadsTheNamesOfEveryEncoding) {
  TempFolder folder;
  testing::WriteBytes(folder.Path("sjis.sim"), std::string("A01,1,") + kTokyoSjis + ",0,0,0\r\n");
  testing::WriteBytes(folder.Path("utf8.sim"), std::string("A01,1,") + kTokyoUtf8 + ",0,0,0\n");
  testing::WriteBytes(folder.Path("euc.sim"), std::string("A01,1,") + kTokyoEucJp + ",0,0,0\n");
  const testing::CommandResult converted = testing::RunCommand(
      "cd " + folder.Root().string() + " && " VASTREL_CONVERT_BINARY " sjis.sim sjis.shp && " +
      VASTREL_CONVERT_BINARY " utf8.sim utf8.shp && " + VASTREL_CONVERT_BINARY +
      " --encoding euc-jp euc.sim euc.shp");
  ASSERT_EQ(converted.exit_code, 0) << converted.err;
  for (const char* layer : {"sjis_sym", "utf8_sym", "euc_sym"}) {
    const testing::CommandResult info =
        testing::RunCommand("ogrinfo -ro -al " + folder.Path(std::string(layer) + ".shp"));
    EXPECT_EQ(info.exit_code, 0) << info.err;
    EXPECT_NE(info.out.find("点名称 (String) = 東京駅\n"), std::string::npos) << layer << info.out;
  }
}
#endif

// A failure quotes the field in the characters the file meant.
TEST(Encoding, FailuresQuoteFieldsInTheFilesEncoding) {
  TempFolder folder;
  // "２" (full-width) in UTF-8, after an ASCII line that decides nothing.
  testing::WriteBytes(folder.Path("in.sim"), "A01,1,P,0,0,0\nA01,\xEF\xBC\x92,Q,0,0,0\n");
  testing::RecordingLog log;
  testing::RecordingWarnings warnings;
  NoEventPump pump;
  EXPECT_EQ(testing::FailureMessage<EConvertError>([&] {
              RunConversion(folder.Path("in.sim"), ShapefileOutput(folder.Path("out.shp")),
                            {log, warnings, pump});
            }),
            "2 行目 A01 の点番号: '２' は整数ではありません");
}

}  // namespace
}  // namespace vastrel
