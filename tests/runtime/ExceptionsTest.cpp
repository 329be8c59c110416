// The system's exception classes: texts, carried values and the common base.
#include <gtest/gtest.h>

#include <functional>

#include "runtime/Exceptions.h"

namespace kavex {
namespace {

// The index appears both in the message text and through Index(), and a negative index is shown as
// it is.
TEST(Exceptions, ListErrorNamesTheIndex) {
  const EListError error(5);
  EXPECT_STREQ(error.what(), "List index out of bounds (5)");
  EXPECT_EQ(error.Index(), 5);
  EXPECT_STREQ(EListError(-1).what(), "List index out of bounds (-1)");
}

// The message is built as "text (unit, line N)", and an empty text is replaced by "Assertion
// failure".
TEST(Exceptions, AssertionFailureNamesMessageUnitAndLine) {
  const EAssertionFailed error("Failed to aquire _MailItem Interface", "untSYSIMailItemWrapper",
                               42);
  EXPECT_STREQ(error.what(),
               "Failed to aquire _MailItem Interface (untSYSIMailItemWrapper, line 42)");
  EXPECT_EQ(error.UnitName(), "untSYSIMailItemWrapper");
  EXPECT_EQ(error.LineNumber(), 42);
  EXPECT_STREQ(EAssertionFailed("", "untSysWDforEmail", 7).what(),
               "Assertion failure (untSysWDforEmail, line 7)");
}

TEST(Exceptions, AssertRaisesWithTheCallersLineOnlyWhenFalse) {
  EXPECT_NO_THROW(Assert(true, "never", "untTest"));
  // __LINE__ + 2 is the line of the Assert call below, which shows that Assert records its
  // caller's line rather than its own.
  const int line = __LINE__ + 2;
  try {
    Assert(false, "Missing export", "untSysWDforEmail");
    FAIL() << "no exception";
  } catch (const EAssertionFailed& e) {
    EXPECT_EQ(e.LineNumber(), line);
    EXPECT_EQ(e.what(), "Missing export (untSysWDforEmail, line " + std::to_string(line) + ")");
  }
}

// Every class must be catchable as Exception, report its own class name, and derive from
// std::runtime_error, which the non-null dynamic_cast checks.
TEST(Exceptions, AllShareTheBaseAndKeepTheirClassName) {
  struct Case {
    std::function<void()> raise;
    const char* className;
  };
  const Case cases[] = {
      {[] { throw EConvertError("bad"); }, "EConvertError"},
      {[] { throw EListError(3); }, "EListError"},
      {[] { throw EAssertionFailed("x", "u", 1); }, "EAssertionFailed"},
      {[] { throw EAccessViolation(); }, "EAccessViolation"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.className);
    try {
      c.raise();
      FAIL() << "no exception";
    } catch (const Exception& e) {
      EXPECT_EQ(e.ClassName(), c.className);
      EXPECT_NE(dynamic_cast<const std::runtime_error*>(&e), nullptr);
    }
  }
  EXPECT_STREQ(EAccessViolation().what(), "Access violation");
}

}  // namespace
}  // namespace kavex
