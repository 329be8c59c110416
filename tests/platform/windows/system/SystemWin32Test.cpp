// The system facility on Windows' own API: temp folder, user names, locale formats, module files,
// and no handle of the caller inherited by a started program.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "SystemTestSupport.h"
#include "platform/windows/system/LocaleFormat.h"
#include "platform/windows/system/ModuleFile.h"
#include "platform/windows/system/Process.h"
#include "platform/windows/system/TempPath.h"
#include "platform/windows/system/UserNames.h"
#include "platform/windows/win32/WideText.h"
#include "runtime/Utf8Path.h"

// After our headers: the system's macros must not rename our functions.
#include <windows.h>

#undef GetTempPath

namespace kavex::platform::windows {
namespace {

using testing::FreshFolder;
using testing::ReadFile;
using testing::ScopedEnv;
namespace fs = std::filesystem;

// TMP is taken before TEMP, and the separator is added only when missing: the second case already
// ends in a backslash and comes back unchanged, and the third falls back to TEMP because TMP is
// removed.
TEST(TempPathWin32Test, isTmpElseTempWithOneTrailingSeparator) {
  struct Case {
    std::optional<std::string> Tmp;
    std::optional<std::string> Temp;
    std::string Expected;
  };
  for (const auto& [tmp, temp, expected] :
       {Case{"C:\\kavex\\tmp", "C:\\other", "C:\\kavex\\tmp\\"},
        Case{"C:\\kavex\\tmp\\", std::nullopt, "C:\\kavex\\tmp\\"},
        Case{std::nullopt, "C:\\other", "C:\\other\\"}}) {
    // Both guards end with each pass, so the next case starts from the test's original
    // environment; std::nullopt removes the variable rather than setting it empty.
    ScopedEnv tmpEnv("TMP", tmp);
    ScopedEnv tempEnv("TEMP", temp);
    // The #undef above makes this the project's own GetTempPath, not the system macro.
    EXPECT_EQ(GetTempPath(), expected) << tmp.value_or("(unset)");
  }
}

TEST(UserNamesWin32Test, userNameIsTheLogonNameUnlessOverridden) {
  SystemUserNames names;
  {
    // The override is removed only inside this block, so the name must come from the logon; the
    // block ends before "jdoe" is set.
    ScopedEnv user("KAVEX_USERNAME", std::nullopt);
    const char* logon = std::getenv("USERNAME");
    ASSERT_NE(logon, nullptr) << "Windows sets USERNAME at logon";
    EXPECT_EQ(names.UserName(), logon);
    EXPECT_FALSE(names.UserName().empty());
  }
  ScopedEnv user("KAVEX_USERNAME", "jdoe");
  EXPECT_EQ(names.UserName(), "jdoe");
}

TEST(UserNamesWin32Test, logonDomainIsTheOneWindowsSetUnlessOverridden) {
  SystemUserNames names;
  // Removed for the whole test, so only USERDOMAIN decides until the override is set last.
  ScopedEnv ours("KAVEX_USERDOMAIN", std::nullopt);
  {
    // Without USERDOMAIN the domain is the empty string, not an error.
    ScopedEnv domain("USERDOMAIN", std::nullopt);
    EXPECT_EQ(names.LogonDomain(), "");
  }
  ScopedEnv domain("USERDOMAIN", "LAWFIRM");
  EXPECT_EQ(names.LogonDomain(), "LAWFIRM");
  // Set after USERDOMAIN, and it wins over it; the guards end in reverse order, so each variable
  // gets back its own old value.
  ScopedEnv override("KAVEX_USERDOMAIN", "OTHERFIRM");
  EXPECT_EQ(names.LogonDomain(), "OTHERFIRM");
}

// The user's own format choices, kept by Windows in "Control Panel\\International" over the
// locale's; each is put back as it was when the test ends.
class ScopedInternationalValues {
 public:
  explicit ScopedInternationalValues(
      const std::vector<std::pair<std::wstring, std::wstring>>& values) {
    // A failed open is only recorded, so FKey stays null and later registry calls fail on it.
    EXPECT_EQ(::RegOpenKeyExW(HKEY_CURRENT_USER, L"Control Panel\\International", 0,
                              KEY_QUERY_VALUE | KEY_SET_VALUE, &FKey),
              ERROR_SUCCESS);
    for (const auto& [name, value] : values) {
      // The byte size leaves the last wchar_t out, so the zeroed buffer still ends the text even
      // when the stored value has no terminator.
      wchar_t old[256] = {};
      DWORD size = sizeof old - sizeof old[0];
      const bool had = ::RegQueryValueExW(FKey, name.c_str(), nullptr, nullptr,
                                          reinterpret_cast<BYTE*>(old), &size) == ERROR_SUCCESS;
      // std::nullopt records that the value did not exist, so the destructor deletes it instead of
      // writing an old value.
      FSaved.push_back({name, had ? std::optional<std::wstring>(old) : std::nullopt});
      Set(name, value);
    }
  }
  // Restores in the order saved, and closes the key only after the last value is written or
  // deleted.
  ~ScopedInternationalValues() {
    for (const auto& [name, old] : FSaved) {
      if (old) {
        Set(name, *old);
      } else {
        ::RegDeleteValueW(FKey, name.c_str());
      }
    }
    ::RegCloseKey(FKey);
  }
  ScopedInternationalValues(const ScopedInternationalValues&) = delete;
  ScopedInternationalValues& operator=(const ScopedInternationalValues&) = delete;

 private:
  void Set(const std::wstring& name, const std::wstring& value) {
    // The size counts the terminating null in bytes: "HH:mm" is 5 characters, 12 bytes; an empty
    // value writes 2 bytes, which stores an empty string rather than deleting the name.
    EXPECT_EQ(::RegSetValueExW(FKey, name.c_str(), 0, REG_SZ,
                               reinterpret_cast<const BYTE*>(value.c_str()),
                               static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t))),
              ERROR_SUCCESS);
  }

  HKEY FKey = nullptr;
  std::vector<std::pair<std::wstring, std::optional<std::wstring>>> FSaved;
};

// The settings a program started now reads (the child's "formats"), as one line.
std::string FormatsOfNewProgram() {
  // FreshFolder is named after the running test and emptied on each call, so the second call in a
  // test cannot read the first call's output.
  const auto out = FreshFolder() / "formats.txt";
  // The child reads the settings in a process of its own, so values the test has just written are
  // the ones it sees.
  auto child = SpawnProcessStarter().Start({KAVEX_TEST_CHILD, {"formats", out.string()}, {}});
  // If the child does not end in time the file may be missing, and ReadFile then gives an empty
  // string, which fails the comparison.
  EXPECT_TRUE(child->WaitForExit(std::chrono::minutes(2), {}));
  // The fields come in the child's order: short date, long date, short time, long time, date and
  // time separators, AM, PM, decimal, thousand and list separators, currency, its decimals, its
  // format and the negative format.
  return ReadFile(out);
}

TEST(LocaleFormatWin32Test, readsTheUsersFormatsInTheRecordsTerms) {
  EXPECT_EQ(FormatsOfNewProgram(),
            "M/d/yyyy|dddd, MMMM d, yyyy|h:mm AMPM|h:mm:ss AMPM|/|:|AM|PM|.|,|,|$|2|0|0\n")
      << "the prefix's locale is English (United States)";

  const ScopedInternationalValues german({{L"sShortDate", L"dd.MM.yyyy"},
                                          {L"sLongDate", L"dddd, d. MMMM yyyy"},
                                          {L"sTimeFormat", L"HH:mm:ss"},
                                          {L"sShortTime", L"HH:mm"},
                                          {L"sDate", L"."},
                                          {L"s1159", L""},
                                          {L"s2359", L""},
                                          {L"sDecimal", L","},
                                          {L"sThousand", L"."},
                                          {L"sList", L";"},
                                          {L"sCurrency", L"\u20AC"},
                                          {L"iCurrDigits", L"2"},
                                          {L"iCurrency", L"3"},
                                          {L"iNegCurr", L"8"}});
  // Per the expectations, the 24-hour "HH" comes back as "hh" and a 12-hour pattern as "AMPM"; the
  // empty s1159 and s2359 leave two empty fields, and iCurrency and iNegCurr pass through as
  // numbers. The old values come back when german ends with the test.
  EXPECT_EQ(FormatsOfNewProgram(),
            "dd.MM.yyyy|dddd, d. MMMM yyyy|hh:mm|hh:mm:ss|.|:|||,|.|;|\u20AC|2|3|8\n");
}

TEST(ModuleFileWin32Test, programAndModuleFilesAreTheRunningExe) {
  const fs::path program = ProgramFileName();
  EXPECT_EQ(program.extension(), ".exe");
  // fs::equivalent compares file identity, not spelling, so both functions may return different
  // forms of the same path; a function's own address lies inside the running executable.
  EXPECT_TRUE(
      fs::equivalent(program, ModuleFileName(reinterpret_cast<const void*>(&ProgramFileName))));
  // A null address is not inside any module and throws SystemError.
  EXPECT_THROW(ModuleFileName(nullptr), SystemError);
}

TEST(ProcessWin32Test, childGetsNoHandleOfTheCaller) {
  const auto folder = FreshFolder();
  // The handle is made inheritable on purpose, so a "closed" answer shows that Start itself
  // withholds it.
  SECURITY_ATTRIBUTES inheritable{sizeof inheritable, nullptr, TRUE};
  HANDLE file = ::CreateFileW(WidePath(folder / "caller.txt").c_str(), GENERIC_READ | GENERIC_WRITE,
                              FILE_SHARE_READ, &inheritable, CREATE_ALWAYS, 0, nullptr);
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  DWORD wrote = 0;
  // The child compares against this text, 13 bytes, to tell the caller's file from another handle
  // of the child that has the same number.
  ASSERT_TRUE(::WriteFile(file, "caller's file", 13, &wrote, nullptr));
  const auto value = std::to_string(reinterpret_cast<std::uintptr_t>(file));

  auto child = SpawnProcessStarter().Start(
      {KAVEX_TEST_CHILD, {"handle", Utf8FromPath(folder / "handle.txt"), value}, {}});
  const bool ended = child->WaitForExit(std::chrono::minutes(2), {});
  ::CloseHandle(file);
  ASSERT_TRUE(ended);
  EXPECT_EQ(ReadFile(folder / "handle.txt"), "closed");
}

}  // namespace
}  // namespace kavex::platform::windows
