// Seeding the Worldox INI file through the stand-in API library and the stand-in COM server.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>

#include "platform/automation/OleObjects.h"
#include "platform/outlook/MemoryApplication.h"
#include "platform/outlook/OleError.h"
#include "platform/outlook/OutlookItem.h"
#include "platform/outlook/Recipients.h"
#include "platform/windows/system/FakeLibraryLoader.h"
#include "platform/windows/system/LocaleFormat.h"
#include "runtime/DateTime.h"
#include "runtime/Exceptions.h"
#include "runtime/Utf8Path.h"
#include "src/worldox/untSysWDComforEmail.h"
#include "src/worldox/untSysWDSeeding.h"
#include "src/worldox/untSysWDforEmail.h"
#include "tests/support/EnvironmentVariable.h"
#include "tests/support/ShortTempFolder.h"
#include "tests/support/TrustedLibrary.h"
#include "tools/wdapi32/WdApi32.h"
#include "tools/worldox-com/WorldoxComServer.h"

namespace kavex {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using platform::windows::RegistryRoot;

// Tests seeding the INI file end to end in two forms: an API library found through
// KAVEX_LIBRARY_PATH, and a registered COM server. Both are configured from JSON files named in
// environment variables, and both log their calls as JSON lines. WorldoxStandIns prepares the
// files and the registration. WorldoxSeeding runs each test once per form, choosing COM when its
// parameter is true, and compares the INI bytes written. The other tests cover TWDEmailInterface's
// library loading, INI location lookup and session reuse, the API library's buffer rules, and the
// COM form's puts before DoInit.
constexpr const char* ExampleEntry =
    "jroe\\1=1>ACME\\2>0042\\PG>3\\FL>1\\CN>Jane Roe (jroe@example.test)\\\r\n";
// The whole file after seeding the example: the section header and a single CRLF-terminated entry.
constexpr const char* ExampleFile =
    "[EmailCodes @example.test]\r\n"
    "jroe\\1=1>ACME\\2>0042\\PG>3\\FL>1\\CN>Jane Roe (jroe@example.test)\\\r\n";

// Both lengths are 10, so neither ACME nor 0042 is cut.
TWorldoxMapping ExampleMapping() {
  TWorldoxMapping mapping;
  mapping.SetProfileNumber(2);
  mapping.FieldType[1] = wftClient;
  mapping.FieldLength[1] = 10;
  mapping.FieldType[2] = wftMatter;
  mapping.FieldLength[2] = 10;
  return mapping;
}

// Binary mode keeps CRLF pairs and code-page 1252 bytes exactly as written, so files compare byte
// for byte.
std::string ReadBytes(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

void WriteBytes(const fs::path& file, const std::string& bytes) {
  std::ofstream(file, std::ios::binary) << bytes;
}

// Reads one JSON object per line in call order. A missing log gives an empty vector.
std::vector<json> ReadLog(const fs::path& file) {
  std::vector<json> lines;
  std::ifstream in(file);
  for (std::string line; std::getline(in, line);) lines.push_back(json::parse(line));
  return lines;
}

// Both stand-ins configured to name <short folder>/worldox/Jroe.ini; the COM server registered per
// user.
class WorldoxStandIns : public ::testing::Test {
 protected:
  void SetUp() override {
    // The location lookup passes a 150-byte buffer (see
    // opensOneSessionWithTheDateTimeInTheUsersFormat), so the folder plus the INI name must fit in
    // it.
    root_ = scratch_.Path();
    fs::create_directories(iniFolder_ = root_ / "worldox");
    iniFile_ = iniFolder_ / "Jroe.ini";
    // The API library answers the location lookup from folder and fileName. IniLocation removes or
    // replaces these per row.
    apiConfig_ = {{"folder", iniFolder_.string()},
                  {"fileName", "Jroe.ini"},
                  {"callLog", (root_ / "wdapi.jsonl").string()}};
    // The COM server reports the INI path whole.
    comConfig_ = {{"userIniFileName", iniFile_.string()},
                  {"callLog", (root_ / "com.jsonl").string()}};
    WriteConfigs();
    test::SetEnvVar(tools::wdapi32::ConfigVariable, Utf8FromPath(root_ / "wdapi.json"));
    test::SetEnvVar(tools::worldoxcom::ConfigVariable, Utf8FromPath(root_ / "com.json"));
    // Points library loading at the folder of the built API library.
    // missingLibraryRaisesTheMessage points it elsewhere.
    test::SetEnvVar(
        "KAVEX_LIBRARY_PATH",
        Utf8FromPath(kavex::test::TrustedLibrary(PathFromUtf8(KAVEX_WDAPI32_FILE)).parent_path()));
    platform::automation::RegisterInprocServer(
        RegistryRoot::CurrentUser, tools::worldoxcom::ProgID, tools::worldoxcom::ClassID,
        kavex::test::TrustedLibrary(PathFromUtf8(KAVEX_WORLDOX_SERVER_FILE)));
  }
  void TearDown() override {
    platform::automation::UnregisterInprocServer(
        RegistryRoot::CurrentUser, tools::worldoxcom::ProgID, tools::worldoxcom::ClassID);
    test::UnsetEnvVar("KAVEX_LIBRARY_PATH");
    test::UnsetEnvVar(tools::worldoxcom::ConfigVariable);
    test::UnsetEnvVar(tools::wdapi32::ConfigVariable);
  }

  void WriteConfigs() {
    std::ofstream(root_ / "wdapi.json") << apiConfig_.dump();
    std::ofstream(root_ / "com.json") << comConfig_.dump();
  }

  test::ShortTempFolder scratch_;
  fs::path root_, iniFolder_, iniFile_;
  json apiConfig_, comConfig_;
  TWorldoxMapping mapping_ = ExampleMapping();
};

// The same behaviour through either form; the parameter is pUseCom.
class WorldoxSeeding : public WorldoxStandIns, public ::testing::WithParamInterface<bool> {
 protected:
  std::shared_ptr<IWorldoxEmailMethods> Seeding() {
    auto seeding = CreateWorldoxEmailMethods(GetParam());
    // Gives the mapping that every entry is built from, before any seeding.
    seeding->SetMappings(mapping_);
    return seeding;
  }
  // Blank location: the API library reports no folder, the COM server a blank name.
  void ForgetIniLocation() {
    apiConfig_.erase("folder");
    // Two spaces, which is blank only once trimmed.
    comConfig_["userIniFileName"] = "  ";
    WriteConfigs();
  }
};

TEST_P(WorldoxSeeding, writesTheExampleEntryAndReplacesItOnTheNextSeeding) {
  auto seeding = Seeding();
  // The second seeding writes the same key with matter 0042 and replaces the first entry rather
  // than adding one, so only the example line remains.
  seeding->SeedWithInfo("Jane Roe", "jroe@example.test", rtTo, "ACME", "0001", "P");
  seeding->SeedWithInfo("Jane Roe", "jroe@example.test", rtTo, "ACME", "0042", "P");
  EXPECT_EQ(ReadBytes(iniFile_), ExampleFile);
}

TEST_P(WorldoxSeeding, removesTheKeyInAnyCaseFromTheFirstMatchingSectionOnly) {
  // Sections and keys match regardless of case. Only the first matching section is cleaned: every
  // case variant of the key is removed there, keep\1 stays, and the new entry goes at that
  // section's end. The second matching section and the other section are untouched.
  WriteBytes(iniFile_,
             "[Other]\r\nJROE\\1=other section\r\n"
             "[emailcodes @EXAMPLE.TEST]\r\nJROE\\1=old\r\nJroe\\1=older\r\nkeep\\1=x\r\n"
             "[EMAILCODES @example.test]\r\njroe\\1=second section\r\n");
  Seeding()->SeedWithInfo("Jane Roe", "jroe@example.test", rtTo, "ACME", "0042", "P");
  EXPECT_EQ(ReadBytes(iniFile_), std::string("[Other]\r\nJROE\\1=other section\r\n"
                                             "[emailcodes @EXAMPLE.TEST]\r\nkeep\\1=x\r\n") +
                                     ExampleEntry +
                                     "[EMAILCODES @example.test]\r\njroe\\1=second section\r\n");
}

TEST_P(WorldoxSeeding, writesTheX400Form) {
  // The name argument plays no part here, because key and CN come from the address's common name.
  Seeding()->SeedWithInfoForX400("unused", "/O=ORG/OU=SITE/CN=RECIPIENTS/CN=NAME", rtTo, "ACME",
                                 "0042", "P");
  EXPECT_EQ(ReadBytes(iniFile_),
            "[EmailCodes /O=ORG]\r\nNAME\\1=1>ACME\\2>0042\\PG>3\\FL>1\\CN>NAME\\\r\n");
}

TEST_P(WorldoxSeeding, writesAccentedNamesInCodePage1252) {
  // An entry Worldox wrote earlier, in its own code page.
  WriteBytes(iniFile_, "[EmailCodes @caf\xE9.test]\r\njroe\\1=old\r\n");
  // Texts are converted to code page 1252. The accented name and domain become single bytes that
  // match the section already in the file, while the client's characters outside 1252 become '?'.
  Seeding()->SeedWithInfo("Caf\u00e9 M\u00fcller", "jroe@caf\u00e9.test", rtTo,
                          "\u0141\u00f3d\u017a", "0042", "P");
  EXPECT_EQ(ReadBytes(iniFile_),
            "[EmailCodes @caf\xE9.test]\r\n"
            "jroe\\1=1>?\xF3"
            "d?\\2>0042\\PG>3\\FL>1\\CN>Caf\xE9 M\xFCller (jroe@caf\xE9.test)\\\r\n");
}

TEST_P(WorldoxSeeding, blankIniLocationWritesNothing) {
  // With no location, neither form creates a file, and neither seeding call throws.
  ForgetIniLocation();
  auto seeding = Seeding();
  seeding->SeedWithInfo("Jane Roe", "jroe@example.test", rtTo, "ACME", "0042", "P");
  seeding->SeedWithInfoForX400("", "/O=ORG/CN=NAME", rtTo, "ACME", "0042", "P");
  EXPECT_TRUE(fs::is_empty(iniFolder_));
}

// A mail with the given recipients ("Name <address>" and an Outlook recipient type each).
std::shared_ptr<platform::outlook::MailItem> MailTo(
    platform::outlook::Application& app,
    const std::vector<std::pair<std::string, int>>& recipients) {
  auto mail = std::dynamic_pointer_cast<platform::outlook::MailItem>(
      app.CreateItem(platform::outlook::olMailItem));
  // Each recipient text is added first and then given its type.
  for (const auto& [text, type] : recipients) mail->Recipients()->Add(text)->SetType(type);
  return mail;
}

TEST_P(WorldoxSeeding, seedsOnlyTheFirstToRecipientOfTheMail) {
  auto app = platform::outlook::MemoryApplication::Create();
  // The first To recipient is the second recipient overall, so the CC before it and the later To
  // are both skipped.
  auto mail = MailTo(*app, {{"Carl Cee <carl@other.test>", platform::outlook::olCC},
                            {"Jane Roe <jroe@example.test>", platform::outlook::olTo},
                            {"Tom Two <tom@example.test>", platform::outlook::olTo}});
  const TWDSeedCase matter{"ACME", "0042"};
  // The mapping goes in as its state text, and the TWDSeedCase supplies client and matter.
  SendMailInfoToWorldox(ExampleMapping().GetState(), GetParam(), &matter, "P", *mail);
  EXPECT_EQ(ReadBytes(iniFile_), ExampleFile);
}

TEST_P(WorldoxSeeding, caseNotInTheCacheChangesNothing) {
  WriteBytes(iniFile_, "[EmailCodes @example.test]\r\njroe\\1=kept\r\n");
  auto app = platform::outlook::MemoryApplication::Create();
  auto mail = MailTo(*app, {{"Jane Roe <jroe@example.test>", platform::outlook::olTo}});
  // With a null case pointer, nothing is written and the existing file keeps its bytes.
  SendMailInfoToWorldox(ExampleMapping().GetState(), GetParam(), nullptr, "P", *mail);
  EXPECT_EQ(ReadBytes(iniFile_), "[EmailCodes @example.test]\r\njroe\\1=kept\r\n");
}

TEST_P(WorldoxSeeding, recipientWithoutSmtpAddressRaisesAndWritesNothing) {
  auto app = platform::outlook::MemoryApplication::Create();
  // A recipient given by name alone has no SMTP address. The exception comes before anything is
  // written, so the INI folder stays empty.
  auto mail = MailTo(*app, {{"Jane Roe", platform::outlook::olTo}});
  const TWDSeedCase matter{"ACME", "0042"};
  EXPECT_THROW(SendMailInfoToWorldox(ExampleMapping().GetState(), GetParam(), &matter, "P", *mail),
               platform::outlook::EOleException);
  EXPECT_TRUE(fs::is_empty(iniFolder_));
}

// Each WorldoxSeeding test is named with the suffix Api for false and Com for true.
INSTANTIATE_TEST_SUITE_P(Forms, WorldoxSeeding, ::testing::Values(false, true),
                         [](const auto& row) { return row.param ? "Com" : "Api"; });

using WDEmailInterfaceTest = WorldoxStandIns;

TEST_F(WDEmailInterfaceTest, missingLibraryRaisesTheMessage) {
  // The INI folder holds no library, so construction must fail with exactly this message.
  test::SetEnvVar("KAVEX_LIBRARY_PATH", Utf8FromPath(iniFolder_));
  try {
    TWDEmailInterface seeding;
    FAIL() << "loaded a library that is not there";
  } catch (const Exception& error) {
    EXPECT_STREQ(error.what(), "Unable to load WORLDOX dll.");
  }
}

// Exports with the signatures TWDEmailInterface looks up, handed to the fake loader.
std::uint32_t FakeInit(const char*) { return 500; }
std::int32_t FakeGetUserInfo(std::uint32_t, std::int32_t, char*, std::int32_t) { return 0; }

TEST_F(WDEmailInterfaceTest, missingExportRaisesTheAssertion) {
  // Each pass drops one export. The constructor must raise EAssertionFailed from untSysWDforEmail
  // and release the library, leaving its load count at 0.
  for (const char* missing : {"WDAPI_Init", "WDAPI_GetUserInfo"}) {
    platform::windows::FakeLibraryLoader loader;
    platform::windows::FakeLibraryLoader::ExportTable exports{
        {"WDAPI_Init", reinterpret_cast<void*>(&FakeInit)},
        {"WDAPI_GetUserInfo", reinterpret_cast<void*>(&FakeGetUserInfo)}};
    exports.erase(missing);
    loader.AddLibrary("WDAPI32.DLL", exports);
    try {
      TWDEmailInterface seeding(loader);
      ADD_FAILURE() << "no assertion without " << missing;
    } catch (const EAssertionFailed& error) {
      EXPECT_EQ(error.UnitName(), "untSysWDforEmail") << missing;
      EXPECT_THAT(error.what(), ::testing::StartsWith("Assertion failure (untSysWDforEmail, line"));
    }
    EXPECT_EQ(loader.LoadedCount("WDAPI32.DLL"), 0) << "library left loaded";
  }
}

struct LocationRow {
  const char* Label;
  std::optional<std::string> Folder;  // relative to the test's folder
  std::optional<std::string> FileName;
  std::string Expected;  // with <root> standing for the test's folder
  friend void PrintTo(const LocationRow& row, std::ostream* os) { *os << row.Label; }
};

class IniLocation : public WorldoxStandIns, public ::testing::WithParamInterface<LocationRow> {};

TEST_P(IniLocation, comesFromInfoCodesNineAndFive) {
  const LocationRow& row = GetParam();
  apiConfig_.erase("folder");
  apiConfig_.erase("fileName");
  const std::string root = root_.string();
  // The folder answer is padded with a space, a tab and two spaces, and the file name in the first
  // row is padded too. Neither padding may reach the result.
  if (row.Folder) apiConfig_["folder"] = " \t" + root + *row.Folder + "  ";
  if (row.FileName) apiConfig_["fileName"] = *row.FileName;
  WriteConfigs();
  std::string expected = row.Expected;
  // The six-character <root> is replaced by the real folder.
  if (expected.starts_with("<root>")) expected.replace(0, 6, root);
  EXPECT_EQ(TWDEmailInterface().GetIniLocation(), expected);
}

// The folder and the name are joined with a backslash. A missing name gives the folder alone, and
// a missing folder gives nothing. A folder of 150 characters or more past the root does not fit
// the 150-byte buffer and also gives nothing.
INSTANTIATE_TEST_SUITE_P(
    Rows, IniLocation,
    ::testing::Values(LocationRow{"folder_and_name", "/wd", " Jroe.ini ", "<root>/wd\\Jroe.ini"},
                      LocationRow{"name_missing_gives_folder", "/wd", std::nullopt, "<root>/wd"},
                      LocationRow{"folder_missing_gives_nothing", std::nullopt, "Jroe.ini", ""},
                      LocationRow{"folder_too_long_for_the_buffer", "/" + std::string(150, 'x'),
                                  "Jroe.ini", ""}),
    [](const auto& row) { return std::string(row.param.Label); });

TEST_F(WDEmailInterfaceTest, opensOneSessionWithTheDateTimeInTheUsersFormat) {
  // A comma decimal separator shows that the date-time text passed to WDAPI_Init follows the
  // current format settings.
  platform::windows::TFormatSettings german;
  german.DecimalSeparator = ',';
  german.ThousandSeparator = '.';
  platform::windows::ScopedFormatSettings formats(german);
  TWDEmailInterface seeding;
  seeding.GetIniLocation();
  // Two lookups share one session: Init is logged once, then codes 9 and 5 for each lookup, each
  // with size 150.
  seeding.GetIniLocation();

  const std::vector<json> calls = ReadLog(root_ / "wdapi.jsonl");
  ASSERT_EQ(calls.size(), 5u);
  EXPECT_EQ(calls[0]["call"], "WDAPI_Init");
  const std::string text = calls[0]["text"];
  // Digits, then a comma and digits: checked by hand, as GoogleTest's regular expressions on
  // Windows know no brackets.
  const std::size_t comma = text.find(',');
  const auto digits = [](std::string_view part) {
    return !part.empty() &&
           std::all_of(part.begin(), part.end(), [](char c) { return c >= '0' && c <= '9'; });
  };
  EXPECT_TRUE(digits(std::string_view(text).substr(0, comma)) &&
              (comma == std::string::npos || digits(std::string_view(text).substr(comma + 1))))
      << text;
  std::string dotted = text;
  std::replace(dotted.begin(), dotted.end(), ',', '.');
  // With the comma read back as a dot, the text is a date-time within one day of Now().
  EXPECT_NEAR(std::stod(dotted), Now(), 1.0) << "not today's date";
  const int codes[] = {9, 5, 9, 5};
  for (std::size_t i = 1; i < calls.size(); ++i) {
    EXPECT_EQ(calls[i]["session"], calls[0]["session"]);
    EXPECT_EQ(calls[i]["code"], codes[i - 1]);
    EXPECT_EQ(calls[i]["size"], 150);
  }
}

TEST_F(WDEmailInterfaceTest, standInLibraryAnswersOnlyKnownCodesWithinTheBuffer) {
  // Loads the API library found through KAVEX_LIBRARY_PATH and calls its exports directly.
  auto library = platform::windows::DynamicLibraryLoader().LoadLibrary("WDAPI32.DLL");
  const auto init = library->GetProc<std::uint32_t (*)(const char*)>("WDAPI_Init");
  const auto info =
      library->GetProc<std::int32_t (*)(std::uint32_t, std::int32_t, char*, std::int32_t)>(
          "WDAPI_GetUserInfo");
  ASSERT_TRUE(init && info);
  const std::uint32_t session = init("46000.5");
  ASSERT_GT(session, 100u);
  char buffer[16];
  std::fill(std::begin(buffer), std::end(buffer), '#');
  // The eight-character name and its terminating zero fill a 9-byte buffer exactly, and the byte
  // after them stays '#'.
  EXPECT_EQ(info(session, 5, buffer, 9), 1);
  EXPECT_EQ(std::string(buffer, 10), std::string("Jroe.ini\0#", 10));
  std::fill(std::begin(buffer), std::end(buffer), '#');
  EXPECT_EQ(info(session, 5, buffer, 8), 0) << "no room for the terminating zero";
  EXPECT_EQ(info(session, 7, buffer, 16), 0) << "unknown info code";
  EXPECT_EQ(info(session + 1000, 5, buffer, 16), 0) << "unknown session";
  // None of the three failing calls wrote into the buffer.
  EXPECT_EQ(std::string(buffer, 16), std::string(16, '#'));
}

// Fields 2 and 5 both hold the client, so the higher one, 5, is put for both the document and
// email cabinets. Matter is put as -1 because no field holds it. DoInit comes last, after the six
// puts.
TEST_F(WorldoxStandIns, comFormPutsTheCabinetsThenInitialises) {
  TWorldoxMapping mapping;
  mapping.SetProfileNumber(4);
  mapping.FieldType[2] = wftClient;
  mapping.FieldType[5] = wftClient;
  mapping.FieldType[6] = wftPerson;
  TWDComEmailInterface seeding;
  seeding.SetMappings(mapping);

  const std::vector<json> calls = ReadLog(root_ / "com.jsonl");
  const std::pair<const char*, int> puts[] = {{"DocCabinetNumber", 4},
                                              {"DocCabinetFieldNumberClientCode", 5},
                                              {"DocCabinetFieldNumberMatterCode", -1},
                                              {"EmailCabinetNumber", 4},
                                              {"EmailCabinetFieldNumberClientCode", 5},
                                              {"EmailCabinetFieldNumberMatterCode", -1}};
  ASSERT_EQ(calls.size(), 7u);
  for (std::size_t i = 0; i < 6; ++i) {
    EXPECT_EQ(calls[i]["member"], puts[i].first);
    EXPECT_EQ(calls[i]["kind"], "put");
    EXPECT_EQ(calls[i]["args"][0]["value"], puts[i].second);
  }
  EXPECT_EQ(calls[6]["member"], "DoInit");
  EXPECT_EQ(calls[6]["kind"], "method");
}

}  // namespace
}  // namespace kavex
