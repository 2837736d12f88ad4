// Coordinates follow the decimal separator of the locale the environment
// names, tested under a real locale whose separator is ','.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <optional>
#include <string>

#include "engine/conversion_run.h"
#include "engine/failures.h"
#include "engine/numbers.h"
#include "tests/test_support.h"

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

TEST(DecimalSeparator, CommaUnderAGermanLocale) {
  testing::TempFolder folder;
  const std::string locale = testing::CompileCommaLocale(folder);
  ScopedVariable path("LOCPATH", folder.Root().string());
  ScopedVariable all("LC_ALL", locale);

  const char separator = CurrentDecimalSeparator();
  ASSERT_EQ(separator, ',');
  EXPECT_EQ(ParseCoordinate("1,5", separator), 1.5);
  EXPECT_EQ(ParseCoordinate(" -12,345 ", separator), -12.345);
  try {
    ParseCoordinate("1.5", separator);
    ADD_FAILURE() << "1.5 was read";
  } catch (const EConvertError& failure) {
    EXPECT_STREQ(failure.what(), "'1.5' は浮動小数点数ではありません");
  }

  // A conversion reads the separator when it starts. A field never holds a
  // comma, so only whole numbers pass; "1.5" stops the run.
  testing::RecordingLog log;
  testing::RecordingWarnings warnings;
  NoEventPump pump;
  testing::WriteBytes(folder.Path("whole.sim"), "A01,1,P,15,20,3\r\n");
  RunConversion(folder.Path("whole.sim"), folder.Path("whole.shp"), log, warnings, pump);
  EXPECT_EQ(log.lines[2], "座標データ数:1");
  testing::WriteBytes(folder.Path("point.sim"), "A01,1,P,15,20,3\r\nA01,2,Q,1.5,20,3\r\n");
  try {
    RunConversion(folder.Path("point.sim"), folder.Path("point.shp"), log, warnings, pump);
    ADD_FAILURE() << "1.5 was read";
  } catch (const EConvertError& failure) {
    EXPECT_STREQ(failure.what(), "2 行目: '1.5' は浮動小数点数ではありません");
  }
}

TEST(DecimalSeparator, PointUnderTheCLocaleAndWhenTheLocaleIsMissing) {
  for (const char* locale : {"C.UTF-8", "xx_NOWHERE.UTF-8"}) {
    ScopedVariable all("LC_ALL", locale);
    EXPECT_EQ(CurrentDecimalSeparator(), '.') << locale;
  }
}

}  // namespace
}  // namespace vastrel
