// Coordinates are read with '.' whatever the locale the environment names,
// tested under a real locale whose separator is ','.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <clocale>
#include <optional>
#include <string>

#include "engine/conversion_run.h"
#include "engine/failures.h"
#include "engine/shapefile_output.h"
#include "engine/sima/numbers.h"
#include "testing/comma_locale.h"
#include "testing/test_support.h"

namespace vastrel {
namespace {

// Sets an environment variable for its lifetime, then restores it.
class ScopedVariable {
 public:
  ScopedVariable(const char* name, const std::string& value) : name_(name) {
    if (const char* previous = getenv(name)) previous_ = previous;
    setenv(name, value.c_str(), 1);
  }
  ~ScopedVariable() {
    if (previous_) {
      setenv(name_, previous_->c_str(), 1);
    } else {
      unsetenv(name_);
    }
  }
  ScopedVariable(const ScopedVariable&) = delete;
  ScopedVariable& operator=(const ScopedVariable&) = delete;

 private:
  const char* name_;
  std::optional<std::string> previous_;
};

// Makes the locale that the environment names the process's own, as a
// program that reads the user's settings does (GDAL's hosts among them),
// for its lifetime; then restores the one before.
class ScopedEnvironmentLocale {
 public:
  ScopedEnvironmentLocale() : previous_(std::setlocale(LC_ALL, nullptr)) {
    const char* now = std::setlocale(LC_ALL, "");
    EXPECT_NE(now, nullptr) << "the environment's locale is not installed";
  }
  ~ScopedEnvironmentLocale() { std::setlocale(LC_ALL, previous_.c_str()); }
  ScopedEnvironmentLocale(const ScopedEnvironmentLocale&) = delete;
  ScopedEnvironmentLocale& operator=(const ScopedEnvironmentLocale&) = delete;

 private:
  std::string previous_;
};

TEST(DecimalSeparator, PointWhateverTheLocale) {
  testing::TempFolder folder;
  const std::string locale = testing::CompileCommaLocale(folder);
  ScopedVariable path("LOCPATH", folder.Root().string());
  ScopedVariable all("LC_ALL", locale);
  const ScopedEnvironmentLocale in_effect;
  ASSERT_EQ(std::localeconv()->decimal_point, std::string(","));

  EXPECT_EQ(ParseCoordinate(" -12.345 "), -12.345);
  EXPECT_EQ(testing::FailureMessage<EConvertError>([] { ParseCoordinate("1,5"); }),
            "'1,5' は浮動小数点数ではありません");

  // A valid file converts under the locale, with every value as written.
  testing::RecordingLog log;
  testing::RecordingWarnings warnings;
  NoEventPump pump;
  testing::WriteBytes(folder.Path("point.sim"),
                      "A01,1,P,-35363.238,1.5,3\r\nA01,2,Q,1.5E2,20,3.25\r\n");
  RunConversion(folder.Path("point.sim"), ShapefileOutput(folder.Path("point.shp")),
                {log, warnings, pump});
  EXPECT_EQ(log.lines[2], "座標データ数:2");
  const testing::Layer points = testing::ReadLayer(folder.Path("point_sym"));
  ASSERT_EQ(points.shapes.size(), 2u);
  EXPECT_EQ(points.shapes[0].vertices[0], (testing::Vertex{1.5, -35363.238, 3, 0}));
  EXPECT_EQ(points.shapes[1].vertices[0], (testing::Vertex{20, 150, 3.25, 0}));
}

}  // namespace
}  // namespace vastrel
