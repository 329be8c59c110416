// The format settings every locale-dependent text reads: the user's, or those a test injects.
#include <gtest/gtest.h>

#include "platform/windows/system/LocaleFormat.h"

namespace kavex::platform::windows {
namespace {

TEST(FormatSettingsInjectionTest, testsSetTheSettingsEveryoneReads) {
  TFormatSettings german;
  german.ShortDateFormat = "dd.MM.yyyy";
  german.DecimalSeparator = ',';
  {
    ScopedFormatSettings scope(german);
    EXPECT_EQ(GetFormatSettings(), german);
    {
      ScopedFormatSettings inner(TFormatSettings{});
      EXPECT_EQ(GetFormatSettings(), TFormatSettings{});
    }
    EXPECT_EQ(GetFormatSettings(), german);
  }
  EXPECT_EQ(GetFormatSettings(), ReadUserFormatSettings());

  SetFormatSettings(german);
  EXPECT_EQ(GetFormatSettings(), german);
  ResetFormatSettings();
  EXPECT_EQ(GetFormatSettings(), ReadUserFormatSettings());
}

}  // namespace
}  // namespace kavex::platform::windows
