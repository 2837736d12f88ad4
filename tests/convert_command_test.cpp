// vastrel-convert run as a program: its options, its streams and its exit
// status.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <optional>
#include <string>

#include "engine/conversion_run.h"
#include "engine/crs/esri_wkt.h"
#include "engine/files/env.h"
#include "engine/shapefile_output.h"
#include "testing/comma_locale.h"
#include "testing/test_support.h"

namespace vastrel {
namespace {

using testing::CommandResult;
using testing::TempFolder;

// Runs vastrel-convert with `arguments` in `folder`, with `environment`
// (NAME=value ...) when given.
CommandResult RunConvert(const TempFolder& folder, const std::string& arguments,
                         const std::string& environment = "") {
  // The whole line goes to a shell, so `arguments` may hold quotes and redirections such as
  // "<in.sim" or ">/dev/full". The cd lets tests use relative names, which the messages then
  // repeat, and `env` sets the variables for the converter alone.
  return testing::RunCommand("cd " + folder.Root().string() + " && " +
                             (environment.empty() ? "" : "env " + environment + " ") +
                             VASTREL_CONVERT_BINARY + " " + arguments);
}

// A survey without anything to warn of.
constexpr char kSurvey[] =
    "A01,1,P,0,0,3\r\nA01,2,Q,1,0,3\r\nA01,3,R,0,1,3\r\n"
    "D00,1,L,1\r\nB01,1\r\nB01,2\r\nB01,3\r\nD99\r\n";

// An empty result means the run left nothing behind, temporaries included, since only in.sim is
// taken out of the listing.
std::vector<std::string> FilesBesidesTheInput(const TempFolder& folder) {
  return testing::ListFilesBesides(folder.Root(), "in.sim");
}

// The three outcomes of a run with correct options: success writes the log to standard output and
// nothing to standard error, while an unreadable survey and an unknown coordinate system both exit
// 1 with one line on standard error.
TEST(ConvertCommand, PrintsTheLogAndExitsByOutcome) {
  TempFolder folder;
  testing::WriteBytes(folder.Path("in.sim"), kSurvey);
  testing::WriteBytes(folder.Path("bad.sim"), "A01,x,P,1,2,3\r\n");

  // kSurvey's single D00 block joins its three points into an area, hence 1 area, 0 lines and 3
  // points in the log.
  const CommandResult ok = RunConvert(folder, "in.sim out.shp");
  EXPECT_EQ(ok.exit_code, 0) << ok.err;
  EXPECT_EQ(ok.out, "画地面数:1\n画地線数:0\n座標データ数:3\n終了\n");
  EXPECT_EQ(ok.err, "");

  // The survey fails on its first record, and standard output stays empty: a failed run prints no
  // part of the log.
  const CommandResult bad = RunConvert(folder, "bad.sim out.shp");
  EXPECT_EQ(bad.exit_code, 1);
  EXPECT_EQ(bad.out, "");
  EXPECT_EQ(bad.err, "bad.sim: 1 行目 A01 の点番号: 'x' は整数ではありません\n");

  // The name stands twice, first as the prefix that each message carries and then inside the
  // message about the file that could not be opened.
  const CommandResult missing = RunConvert(folder, "none.sim out.shp");
  EXPECT_EQ(missing.exit_code, 1);
  EXPECT_EQ(missing.err, "none.sim: none.sim を開けません: ファイルが見つかりません\n");

  // EPSG:99999 has the right form, so it is no usage error with exit code 2. It fails when PROJ's
  // database is asked, and is therefore reported like a failure of the conversion, with the
  // input's name in front.
  const CommandResult unknown = RunConvert(folder, "--srs EPSG:99999 in.sim other.shp");
  EXPECT_EQ(unknown.exit_code, 1);
  EXPECT_EQ(unknown.err, "in.sim: EPSG:99999 は PROJ の座標系データベースにありません\n");
  // The base name "other" is used by no earlier run here, so a file of that name could come only
  // from this failing one.
  EXPECT_FALSE(std::filesystem::exists(folder.Path("other.cpg")));
  EXPECT_FALSE(std::filesystem::exists(folder.Path("other.shp")));
}

// Each failure and warning starts with the input as the command line named
// it, readable whatever its bytes: a script that converts many files can
// tell which one a line is about.
TEST(ConvertCommand, MessagesNameTheInputReadably) {
  // The same checks run for three names: valid UTF-8, Shift_JIS bytes that have to be converted
  // for display, and bytes that are neither and are shown as \x escapes.
  struct Case {
    const char* label;
    std::string input;  // the file's name
    std::string shown;  // how the messages name it
  };
  const Case cases[] = {
      {"UTF-8", "\xE8\xA1\xA8.sim", "表.sim"},
      {"Shift_JIS", "\x95\x5C.sim", "表.sim"},
      {"neither", "\xFF\x95.sim", "\\xFF\\x95.sim"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    TempFolder folder;
    testing::WriteBytes(folder.Path(c.input), "A01,1,P,0,0,3,5\r\nA01,x,Q,0,0,3\r\n");
    // The single quotes matter for the Shift_JIS name: its second byte, 0x5C, is a backslash to
    // the shell, which would otherwise drop it as an escape.
    const CommandResult bad = RunConvert(folder, "'" + c.input + "' out.shp");
    EXPECT_EQ(bad.exit_code, 1);
    EXPECT_EQ(bad.err, c.shown + ": 2 行目 A01 の点番号: 'x' は整数ではありません\n");
    // The extra x makes a name that does not exist but keeps the bytes that are hard to show, so
    // the open error is checked for them too.
    const CommandResult missing = RunConvert(folder, "'" + c.input + "x' out.shp");
    EXPECT_EQ(missing.err,
              c.shown + "x: " + c.shown + "x を開けません: ファイルが見つかりません\n");

    // The same file without its bad line. Its Z, written "3,5", splits into two fields at the
    // comma; the run reads Z as 3, warns and still exits 0.
    testing::WriteBytes(folder.Path(c.input), "A01,1,P,0,0,3,5\r\n");
    const CommandResult warned = RunConvert(folder, "'" + c.input + "' out.shp");
    EXPECT_EQ(warned.exit_code, 0);
    EXPECT_EQ(warned.err, c.shown +
                              ": 警告: 1 行目: A01 の Z と次の欄が '3,5' です: カンマが小数点かも"
                              "しれません (Z は次の欄を入れずに読みました。この行を含めて 1 行)\n");
  }
  TempFolder folder;
  // This command has no cd in front, so the output is given by its full path. The input "-" has no
  // file name, and the message calls it standard input instead.
  const CommandResult piped = testing::RunCommand(
      "printf 'A01,x\\n' | " VASTREL_CONVERT_BINARY " - " + folder.Path("out.shp"));
  EXPECT_EQ(piped.err, "標準入力: 1 行目 A01 の点番号: 'x' は整数ではありません\n");
}

// One table holds both the accepted command lines, with the .prj they lead to, and the rejected
// ones, with the message they give.
TEST(ConvertCommand, OptionsAndNamesInAnyOrder) {
  struct Case {
    const char* arguments;
    int exit_code;
    std::optional<int> epsg_code;  // of the .prj files, after a run that succeeds
    const char* output;            // the base name written
    const char* message;           // the first line on standard error, when the exit code is 2
  };
  // The expected codes follow the zone by a fixed offset for each datum: 6668 + N for JGD2011,
  // which is also the default (zone 9 gives 6677, zone 19 gives 6687), 2442 + N for JGD2000 (zone
  // 1 gives 2443) and 30160 + N for Tokyo (zone 9 gives 30169). After "--" everything is a name,
  // so "-- --zone 9 in.sim out.shp" counts as four names, yet "-" still means standard input
  // there.
  const Case cases[] = {
      {"in.sim out.shp", 0, std::nullopt, "out", ""},
      {"--zone 9 in.sim out.shp", 0, 6677, "out", ""},
      {"in.sim out.shp --zone 9", 0, 6677, "out", ""},
      {"in.sim --zone=19 out.shp", 0, 6687, "out", ""},
      {"--zone 1 --datum jgd2000 in.sim out.shp", 0, 2443, "out", ""},
      {"--datum Tokyo in.sim out.shp --zone 9", 0, 30169, "out", ""},
      {"--datum=JGD2011 --zone 2 in.sim out.shp", 0, 6670, "out", ""},
      {"--srs EPSG:2451 in.sim out.shp", 0, 2451, "out", ""},
      {"in.sim out.shp --srs=epsg:3857", 0, 3857, "out", ""},
      {"--zone 9 -- in.sim -dash.shp", 0, 6677, "-dash", ""},
      {"-- in.sim out.shp", 0, std::nullopt, "out", ""},
      {"- out.shp --zone 9 <in.sim", 0, 6677, "out", ""},
      {"--zone 9 -- - out.shp <in.sim", 0, 6677, "out", ""},
      {"", 2, std::nullopt, "", "expected two names, INPUT and OUTPUT, not 0"},
      {"in.sim", 2, std::nullopt, "", "expected two names, INPUT and OUTPUT, not 1"},
      {"in.sim out.shp more.shp", 2, std::nullopt, "",
       "expected two names, INPUT and OUTPUT, not 3"},
      {"-- --zone 9 in.sim out.shp", 2, std::nullopt, "",
       "expected two names, INPUT and OUTPUT, not 4"},
      {"--zones 9 in.sim out.shp", 2, std::nullopt, "", "unknown option '--zones'"},
      {"in.sim out.shp -x", 2, std::nullopt, "", "unknown option '-x'"},
      {"--help=all", 2, std::nullopt, "", "unknown option '--help=all'"},
      {"--zone 0 in.sim out.shp", 2, std::nullopt, "", "--zone takes a zone from 1 to 19, not '0'"},
      {"--zone 20 in.sim out.shp", 2, std::nullopt, "",
       "--zone takes a zone from 1 to 19, not '20'"},
      {"--zone IX in.sim out.shp", 2, std::nullopt, "",
       "--zone takes a zone from 1 to 19, not 'IX'"},
      {"--zone= in.sim out.shp", 2, std::nullopt, "", "--zone takes a zone from 1 to 19, not ''"},
      {"in.sim out.shp --zone", 2, std::nullopt, "", "option '--zone' needs a value"},
      {"--zone 9 --datum wgs84 in.sim out.shp", 2, std::nullopt, "",
       "--datum takes jgd2011, jgd2000 or tokyo, not 'wgs84'"},
      {"--datum jgd2000 in.sim out.shp", 2, std::nullopt, "", "--datum needs --zone"},
      {"--zone 9 --srs EPSG:6677 in.sim out.shp", 2, std::nullopt, "",
       "--zone and --srs cannot be given together"},
      {"--srs 6677 in.sim out.shp", 2, std::nullopt, "", "--srs takes EPSG:CODE, not '6677'"},
      {"in.sim out.shp --srs=epsg:4326", 2, std::nullopt, "",
       "EPSG:4326 (WGS 84, 地理座標系) は平面直角座標の座標系ではありません"},
      {"--srs EPSG:6668 in.sim out.shp", 2, std::nullopt, "",
       "EPSG:6668 (JGD2011, 地理座標系) は平面直角座標の座標系ではありません"},
      {"--srs EPSG:6697 in.sim out.shp", 2, std::nullopt, "",
       "EPSG:6697 (JGD2011 + JGD2011 (vertical) height, 複合座標系) は平面直角座標の座標系では"
       "ありません"},
      {"in.sim -", 2, std::nullopt, "", "OUTPUT cannot be '-': the layers are files"},
      // Of several faults, the first told: a value where it stands, then how
      // the options go together, then the names, then what the SRS is.
      {"--zone IX --srs EPSG:6677 in.sim out.shp", 2, std::nullopt, "",
       "--zone takes a zone from 1 to 19, not 'IX'"},
      {"--zone 9 --srs EPSG:6677 in.sim", 2, std::nullopt, "",
       "--zone and --srs cannot be given together"},
      {"--srs EPSG:4326 in.sim", 2, std::nullopt, "",
       "expected two names, INPUT and OUTPUT, not 1"},
      {"--encoding sjis in.sim out.shp", 2, std::nullopt, "",
       "--encoding takes shift_jis, utf-8, euc-jp or auto, not 'sjis'"},
      {"--bogus --help", 2, std::nullopt, "", "unknown option '--bogus'"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arguments);
    // Each case gets a new folder, so files from an earlier command line cannot satisfy or spoil
    // the listing checked below.
    TempFolder folder;
    testing::WriteBytes(folder.Path("in.sim"), kSurvey);
    const CommandResult result = RunConvert(folder, c.arguments);
    EXPECT_EQ(result.exit_code, c.exit_code) << result.err;
    // A usage error is found before any output is made: standard output is empty, the folder holds
    // just the input, and the message is followed by the two fixed usage lines.
    if (c.exit_code == 2) {
      EXPECT_EQ(result.out, "");
      EXPECT_EQ(result.err, "vastrel-convert: " + std::string(c.message) +
                                "\nUsage: vastrel-convert [OPTION]... INPUT OUTPUT\n"
                                "Try 'vastrel-convert --help' for more information.\n");
      EXPECT_TRUE(FilesBesidesTheInput(folder).empty());
      continue;
    }
    // Whether .prj files are expected depends on the case: without an EPSG code the list has none,
    // so a .prj written without being asked for fails the comparison.
    EXPECT_EQ(FilesBesidesTheInput(folder),
              testing::OutputFileNames(c.output, c.epsg_code.has_value()));
    // The text is checked in the point layer's .prj; for the other layers the listing above checks
    // only that the file exists.
    if (c.epsg_code) {
      EXPECT_EQ(testing::ReadBytes(folder.Path(std::string(c.output) + "_sym.prj")),
                EsriWktForEpsg(*c.epsg_code));
    }
  }
}

TEST(ConvertCommand, HelpAndVersionGoToStandardOutput) {
  TempFolder folder;
  // Options are taken from left to right and the first that decides the outcome wins: "--help
  // --bogus" prints the help, while "--bogus --help" in the table above is a usage error. No
  // in.sim exists here, so help also has to come before the input is opened.
  for (const char* arguments : {"-h", "--help", "in.sim --help out.shp", "--help --bogus"}) {
    SCOPED_TRACE(arguments);
    const CommandResult help = RunConvert(folder, arguments);
    EXPECT_EQ(help.exit_code, 0);
    EXPECT_EQ(help.err, "");
    EXPECT_TRUE(help.out.starts_with("Usage: vastrel-convert [OPTION]... INPUT OUTPUT\n"));
    for (const char* mentioned : {"--zone N", "--datum NAME", "--srs EPSG:CODE", "--version",
                                  ".prj", ".cpg", "_lin", "_sym", "Exit status:"}) {
      // Only key phrases are looked for, so the help text can be reworded freely as long as these
      // options, suffixes and the exit status section stay in it.
      EXPECT_NE(help.out.find(mentioned), std::string::npos) << mentioned;
    }
  }
  const CommandResult version = RunConvert(folder, "--version");
  EXPECT_EQ(version.exit_code, 0);
  EXPECT_EQ(version.out, "vastrel-convert " VASTREL_VERSION "\n");
  // None of the runs above, help or version, may have created a file.
  EXPECT_TRUE(testing::ListFiles(folder.Root()).empty());
}

// Warnings go to standard error, every one of them, and the run still
// succeeds: standard output holds the log and nothing else.
TEST(ConvertCommand, PrintsEveryWarningOnStandardError) {
  TempFolder folder;
  // D00 with a last field of 2 starts an open line, where kSurvey's 1 starts an area. The log
  // below therefore counts 1 line and 0 areas, although all the line's vertices are dropped.
  std::string survey = "A01,1,P,0,0,100000\r\nD00,1,L,2\r\n";
  std::string expected =
      "in.sim: 警告: 1 行目: 列「Z」(幅 8) に収まらない値 '100000' を切り詰めました\n";
  for (int line = 3; line <= 27; ++line) {
    survey += "B01,7\r\n";
    expected += "in.sim: 警告: " + std::to_string(line) +
                " 行目: 点番号 7 の点は A01 で定義されていません: 画地の頂点から外しました\n";
  }
  survey += "D99\r\n";
  testing::WriteBytes(folder.Path("in.sim"), survey);

  const CommandResult result = RunConvert(folder, "in.sim out.shp");
  EXPECT_EQ(result.exit_code, 0);
  EXPECT_EQ(result.out, "画地面数:0\n画地線数:1\n座標データ数:1\n終了\n");
  EXPECT_EQ(result.err, expected);
}

// Numbers are read with '.' under a locale whose separator is ',', and the
// tables hold them with '.'.
TEST(ConvertCommand, ReadsNumbersWithAPointWhateverTheLocale) {
  TempFolder folder;
  // The locale is compiled into the test's own folder, so the test does not depend on which
  // locales the machine has installed; LOCPATH below tells the C library to look there.
  const std::string locale = testing::CompileCommaLocale(folder);
  testing::WriteBytes(folder.Path("in.sim"), "A01,1,P,-35363.238,2.5,3\r\n");

  const CommandResult comma = RunConvert(folder, "in.sim out.shp",
                                         "LOCPATH=" + folder.Root().string() + " LC_ALL=" + locale);
  EXPECT_EQ(comma.exit_code, 0) << comma.err;
  const testing::Layer points = testing::ReadLayer(folder.Path("out_sym"));
  // An assertion rather than an expectation, because the lines below index the first row and would
  // read past the end of an empty table.
  ASSERT_EQ(points.cells.size(), 1u);
  // Were the number parsed by the locale's rules, reading would stop at the point and leave
  // -35363. The cell is trimmed because table fields are padded to their width.
  EXPECT_EQ(testing::Trimmed(points.cells[0][2]), "-35363.238");
  EXPECT_EQ(points.shapes[0].vertices[0], (testing::Vertex{2.5, -35363.238, 3, 0}));
}

// A zone's .prj comes from the program's own table: PROJ is loaded only for
// a system outside it, and writes the same text.
TEST(ConvertCommand, AZoneLoadsNoProj) {
  TempFolder folder;
  testing::WriteBytes(folder.Path("in.sim"), kSurvey);
  // Two runs that must do without PROJ and one that must load it. The last one also proves that
  // the search below can find the library's name at all.
  const struct {
    const char* options;
    bool loads_proj;
  } runs[] = {{"--zone 9", false}, {"--zone 19 --datum tokyo", false}, {"--srs EPSG:6677", true}};
  for (const auto& run : runs) {
    SCOPED_TRACE(run.options);
    // The dynamic loader names every library it loads.
    const CommandResult result =
        RunConvert(folder, std::string(run.options) + " in.sim out.shp", "LD_DEBUG=files");
    // LD_DEBUG makes the loader write its trace to standard error, so that stream is searched here
    // and not expected to be empty.
    EXPECT_EQ(result.exit_code, 0);
    EXPECT_EQ(result.err.find("libproj") != std::string::npos, run.loads_proj);
  }
  // The last run wrote PROJ's text for EPSG:6677, which the table holds too.
  EXPECT_EQ(testing::ReadBytes(folder.Path("out.prj")), EsriWktForEpsg(6677));
}

// troff reads the man page without a warning, and the whatis database finds
// its name line.
TEST(ConvertCommand, ManPageIsWellFormed) {
  // -ww turns on all of groff's warnings and -z suppresses the formatted page. Warnings do not
  // change groff's exit status, so standard error has to be checked as well.
  const CommandResult troff =
      testing::RunCommand("groff -man -Tutf8 -ww -z " + std::string(VASTREL_CONVERT_MAN_PAGE));
  EXPECT_EQ(troff.exit_code, 0);
  EXPECT_EQ(troff.err, "");
  // lexgrog parses the NAME section in the same way as the program that builds the whatis
  // database, so a line it cannot read would leave the page out of that database.
  const CommandResult whatis =
      testing::RunCommand("lexgrog " + std::string(VASTREL_CONVERT_MAN_PAGE));
  EXPECT_EQ(whatis.exit_code, 0) << whatis.err;
  EXPECT_NE(whatis.out.find("vastrel-convert - convert a SIMA survey file into shapefile layers"),
            std::string::npos)
      << whatis.out;
}

// Read only once, through a pipe, the survey still converts byte for byte as
// from a file; a 0x1A byte ends it in both.
TEST(ConvertCommand, ReadsPipesAsItReadsFiles) {
  testing::TempFolder folder;
  const std::string in = folder.Path("in.sim");
  // The record after 0x1A is invalid and fails the run if it is read. It stands in a literal of
  // its own because a \x escape takes in all the hex digits that follow: "\x1AA01" would be one
  // oversized character.
  testing::WriteBytes(in,
                      "A01,1,P,1,2,3\r\nA01,2,Q,4,5,6\r\nD00,1,L,1\r\nB01,1\r\nB01,2\r\n"
                      "D99\r\nD00,2,M,2\r\nB01,2\r\nD99\r\n\x1A"
                      "A01,x\r\n");
  ASSERT_EQ(mkfifo(folder.Path("fifo").c_str(), 0600), 0);
  // The run from the plain file sets the standard: the log and layers of each piped run are
  // compared with it.
  const CommandResult from_file = RunConvert(folder, "in.sim file.shp");
  ASSERT_EQ(from_file.exit_code, 0) << from_file.err;
  struct Case {
    const char* label;
    std::string feed;
    std::string input;
    const char* output;
  };
  const Case cases[] = {
      {"standard input", "cat in.sim | ", "-", "dash"},
      {"/dev/stdin", "cat in.sim | ", "/dev/stdin", "stdin"},
      {"named pipe", "cat in.sim >fifo & ", "fifo", "fifo"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    // The cd is followed by ";" and not by "&&" because of the named pipe's trailing "&". In "cd X
    // && cat in.sim >fifo &" the cd would go to the background with cat, and the converter would
    // start in the wrong folder. The cat itself must run in the background, since opening a pipe
    // for writing blocks until a reader opens it.
    const CommandResult result =
        testing::RunCommand("cd " + folder.Root().string() + "; " + c.feed +
                            VASTREL_CONVERT_BINARY + " " + c.input + " " + c.output + ".shp");
    EXPECT_EQ(result.exit_code, 0) << result.err;
    EXPECT_EQ(result.out, from_file.out);
    for (const std::string& file : testing::OutputFileNames(c.output)) {
      // The suffix starts at the first '.' or '_', so "dash_sym.dbf" is compared with
      // "file_sym.dbf" and "dash.shp" with "file.shp". Base names in these cases must therefore
      // contain neither character. Comparing inside EXPECT_TRUE keeps binary contents out of a
      // failure message.
      EXPECT_TRUE(testing::ReadBytes(folder.Path(file)) ==
                  testing::ReadBytes(folder.Path("file" + file.substr(file.find_first_of("._")))))
          << file << " differs";
    }
  }
}

// Interrupted while its temporaries exist, the converter removes them and
// ends by the signal, which a shell shows as 130 or 143; past the file size
// limit it fails as any write does.
TEST(ConvertCommand, InterruptedRunLeavesTheFolderAsItWas) {
  // Enough points for the second pass to last a while.
  std::string survey;
  for (int n = 1; n <= 300'000; ++n) {
    survey += "A01," + std::to_string(n) + ",P,1." + std::to_string(n) + ",2.5,3.25\r\n";
  }
  // SIGQUIT would leave a core file in the folder.
  const struct rlimit no_core = {0, 0};
  // The limit is set on the test process and inherited by the children it starts. It stays at 0
  // for the rest of this process, since the hard limit is lowered too.
  ASSERT_EQ(setrlimit(RLIMIT_CORE, &no_core), 0);
  for (const int signal_number : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) {
    SCOPED_TRACE(signal_number);
    testing::TempFolder folder;
    const std::string in = folder.Path("in.sim");
    const std::string out = folder.Path("out.shp");
    // A first, small run puts a complete set of layers in place, so the interrupted run has older
    // files that it must leave untouched.
    testing::WriteBytes(in, "A01,1,P,1,2,3\r\n");
    ASSERT_EQ(RunConvert(folder, "in.sim out.shp").exit_code, 0);
    testing::WriteBytes(in, survey);
    // Taken after the large survey is written, because the snapshot covers the contents of in.sim
    // as well as the layers.
    const std::map<std::string, std::string> before = testing::FolderContent(folder.Root());

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    // Full paths, because the child is started without a shell and keeps the test's own working
    // folder.
    const char* argv[] = {VASTREL_CONVERT_BINARY, in.c_str(), out.c_str(), nullptr};
    pid_t child = 0;
    ASSERT_EQ(posix_spawn(&child, VASTREL_CONVERT_BINARY, &actions, nullptr,
                          const_cast<char* const*>(argv), environ),
              0);
    posix_spawn_file_actions_destroy(&actions);
    bool temporaries_seen = false;
    int status = 0;
    // Waits until a temporary file shows up or the child ends. waitpid with WNOHANG returns 0
    // while the child runs; once a temporary is seen the loop stops before calling it again, so
    // the child's status is still there for the blocking wait below.
    while (!temporaries_seen && waitpid(child, &status, WNOHANG) == 0) {
      for (const std::string& name : testing::ListFiles(folder.Root())) {
        temporaries_seen = temporaries_seen || name.find(".vastrel-") != std::string::npos;
      }
    }
    // If no temporary was seen, the loop's waitpid has already collected the child. Its process
    // number may then belong to another process, so no signal may be sent.
    if (temporaries_seen) {
      kill(child, signal_number);
      waitpid(child, &status, 0);
    }
    ASSERT_TRUE(temporaries_seen) << "the run ended before its second pass was seen";
    // The child has to die by the signal itself. Exiting normally with status 130 would not pass,
    // as WIFSIGNALED would be false.
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal_number) << status;
    // Contents are compared, not just names, so a layer replaced halfway is noticed as well as a
    // temporary left over. On failure only the names are printed, as the survey alone is several
    // megabytes.
    EXPECT_TRUE(testing::FolderContent(folder.Root()) == before)
        << ::testing::PrintToString(testing::ListFiles(folder.Root()));
  }
  testing::TempFolder folder;
  testing::WriteBytes(folder.Path("in.sim"), survey);
  // The limit applies to the shell and the converter it starts, not to the test that wrote in.sim.
  // 1024 blocks are at most 1 MiB, while 300,000 point records of at least 28 bytes need over 8
  // MB, so the write is sure to hit it.
  const CommandResult limited =
      testing::RunCommand("cd " + folder.Root().string() +
                          " && ulimit -f 1024 && " VASTREL_CONVERT_BINARY " in.sim out.shp");
  // By default the signal for passing the limit, SIGXFSZ, kills a process. Exit code 1 with a
  // message shows that the converter lived on to see the failed write and clean up.
  EXPECT_EQ(limited.exit_code, 1);
  EXPECT_NE(limited.err.find(" に書き込めません: ファイルの大きさの上限を超えます"),
            std::string::npos)
      << limited.err;
  EXPECT_EQ(testing::ListFiles(folder.Root()), std::vector<std::string>{"in.sim"});
}

// -d FOLDER INPUT...: each input's block in order, the summary, the exit
// status, and the files written.
TEST(ConvertCommand, ConvertsABatchIntoAFolder) {
  // The log that kSurvey gives, repeated under the name of each input that converts.
  const std::string log = "画地面数:1\n画地線数:0\n座標データ数:3\n終了\n";
  struct Case {
    const char* label;
    const char* arguments;
    int exit_code;
    std::string out;
    std::string err;
    std::vector<std::string> written;  // the base names in out/
  };
  // A failing input keeps its heading on standard output but has no log under it, and the inputs
  // after it are still converted. Given as an input, a folder yields its .sim files in name order,
  // whatever the case of the extension. The clash case shows that base names are compared without
  // regard to case: a.sim and A.sim are refused before anything is converted.
  const Case cases[] = {
      {"all good",
       "-d out in/a.sim in/b.SIM",
       0,
       "in/a.sim\n" + log + "in/b.SIM\n" + log + "2 件: 2 件変換、0 件エラー\n",
       "",
       {"a", "b"}},
      {"one bad among good ones",
       "--output-folder out in/a.sim in/bad.sim in/b.SIM",
       1,
       "in/a.sim\n" + log + "in/bad.sim\nin/b.SIM\n" + log +
           "3 件: 2 件変換、1 件エラー (in/bad.sim)\n",
       "in/bad.sim: 1 行目 A01 の点番号: 'x' は整数ではありません\n",
       {"a", "b"}},
      {"a folder as input",
       "in -d=out",
       1,
       "in/a.sim\n" + log + "in/b.SIM\n" + log + "in/bad.sim\n" +
           "3 件: 2 件変換、1 件エラー (in/bad.sim)\n",
       "in/bad.sim: 1 行目 A01 の点番号: 'x' は整数ではありません\n",
       {"a", "b"}},
      {"a name clash",
       "-d out in/a.sim in/b.SIM other/A.sim",
       2,
       "",
       "vastrel-convert: 'in/a.sim' and 'other/A.sim' would write the same layers in the "
       "output folder\n"
       "Usage: vastrel-convert [OPTION]... INPUT OUTPUT\n"
       "Try 'vastrel-convert --help' for more information.\n",
       {}},
      {"an output folder that is not there",
       "-d gone in/a.sim in/b.SIM",
       1,
       "in/a.sim\nin/b.SIM\n2 件: 0 件変換、2 件エラー (in/a.sim, in/b.SIM)\n",
       "in/a.sim: 出力先のフォルダ gone がありません\n"
       "in/b.SIM: 出力先のフォルダ gone がありません\n",
       {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    TempFolder folder;
    // "in" has to come before "in/sub", because create_directory makes one level and fails if the
    // parent is absent.
    for (const char* name : {"in", "in/sub", "other", "out"}) {
      std::filesystem::create_directory(folder.Path(name));
    }
    for (const char* name : {"in/a.sim", "in/b.SIM", "in/sub/c.sim", "other/A.sim"}) {
      testing::WriteBytes(folder.Path(name), kSurvey);
    }
    testing::WriteBytes(folder.Path("in/bad.sim"), "A01,x,P,1,2,3\r\n");
    // Like in/sub/c.sim, this is a valid survey, so if the folder case took it in, its heading and
    // layers would show up in the results.
    testing::WriteBytes(folder.Path("in/notes.txt"), kSurvey);
    const CommandResult result = RunConvert(folder, c.arguments);
    EXPECT_EQ(result.exit_code, c.exit_code);
    EXPECT_EQ(result.out, c.out);
    EXPECT_EQ(result.err, c.err);
    // Built from the base names and then sorted to match the listing. Files of in/bad.sim would be
    // extra entries and fail the comparison.
    std::vector<std::string> expected;
    for (const std::string& base : c.written) {
      for (const std::string& name : testing::OutputFileNames(base)) expected.push_back(name);
    }
    std::ranges::sort(expected);
    EXPECT_EQ(testing::ListFiles(folder.Path("out")), expected);
  }
}

// An interruption during the second group keeps the first and tells which
// files it holds.
TEST(ConvertCommand, AnInterruptedBatchKeepsTheGroupsCommitted) {
  TempFolder folder;
  std::filesystem::create_directory(folder.Path("in"));
  std::filesystem::create_directory(folder.Path("out"));
  std::string converted;
  for (int n = 0; n < 64; ++n) {
    // Numbering from 100 keeps all names at three digits, so name order equals number order: a100
    // to a163, with z.sim after them all.
    const std::string name = "in/a" + std::to_string(100 + n) + ".sim";
    testing::WriteBytes(folder.Path(name), kSurvey);
    converted += (n == 0 ? "" : ", ") + name;
  }
  // The 65th file, a pipe that no one writes to, holds the batch in its
  // second group.
  ASSERT_EQ(mkfifo(folder.Path("in/z.sim").c_str(), 0600), 0);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // The log and the errors go to files beside in/ and out/, so they are neither taken as input nor
  // counted among the layers.
  posix_spawn_file_actions_addopen(&actions, 1, folder.Path("log").c_str(), O_WRONLY | O_CREAT,
                                   0600);
  posix_spawn_file_actions_addopen(&actions, 2, folder.Path("errors").c_str(), O_WRONLY | O_CREAT,
                                   0600);
  const std::string out = folder.Path("out");
  const std::string in = folder.Path("in");
  // The input folder is given by its full path, so the converter's messages name each file by its
  // full path too.
  const char* argv[] = {VASTREL_CONVERT_BINARY, "-d", out.c_str(), in.c_str(), nullptr};
  pid_t child = 0;
  ASSERT_EQ(posix_spawn(&child, VASTREL_CONVERT_BINARY, &actions, nullptr,
                        const_cast<char* const*>(argv), environ),
            0);
  posix_spawn_file_actions_destroy(&actions);
  // a163 is the 64th file (100 + 63). Its block, complete down to the closing line, is the sign
  // that the first group has been reported.
  const std::string last_block = in + "/a163.sim\n画地面数:1\n画地線数:0\n座標データ数:3\n終了\n";
  int status = 0;
  // The waitpid ends the loop if the converter stops early, so that a failure does not leave the
  // test polling for ever.
  while (testing::ReadBytes(folder.Path("log")).find(last_block) == std::string::npos &&
         waitpid(child, &status, WNOHANG) == 0) {
    usleep(1000);
  }
  kill(child, SIGINT);
  waitpid(child, &status, 0);
  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGINT) << status;
  std::string named = converted;
  // Turns each "in/" of the list into the full path. The replacement itself ends in "in/", so the
  // search must go on behind it, in.size() + 1 characters further; otherwise it would find the
  // same place again without end.
  for (size_t at = 0; (at = named.find("in/", at)) != std::string::npos; at += in.size() + 1) {
    named.replace(at, 3, in + "/");
  }
  EXPECT_EQ(testing::ReadBytes(folder.Path("errors")),
            "中断しました: 65 件中 64 件変換 (" + named + ")\n");
  const std::vector<std::string> files = testing::ListFiles(out);
  // Each input gives 12 files: three layers (the bare name, _lin and _sym) of four files each,
  // with no .prj because no zone is given.
  EXPECT_EQ(files.size(), 64u * 12u) << ::testing::PrintToString(files);
  // Names starting with another letter would belong to z.sim or be temporaries left in the folder.
  for (const std::string& name : files) EXPECT_TRUE(name.starts_with("a")) << name;
}

// Standard input is read from its own descriptor: a socket works, and a file
// is read from where the caller left it.
TEST(ConvertCommand, ReadsStandardInputWhereItStands) {
  testing::TempFolder folder;
  testing::WriteBytes(folder.Path("in.sim"), kSurvey);
  // A line that fails the run if it is read.
  testing::WriteBytes(folder.Path("shifted.sim"), std::string("A01,x,P\r\n") + kSurvey);
  ASSERT_EQ(RunConvert(folder, "in.sim file.shp").exit_code, 0);
  const auto expect_as_from_file = [&](const char* output) {
    for (const std::string& file : testing::OutputFileNames(output)) {
      EXPECT_TRUE(testing::ReadBytes(folder.Path(file)) ==
                  testing::ReadBytes(folder.Path("file" + file.substr(file.find_first_of("._")))))
          << file << " differs";
    }
  };

  // The bad line "A01,x,P" with its CR and LF is exactly 9 bytes, which dd takes. The parentheses
  // make dd and the converter share one open file and so one position: the converter starts at
  // byte 9. Opening the file anew by a name such as /dev/stdin would start at byte 0 on Linux and
  // fail on the bad line.
  const CommandResult positioned =
      testing::RunCommand("cd " + folder.Root().string() +
                          " && (dd bs=9 count=1 status=none of=/dev/null; " VASTREL_CONVERT_BINARY
                          " - positioned.shp) <shifted.sim");
  EXPECT_EQ(positioned.exit_code, 0) << positioned.err;
  expect_as_from_file("positioned");

  // A socket cannot be opened by name through /dev/stdin on Linux, so this run succeeds only if
  // descriptor 0 itself is read.
  int sockets[2];
  ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, sockets), 0);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, sockets[1], 0);
  // Without this the child would keep a copy of the writing end, and its own standard input would
  // never reach the end.
  posix_spawn_file_actions_addclose(&actions, sockets[0]);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  const std::string out = folder.Path("socket.shp");
  const char* argv[] = {VASTREL_CONVERT_BINARY, "-", out.c_str(), nullptr};
  pid_t child = 0;
  ASSERT_EQ(posix_spawn(&child, VASTREL_CONVERT_BINARY, &actions, nullptr,
                        const_cast<char* const*>(argv), environ),
            0);
  posix_spawn_file_actions_destroy(&actions);
  close(sockets[1]);
  // One byte less than the array, to leave out the terminating zero that is not part of the
  // survey.
  ASSERT_EQ(write(sockets[0], kSurvey, sizeof kSurvey - 1), ssize_t(sizeof kSurvey - 1));
  // Closing the last copy of this end is what tells the child that the input is over; the wait
  // below would otherwise never return.
  close(sockets[0]);
  int status = 0;
  waitpid(child, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  expect_as_from_file("socket");
}

// A log that cannot be written fails the run's exit status, though its
// layers are in place.
TEST(ConvertCommand, LostLogExitsOne) {
  struct Case {
    const char* redirection;
    const char* reason;
  };
  // /dev/full fails each write with "no space left". ">&-" starts the converter with descriptor 1
  // closed, so writing gives EBADF, which is number 9 on Linux.
  for (const Case c :
       {Case{">/dev/full", "ディスクがいっぱいです"}, Case{">&-", "I/O エラー (9)"}}) {
    SCOPED_TRACE(c.redirection);
    TempFolder folder;
    testing::WriteBytes(folder.Path("in.sim"), kSurvey);
    const CommandResult result = RunConvert(folder, std::string("in.sim out.shp ") + c.redirection);
    EXPECT_EQ(result.exit_code, 1);
    // The message has no input name in front, unlike those about a survey, because the conversion
    // itself succeeded.
    EXPECT_EQ(result.err, std::string("変換は終わりましたが、ログを標準出力に書き込めません: ") +
                              c.reason + "\n");
    EXPECT_EQ(FilesBesidesTheInput(folder), testing::OutputFileNames("out"));
  }
}

// Holds the lock of `folder` as another run would, until it is destroyed.
class HeldFolder {
 public:
  // A directory can be opened for reading only, which is enough for flock. O_CLOEXEC is essential:
  // a flock lock belongs to the open file, which an inherited descriptor shares, so a converter
  // started meanwhile would keep the lock alive after this object is gone.
  explicit HeldFolder(const TempFolder& folder)
      : fd_(open(folder.Root().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)) {
    EXPECT_EQ(flock(fd_, LOCK_EX), 0);
  }
  // Closing the one descriptor of this open file also releases the lock.
  ~HeldFolder() { close(fd_); }
  // A copy would close the same descriptor a second time, and the lock would be lost when the
  // first of the two went away.
  HeldFolder(const HeldFolder&) = delete;
  HeldFolder& operator=(const HeldFolder&) = delete;

 private:
  int fd_;
};

// One run at a time writes into a folder: a second one waits, saying so, or
// with --no-wait fails at once and changes nothing, also while the first is
// in the middle of its renames.
TEST(ConvertCommand, OneRunAtATimePerFolder) {
  TempFolder folder;
  testing::WriteBytes(folder.Path("in.sim"), kSurvey);
  const std::string busy =
      "出力先のフォルダ " + folder.Root().string() + "/ は別の変換が使用中です";
  {
    const HeldFolder held(folder);
    // The output has a full path so that the message names the folder as `busy` spells it, with
    // the slash at the end.
    const CommandResult refused = RunConvert(folder, "--no-wait in.sim " + folder.Path("out.shp"));
    EXPECT_EQ(refused.exit_code, 1);
    EXPECT_EQ(refused.err, "in.sim: " + busy + "\n");
    EXPECT_TRUE(FilesBesidesTheInput(folder).empty());
  }
  {
    // Held in an optional so that the lock can be released in mid-block, once the child is known
    // to be waiting.
    std::optional<HeldFolder> held(std::in_place, folder);
    int errors[2];
    ASSERT_EQ(pipe2(errors, O_CLOEXEC), 0);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    // The copy made by dup2 is not close-on-exec, while both pipe descriptors are. The child is
    // left with the pipe as standard error and nothing else of it.
    posix_spawn_file_actions_adddup2(&actions, errors[1], 2);
    const std::string in = folder.Path("in.sim");
    const std::string out = folder.Path("out.shp");
    const char* argv[] = {VASTREL_CONVERT_BINARY, in.c_str(), out.c_str(), nullptr};
    pid_t child = 0;
    ASSERT_EQ(posix_spawn(&child, VASTREL_CONVERT_BINARY, &actions, nullptr,
                          const_cast<char* const*>(argv), environ),
              0);
    posix_spawn_file_actions_destroy(&actions);
    // With the test's own writing end closed, read returns 0 if the child ends without a complete
    // line, and the loop below stops instead of hanging.
    close(errors[1]);
    // Read a byte at a time up to the first newline, because the child stays alive waiting for the
    // lock and the pipe does not end yet.
    std::string said;
    char byte;
    while (!said.ends_with('\n') && read(errors[0], &byte, 1) == 1) said += byte;
    EXPECT_EQ(said, busy + ": 終わるのを待ちます\n");
    // Checked while the lock is still held: the waiting run may not have created any file,
    // temporaries included.
    EXPECT_TRUE(FilesBesidesTheInput(folder).empty());
    held.reset();
    int status = 0;
    waitpid(child, &status, 0);
    // Closed only after the child has ended, so that anything more it writes to standard error
    // does not meet a broken pipe.
    close(errors[0]);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    EXPECT_EQ(FilesBesidesTheInput(folder), testing::OutputFileNames("out"));
  }
  // A run of this process renames its files; a second run starts then.
  struct SecondRunOnFirstRename final : EnvWrapper {
    explicit SecondRunOnFirstRename(const TempFolder& folder)
        : EnvWrapper(Env::Default()), folder(folder) {}
    // The second run starts before the rename is carried out, so it meets the folder at the very
    // start of the renames. All three ways of putting a file in place are overridden, so the test
    // does not depend on which of them the commit uses first.
    int Rename(const std::string& from, const std::string& to) override {
      StartSecondRun();
      return EnvWrapper::Rename(from, to);
    }
    int Exchange(const std::string& from, const std::string& to) override {
      StartSecondRun();
      return EnvWrapper::Exchange(from, to);
    }
    int RenameNoReplace(const std::string& from, const std::string& to) override {
      StartSecondRun();
      return EnvWrapper::RenameNoReplace(from, to);
    }
    void StartSecondRun() {
      if (!started) {
        // Later renames of the same commit find this set and go straight through, so the second
        // run takes place once.
        started = true;
        // RunConvert returns only when the second run has ended, while this process holds the
        // lock. Without --no-wait each would wait for the other for ever.
        during_commit = RunConvert(folder, "--no-wait in.sim out.shp");
      }
    }
    const TempFolder& folder;
    bool started = false;
    CommandResult during_commit;
  } env(folder);
  // One point instead of kSurvey's three, so the new layers differ from those the block above left
  // in the folder and have to replace them.
  testing::WriteBytes(folder.Path("in.sim"), "A01,1,P,0,0,3\r\n");
  // The same survey converted in a folder of its own, with no second run and no earlier layers,
  // gives the content to compare with.
  const std::map<std::string, std::string> undisturbed = [&] {
    TempFolder other;
    testing::WriteBytes(other.Path("in.sim"), "A01,1,P,0,0,3\r\n");
    testing::RecordingLog log;
    testing::RecordingWarnings warnings;
    NoEventPump pump;
    RunConversion(other.Path("in.sim"), ShapefileOutput(other.Path("out.shp")),
                  {log, warnings, pump});
    return testing::FolderContent(other.Root());
  }();
  {
    testing::RecordingLog log;
    testing::RecordingWarnings warnings;
    NoEventPump pump;
    RunConversion(folder.Path("in.sim"), ShapefileOutput(folder.Path("out.shp")),
                  {log, warnings, pump}, {.env = env});
  }
  // If no rename went through `env`, the second run never started and the checks on its result
  // would mean nothing.
  EXPECT_TRUE(env.started);
  EXPECT_EQ(env.during_commit.exit_code, 1);
  // The second run was given plain "out.shp" after the cd, so its message names the folder as ".".
  EXPECT_EQ(env.during_commit.err, "in.sim: 出力先のフォルダ . は別の変換が使用中です\n");
  // Equal content means that the first run replaced all the old layers, left no temporaries and
  // was not affected by the refused one.
  EXPECT_TRUE(testing::FolderContent(folder.Root()) == undisturbed);
}

}  // namespace
}  // namespace vastrel
