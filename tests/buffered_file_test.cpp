/*
 * Holds the buffered file functions given to shapelib against shapelib's own: call by call on a
 * random mix, then by the bytes of whole layers, and last by how failures surface. Tests that call
 * the functions directly first set up a FileFailureWatch and a ShapelibFiles scope. The random
 * generators have fixed seeds, so a failure can be repeated.
 */
#include "engine/shapefile/buffered_file.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "engine/failures.h"
#include "engine/lot_assembly.h"
#include "engine/point_pass.h"
#include "engine/point_table.h"
#include "engine/shapefile/output_layers.h"
#include "testing/test_support.h"

namespace vastrel {
namespace {

using testing::TempFolder;

SAHooks DefaultHooks() {
  SAHooks hooks;
  SASetupDefaultHooks(&hooks);
  return hooks;
}

// shapelib's own file functions, opening the files of the current
// replacement set by their temporaries as the buffered ones do.
SAHooks DefaultHooksInReplacementSet() {
  SAHooks hooks = DefaultHooks();
  // The hook is a plain function pointer, so the lambda can capture nothing and finds the
  // replacement set through the current scope. A name without a temporary is opened as it is.
  hooks.FOpen = [](const char* name, const char* access) {
    const std::string* temporary = ShapelibFiles::Current()->files->TemporaryOf(name);
    return DefaultHooks().FOpen(temporary != nullptr ? temporary->c_str() : name, access);
  };
  return hooks;
}

// The same random mix of seeks, writes and reads, through both kinds of file
// functions: the files and every byte read back must agree.
TEST(BufferedFile, BehavesLikeStdioUnderRandomAccess) {
  TempFolder folder;
  SAHooks buffered = BufferedFileHooks();
  SAHooks plain = DefaultHooks();
  FileFailureWatch watch;
  const ShapelibFiles scope(Env::Default(), watch);
  SAFile a = buffered.FOpen(folder.Path("a").c_str(), "wb+");
  SAFile b = plain.FOpen(folder.Path("b").c_str(), "wb+");
  ASSERT_NE(a, nullptr);
  ASSERT_NE(b, nullptr);

  // A fixed seed makes the step number in a failure message enough to find the same operation
  // again.
  std::mt19937 random(7);
  std::vector<char> data(3 << 20);
  for (char& byte : data) byte = static_cast<char>(random());
  SAOffset size = 0;  // the file's length, so that seeks stay inside it
  for (int step = 0; step < 2000; ++step) {
    const int kind = random() % 10;
    // Mostly small records, now and then a block larger than the window.
    const SAOffset length = random() % 50 == 0 ? (random() % (2 << 20)) : random() % 300;
    // Of ten equally likely kinds, three seek, five write and two read.
    if (kind < 3) {
      // An empty file allows only offset 0; the test also avoids a remainder by zero.
      const SAOffset offset = size == 0 ? 0 : random() % size;
      ASSERT_EQ(buffered.FSeek(a, offset, SEEK_SET), 0u);
      ASSERT_EQ(plain.FSeek(b, offset, SEEK_SET), 0u);
    } else if (kind < 8) {
      // data holds 3 MiB and length stays below 2 MiB, so the divisor is above 1 MiB and the slice
      // ends inside data.
      const SAOffset start = random() % (data.size() - length);
      EXPECT_EQ(buffered.FWrite(data.data() + start, 1, length, a),
                plain.FWrite(data.data() + start, 1, length, b));
      // A write inside the file leaves the size alone; one that runs past the end extends it to
      // the new position.
      size = std::max(size, buffered.FTell(a));
    } else {
      // Both buffers start as zeros at full length, so comparing them whole also covers the part
      // that a short read near the end leaves untouched.
      std::vector<char> from_a(length), from_b(length);
      const SAOffset got_a = buffered.FRead(from_a.data(), 1, length, a);
      const SAOffset got_b = plain.FRead(from_b.data(), 1, length, b);
      ASSERT_EQ(got_a, got_b) << "step " << step;
      ASSERT_EQ(from_a, from_b) << "step " << step;
    }
    // stdio needs a seek between a write and a read, as shapelib always does.
    buffered.FSeek(a, buffered.FTell(a), SEEK_SET);
    plain.FSeek(b, plain.FTell(b), SEEK_SET);
    // Comparing positions after each step shows a drift where it begins and not at some later
    // read.
    ASSERT_EQ(buffered.FTell(a), plain.FTell(b)) << "step " << step;
  }
  // Closing writes out what is still buffered, so the files can be compared only after it.
  EXPECT_EQ(buffered.FClose(a), 0);
  EXPECT_EQ(plain.FClose(b), 0);
  EXPECT_FALSE(watch.Failed());
  EXPECT_EQ(testing::ReadBytes(folder.Path("a")), testing::ReadBytes(folder.Path("b")));
}

// Writes many points and lots through one kind of file functions.
void WriteSurvey(const std::string& output, const SAHooks& hooks) {
  PointTable table;
  ReplacementSet files(Env::Default());
  RunWarnings warnings;
  OutputLayerSet layers(Env::Default(), LayerNames(output), std::nullopt, files, warnings, hooks);
  LotAssembly lots(table, layers, warnings);
  // The same seed in both calls gives the same survey, so a difference between the outputs comes
  // from the file functions.
  std::mt19937 random(11);
  const int kPoints = 40'000;
  char line[160];
  for (int n = 1; n <= kPoints; ++n) {
    // The first coordinate runs from -150000 to just under 150000, the second from 0 to just under
    // 300000, and the height from 0 to just under 900.
    std::snprintf(line, sizeof line, "%d,\x8A\xEE%d,%.3f,%.3f,%.2f", n, n,
                  (random() % 300'000'000) / 1000.0 - 150'000, (random() % 300'000'000) / 1000.0,
                  (random() % 90'000) / 100.0);
    const PointRecord point = ReadPointRecord(line);
    // Each point goes both into the table, where the lots look it up later, and into the layers.
    StorePoint(point, table);
    WritePoint(point, n, layers);
  }
  layers.EndPoints();
  for (int lot = 1; lot <= 5'000; ++lot) {
    // Every third lot is of type 2 and the others of type 1: lot 3 gets 2, lots 4 and 5 get 1.
    std::snprintf(line, sizeof line, "%d,lot%d,%d", lot, lot, lot % 3 == 0 ? 2 : 1);
    lots.StartLot(line, lot);
    // Lots 97, 194 and so on get 9000 vertices, the others 4 to 12, so small records mix with a
    // few large ones.
    const int vertices = lot % 97 == 0 ? 9'000 : 4 + lot % 9;
    for (int v = 0; v < vertices; ++v) {
      // Gives a number from 1 to 40000, so each vertex names a point stored above. Repeats can
      // occur.
      std::snprintf(line, sizeof line, "%d", 1 + static_cast<int>(random() % kPoints));
      lots.AddLotVertex(line, lot);
    }
    lots.EndLot(lot);
  }
  // The layers are closed before the set is committed, so that what is committed is complete.
  layers.Close();
  files.Commit();
}

TEST(BufferedFile, LayersMatchThoseOfTheLibrarysOwnFileFunctions) {
  TempFolder folder;
  WriteSurvey(folder.Path("buffered.shp"), BufferedFileHooks());
  WriteSurvey(folder.Path("plain.shp"), DefaultHooksInReplacementSet());
  for (const char* suffix : {".shp", ".shx", ".dbf", "_lin.shp", "_lin.shx", "_lin.dbf", "_sym.shp",
                             "_sym.shx", "_sym.dbf"}) {
    const std::string buffered = testing::ReadBytes(folder.Path(std::string("buffered") + suffix));
    const std::string plain = testing::ReadBytes(folder.Path(std::string("plain") + suffix));
    // The header of a .shp or .shx is 100 bytes long, so more than 100 means that records were
    // written. Two equally empty outputs would otherwise pass.
    EXPECT_GT(buffered.size(), 100u) << suffix;
    // Compared inside EXPECT_TRUE, because EXPECT_EQ would print the binary contents of both files
    // on a difference.
    EXPECT_TRUE(buffered == plain) << suffix << " differs";
  }
}

TEST(BufferedFile, FailuresReachTheWatch) {
  SAHooks hooks = BufferedFileHooks();
  {
    FileFailureWatch watch;
    const ShapelibFiles scope(Env::Default(), watch);
    // On Linux this device can be opened, but writing to it fails as on a full disk.
    SAFile file = hooks.FOpen("/dev/full", "wb");
    ASSERT_NE(file, nullptr);
    char record[100] = {};
    // Buffered: the write itself succeeds; the disk refuses it on close.
    EXPECT_EQ(hooks.FWrite(record, sizeof record, 1, file), 1u);
    // Nothing has failed yet, which shows that the failure caught below comes from closing.
    EXPECT_FALSE(watch.Failed());
    EXPECT_NE(hooks.FClose(file), 0);
    try {
      watch.ThrowIfFailed();
      ADD_FAILURE() << "no failure";
    } catch (const EInOutError& failure) {
      EXPECT_STREQ(failure.what(), "/dev/full に書き込めません: ディスクがいっぱいです");
      EXPECT_EQ(failure.ErrorNumber(), 101);
    }
  }
  {
    // A fresh watch and scope keep the first case's failure out of this one.
    FileFailureWatch watch;
    const ShapelibFiles scope(Env::Default(), watch);
    // Here the open itself fails: the caller sees only null, and the watch holds the reason.
    EXPECT_EQ(hooks.FOpen("/no/such/folder/x.shp", "wb"), nullptr);
    try {
      watch.ThrowIfFailed();
      ADD_FAILURE() << "no failure";
    } catch (const EInOutError& failure) {
      EXPECT_STREQ(failure.what(),
                   "/no/such/folder/x.shp を作成できません: ファイルが見つかりません");
    }
  }
}

}  // namespace
}  // namespace vastrel
