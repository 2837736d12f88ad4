// A written layer's rows read back by record number, held to the cells
// that shapelib reads from the same tables, and the tables that do not hold
// together refused before any read past their end.
#include "engine/shapefile/table_reader.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/conversion_run.h"
#include "engine/failures.h"
#include "engine/shapefile_output.h"
#include "testing/test_support.h"

namespace vastrel {
namespace {

using testing::TempFolder;

// 北一 and 点名称, in Shift_JIS.
constexpr char kKitaichi[] = "\x96\x6B\x88\xEA";
constexpr char kPointNameColumn[] = "\x93\x5F\x96\xBC\x8F\xCC";

// Three points, a closed lot named 北一 and an open one.
const std::string kSurvey = std::string("A01,1,P,10.5,20,1\r\nA01,2,") + kKitaichi +
                            ",30,20,2.25\r\nA01,3,R,30,40,\r\n" + "D00,1," + kKitaichi +
                            ",1\r\nB01,1\r\nB01,2\r\nB01,3\r\nB01,1\r\nD99\r\n" +
                            "D00,2,L,2\r\nB01,1\r\nB01,3\r\nD99\r\n";

// The layers of kSurvey, "site", "site_lin" and "site_sym" in `folder`.
void ConvertSurvey(const TempFolder& folder) {
  testing::WriteBytes(folder.Path("site.sim"), kSurvey);
  testing::RecordingLog log;
  testing::RecordingWarnings warnings;
  NoEventPump pump;
  RunConversion(folder.Path("site.sim"), ShapefileOutput(folder.Path("site.shp")),
                {log, warnings, pump});
}

TEST(TableReader, ReadsEachLayersRowsAsShapelibDoes) {
  TempFolder folder;
  ConvertSurvey(folder);
  for (const char* layer : {"site", "site_lin", "site_sym"}) {
    SCOPED_TRACE(layer);
    const testing::Layer expected = testing::ReadLayer(folder.Path(layer));
    TableReader reader(Env::Default(), folder.Path(std::string(layer) + ".dbf"));
    ASSERT_EQ(reader.RecordCount(), static_cast<int64_t>(expected.cells.size()));
    // Read out of order: each row comes from its own record.
    for (int64_t index = reader.RecordCount() - 1; index >= 0; --index) {
      const std::vector<TableField> fields = reader.Record(index);
      ASSERT_EQ(fields.size(), expected.column_names.size());
      for (size_t column = 0; column < fields.size(); ++column) {
        EXPECT_EQ(fields[column].name, expected.column_names[column]);
        EXPECT_EQ(fields[column].value,
                  testing::Trimmed(expected.cells[static_cast<size_t>(index)][column]));
      }
    }
  }
  TableReader points(Env::Default(), folder.Path("site_sym.dbf"));
  const std::vector<TableField> second = points.Record(1);
  EXPECT_EQ(second[1].name, kPointNameColumn);
  EXPECT_EQ(second[1].value, kKitaichi);
  EXPECT_EQ(second[4].value, "2.25");
  TableReader lots(Env::Default(), folder.Path("site.dbf"));
  EXPECT_EQ(lots.Record(0)[1].value, kKitaichi);
  EXPECT_THROW((void)lots.Record(1), Failure);
  EXPECT_THROW((void)lots.Record(-1), Failure);
}

// Counts the bytes read through the files it opens.
class CountingEnv final : public EnvWrapper {
 public:
  CountingEnv() : EnvWrapper(Env::Default()) {}
  std::unique_ptr<File> OpenToRead(const std::string& path, bool follow_links) override {
    std::unique_ptr<File> file = EnvWrapper::OpenToRead(path, follow_links);
    if (file == nullptr) return file;
    return std::make_unique<CountingFile>(std::move(file), bytes_read);
  }
  int64_t bytes_read = 0;

 private:
  class CountingFile final : public FileWrapper {
   public:
    CountingFile(std::unique_ptr<File> file, int64_t& bytes_read)
        : FileWrapper(std::move(file)), bytes_read_(bytes_read) {}
    int64_t Read(void* data, size_t size) override {
      const int64_t got = FileWrapper::Read(data, size);
      if (got > 0) bytes_read_ += got;
      return got;
    }

   private:
    int64_t& bytes_read_;
  };
};

// Opening reads the header and the fields' descriptors alone, and a row its
// own record alone, however large the table.
TEST(TableReader, ReadsARowsRecordAlone) {
  TempFolder folder;
  std::string survey;
  for (int number = 1; number <= 2000; ++number) {
    survey += "A01," + std::to_string(number) + ",P" + std::to_string(number) + ",1,2,3\r\n";
  }
  testing::WriteBytes(folder.Path("many.sim"), survey);
  testing::RecordingLog log;
  testing::RecordingWarnings warnings;
  NoEventPump pump;
  RunConversion(folder.Path("many.sim"), ShapefileOutput(folder.Path("many.shp")),
                {log, warnings, pump});
  const std::string table = testing::ReadBytes(folder.Path("many_sym.dbf"));
  const auto header_field = [&](size_t at) {
    return static_cast<int64_t>(static_cast<unsigned char>(table[at]) |
                                static_cast<unsigned char>(table[at + 1]) << 8);
  };
  CountingEnv env;
  TableReader reader(env, folder.Path("many_sym.dbf"));
  EXPECT_EQ(env.bytes_read, header_field(8));
  EXPECT_EQ(reader.Record(1234)[1].value, "P1235");
  EXPECT_EQ(env.bytes_read, header_field(8) + header_field(10));
}

// A table whose bytes were cut or changed is refused when it is opened,
// and one that is gone fails as a file that cannot be opened.
TEST(TableReader, RefusesTablesThatDoNotHoldTogether) {
  TempFolder folder;
  ConvertSurvey(folder);
  const std::string table = testing::ReadBytes(folder.Path("site_sym.dbf"));
  const size_t header_size =
      static_cast<unsigned char>(table[8]) | static_cast<unsigned char>(table[9]) << 8;
  struct Case {
    const char* what;
    std::string bytes;
  };
  std::string record_size_changed = table;
  record_size_changed[10] = static_cast<char>(table[10] + 1);
  std::string more_records = table;
  more_records[4] = static_cast<char>(table[4] + 1);
  const Case cases[] = {
      {"empty", ""},
      {"cut in the header", table.substr(0, 20)},
      {"cut in the fields", table.substr(0, 40)},
      {"cut in the last record", table.substr(0, table.size() - 3)},
      {"without its records", table.substr(0, header_size)},
      {"record size changed", record_size_changed},
      {"more records than it holds", more_records},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    testing::WriteBytes(folder.Path("cut.dbf"), c.bytes);
    try {
      TableReader reader(Env::Default(), folder.Path("cut.dbf"));
      ADD_FAILURE() << "opened";
    } catch (const EInOutError& error) {
      ADD_FAILURE() << error.what();
    } catch (const Failure& failure) {
      EXPECT_NE(std::string(failure.what()).find("cut.dbf"), std::string::npos) << failure.what();
    }
  }
  std::filesystem::remove(folder.Path("site_sym.dbf"));
  EXPECT_THROW(TableReader(Env::Default(), folder.Path("site_sym.dbf")), EInOutError);
}

}  // namespace
}  // namespace vastrel
