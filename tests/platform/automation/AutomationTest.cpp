// Automation values and objects created by programmatic id through the registry's class keys.
#include <gtest/gtest.h>

#include "platform/automation/OleObjects.h"
#include "platform/windows/registry/Registry.h"
#include "runtime/Utf8Path.h"
#include "tests/support/TrustedLibrary.h"

namespace kavex::platform::automation {
namespace {

using windows::RegistryRoot;

// The only class id the test library creates, as the Test.Other cases show.
constexpr const char* ServerClassID = "{6C1E0F5A-3B7D-4E29-9A41-2F8D7C5B9E13}";

TEST(OleVariant, ConvertsAsAutomationDoes) {
  struct Case {
    const char* name;
    OleVariant value;
    std::string text;
    std::int32_t integer;
    bool boolean;
  };
  // Each row gives the text, integer and boolean conversions; for example true gives "True" and
  // -1, empty gives "" and 0, "0" is false and "+17" parses to 17.
  const Case cases[] = {
      {"empty", OleVariant(), "", 0, false},
      {"integer", OleVariant(std::int32_t{-42}), "-42", -42, true},
      {"true", OleVariant(true), "True", -1, true},
      {"zero text", OleVariant("0"), "0", 0, false},
      {"number text", OleVariant("+17"), "+17", 17, true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.value.AsString(), c.text) << c.name;
    EXPECT_EQ(c.value.AsInteger(), c.integer) << c.name;
    EXPECT_EQ(c.value.AsBoolean(), c.boolean) << c.name;
  }
  // Text booleans are read without regard to case.
  EXPECT_FALSE(OleVariant("FALSE").AsBoolean());
  EXPECT_TRUE(OleVariant("true").AsBoolean());
  EXPECT_THROW(OleVariant("12x").AsInteger(), EVariantTypeCastError);
  // A value beyond the 32-bit range throws rather than wrapping.
  EXPECT_THROW(OleVariant("99999999999").AsInteger(), EVariantTypeCastError);
  // An array has no string conversion.
  EXPECT_THROW(OleVariant::CreateArray(0, 1).AsString(), EVariantTypeCastError);
}

TEST(OleVariant, ArraysKeepTheirBounds) {
  // Bounds are inclusive: 1 to 3 gives three elements, each empty until set.
  OleVariant array = OleVariant::CreateArray(1, 3);
  array.Element(3) = "last";
  EXPECT_EQ(array.LowBound(), 1);
  EXPECT_EQ(array.HighBound(), 3);
  EXPECT_TRUE(array.Element(1).IsEmpty());
  EXPECT_EQ(array.Element(3).AsString(), "last");
  EXPECT_THROW(array.Element(0), std::out_of_range);
  EXPECT_THROW(array.Element(4), std::out_of_range);
  // Bounds 0 to -1 make an empty array whose high bound is below its low one.
  EXPECT_EQ(OleVariant::CreateArray(0, -1).HighBound(), -1);
  // Bounds exist only for arrays.
  EXPECT_THROW(OleVariant(std::int32_t{1}).LowBound(), EVariantTypeCastError);
}

TEST(OleObjects, ClassKeysDecideWhatIsCreated) {
  RegistryOleObjectFactory factory;
  // Returns the EOleError message, or "created" when creation succeeds.
  const auto message = [&](std::string_view progId) {
    try {
      factory.CreateOleObject(progId);
    } catch (const EOleError& error) {
      return std::string(error.what());
    }
    return std::string("created");
  };
  EXPECT_EQ(message("Nobody.Here"), "Invalid class string");
  // A string shaped like a registry path is rejected as a programmatic id rather than looked up.
  EXPECT_EQ(message("Software\\Kavex"), "Invalid class string (programmatic id)");

  RegisterInprocServer(RegistryRoot::LocalMachine, "Test.Missing", "{0000-MISSING}",
                       "/nonexistent/libMissing.so");
  // A registered server whose file is absent reports a load failure.
  EXPECT_NE(message("Test.Missing").find("Cannot load the server"), std::string::npos);

  // The library serves only its own class.
  RegisterInprocServer(RegistryRoot::LocalMachine, "Test.Other", "{0000-OTHER}",
                       kavex::test::TrustedLibrary(PathFromUtf8(KAVEX_WORLDOX_SERVER_FILE)));
  // The library loads but refuses any class id other than its own.
  EXPECT_EQ(message("Test.Other"), "ClassFactory cannot supply requested class");

  // Per-user keys come before machine-wide ones.
  RegisterInprocServer(RegistryRoot::CurrentUser, "Test.Other", ServerClassID,
                       kavex::test::TrustedLibrary(PathFromUtf8(KAVEX_WORLDOX_SERVER_FILE)));
  // The per-user registration with the right id is found ahead of the machine-wide one.
  EXPECT_EQ(message("Test.Other"), "created");
  UnregisterInprocServer(RegistryRoot::CurrentUser, "Test.Other", ServerClassID);
  // With the per-user key gone, the machine-wide entry decides again.
  EXPECT_EQ(message("Test.Other"), "ClassFactory cannot supply requested class");
}

TEST(Dispatch, ByReferenceSlotsOnly) {
  // The bool marks a by-reference slot; only the second argument is one.
  DispArgument args[] = {{OleVariant("in"), false}, {OleVariant(), true}};
  EXPECT_THROW(SetByRef(args, 0, OleVariant("out")), EOleError);
  SetByRef(args, 1, OleVariant("out"));
  EXPECT_EQ(args[1].Value.AsString(), "out");
  // Index 2 is past the end of the two arguments.
  EXPECT_THROW(SetByRef(args, 2, OleVariant()), EOleError);
  // Requiring three arguments when two are given throws.
  EXPECT_THROW(RequireArguments(args, 3), EOleError);
}

}  // namespace
}  // namespace kavex::platform::automation
