// TSYSWorldoxCOM against the real stand-in "KavexWorldoxComServer.GridAccess" library.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

#include "platform/automation/OleObjects.h"
#include "platform/windows/system/LocaleFormat.h"
#include "runtime/DateTime.h"
#include "runtime/Exceptions.h"
#include "runtime/Utf8Path.h"
#include "src/worldox/untSYSWorldoxCOM.h"
#include "tests/support/EnvironmentVariable.h"
#include "tests/support/TrustedLibrary.h"
#include "tools/worldox-com/WorldoxComServer.h"

namespace kavex {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using platform::automation::EOleError;
using platform::windows::RegistryRoot;

// Tests TSYSWorldoxCOM against an in-process COM server that is registered for the current user
// and configured from a JSON file written in SetUp. The server answers from that config and
// appends each call it receives to a log, one JSON object per line. SetUp writes the config, names
// it in the server's config variable and registers the server; TearDown removes the registration
// and the variable again. Each test drives one wrapper method, then checks both what the wrapper
// returned and what the server logged: member name, call kind, and each argument's value and
// by-reference flag.
json Field(const char* caption, bool disabled, int length) {
  return {{"Caption", caption}, {"IsDisabled", disabled}, {"Length", length}};
}

// Builds a complete search-result record from an id alone, so any slot can be checked without
// storing the record. For id 100, Field7 is F7-100 and FieldCode3 is C3.
json Document(const std::string& id, const std::string& modified) {
  json doc{{"Description", "Letter " + id}, {"DocID", id},    {"DocType", "DOC"},
           {"DocPath", "W:\\Docs\\" + id},  {"Version", "2"}, {"Modified", modified}};
  for (int n = 1; n <= 7; ++n) {
    doc["Field" + std::to_string(n)] = "F" + std::to_string(n) + "-" + id;
    doc["FieldCode" + std::to_string(n)] = "C" + std::to_string(n);
  }
  return doc;
}

class WorldoxCom : public ::testing::Test {
 protected:
  void SetUp() override {
    // The folder is reused by every test in the run, and create_directories does nothing when it
    // already exists.
    folder_ = fs::path(std::getenv("TMPDIR")) / "worldox-com";
    fs::create_directories(folder_);
    log_ = folder_ / "calls.jsonl";
    // Removing the previous test's log keeps Calls() to the calls this test made.
    fs::remove(log_);
    // Cabinet 12 has three fields, so FillProfileInfo may touch only slots 1 to 3, and cabinet 13
    // has none. The BAD search's second result holds only a DocID, and the BADDATE result's
    // Modified is not a date. These are the two conversion failures
    // FaultyElementsRaiseAndKeepEarlierItems relies on.
    config_ = {{"userIniFileName", "C:\\Users\\jsmith\\AppData\\Roaming\\Worldox\\jsmith.ini"},
               {"cabinets",
                {{"12", json::array({Field("Client", false, 6), Field("Matter", true, 4),
                                     Field("Caf\u00e9", false, 20)})},
                 {"13", json::array()}}},
               {"searches",
                json::array({{{"client", "ACME"},
                              {"matter", "0001"},
                              {"results", json::array({Document("100", "3/14/2026 10:15:00 AM"),
                                                       Document("101", "1/2/2025 8:00:00 PM")})}},
                             {{"client", "BAD"},
                              {"matter", "0002"},
                              {"results", json::array({Document("200", "3/14/2026 10:15:00 AM"),
                                                       json{{"DocID", "201"}}})}},
                             {{"client", "BADDATE"},
                              {"matter", "0003"},
                              {"results", json::array({Document("300", "not a date")})}}})},
               {"saveAsResult", "W:\\Docs\\ACME\\0001\\00042.msg"},
               {"callLog", log_.string()}};
    WriteConfig();
    // The server finds its config through this variable, which holds the file's path as UTF-8.
    test::SetEnvVar(tools::worldoxcom::ConfigVariable, Utf8FromPath(folder_ / "config.json"));
    // UnregisteredClassFailsCreate removes this registration early to see creation fail, and
    // TearDown removes it otherwise.
    platform::automation::RegisterInprocServer(
        RegistryRoot::CurrentUser, tools::worldoxcom::ProgID, tools::worldoxcom::ClassID,
        kavex::test::TrustedLibrary(PathFromUtf8(KAVEX_WORLDOX_SERVER_FILE)));
  }
  void TearDown() override {
    platform::automation::UnregisterInprocServer(
        RegistryRoot::CurrentUser, tools::worldoxcom::ProgID, tools::worldoxcom::ClassID);
    test::UnsetEnvVar(tools::worldoxcom::ConfigVariable);
  }

  // Overwrites config.json with all of config_ as one JSON text.
  void WriteConfig() { std::ofstream(folder_ / "config.json") << config_.dump(); }

  // Returns the logged calls in order, so back() is the latest one. A log that was never written
  // gives an empty vector, because the stream then reads no lines.
  std::vector<json> Calls() const {
    std::vector<json> calls;
    std::ifstream in(log_);
    for (std::string line; std::getline(in, line);) calls.push_back(json::parse(line));
    return calls;
  }

  fs::path folder_;
  fs::path log_;
  json config_;
  // Holds a default-constructed TFormatSettings for the fixture's lifetime, so the Modified texts
  // in the config convert the same way on every machine.
  platform::windows::ScopedFormatSettings usFormats_{platform::windows::TFormatSettings{}};
};

// Creation throws EOleError once the class is unregistered, so the wrapper reaches its server
// while it is being constructed.
TEST_F(WorldoxCom, UnregisteredClassFailsCreate) {
  platform::automation::UnregisterInprocServer(RegistryRoot::CurrentUser, tools::worldoxcom::ProgID,
                                               tools::worldoxcom::ClassID);
  EXPECT_THROW(TSYSWorldoxCOM(), EOleError);
}

TEST_F(WorldoxCom, UserIniFileNameComesBackByReference) {
  TSYSWorldoxCOM com;
  // The text is the config's userIniFileName, returned unchanged.
  EXPECT_EQ(com.UserIniFileName(), "C:\\Users\\jsmith\\AppData\\Roaming\\Worldox\\jsmith.ini");
}

TEST_F(WorldoxCom, FillProfileInfoFillsReportedFieldsAndLeavesTheRest) {
  TSYSWorldoxCOM com;
  TProfileInfo info;
  // Every slot starts from a marker, so the slots the call leaves alone (4 to 7 for cabinet 12)
  // can be told apart from the filled ones.
  for (int n = 1; n <= 7; ++n) {
    info.Description[n] = "old";
    info.FieldLength[n] = -1;
    info.IsUsed[n] = true;
  }
  com.FillProfileInfo(info, 12);
  EXPECT_EQ(info.ProfileID, 12);
  EXPECT_EQ(info.Description[1], "Client");
  EXPECT_EQ(info.Description[3], "Caf\xE9");  // ANSI text
  EXPECT_EQ(info.FieldLength[1], 6);
  EXPECT_EQ(info.FieldLength[2], 4);
  EXPECT_FALSE(info.IsUsed[1]);  // IsDisabled copied, not inverted
  EXPECT_TRUE(info.IsUsed[2]);
  EXPECT_EQ(info.Description[4], "old");
  EXPECT_EQ(info.FieldLength[7], -1);

  const auto fresh = com.ProfileInfo(13);  // no fields: only the profile id
  EXPECT_EQ(fresh->ProfileID, 13);
  EXPECT_EQ(fresh->Description[1], "");
  // The last logged call is the one ProfileInfo made: the cabinet number by value and the field
  // array by reference, which is how the fields come back.
  const json call = Calls().back();
  EXPECT_EQ(call["member"], "GetCabinetFieldInfo");
  EXPECT_EQ(call["args"][0], (json{{"byRef", false}, {"value", 13}}));
  EXPECT_EQ(call["args"][1]["byRef"], true);
}

TEST_F(WorldoxCom, ClientMatterSearchAppendsEveryDocument) {
  TSYSWorldoxCOM com;
  TSearchItems items;
  // The list already holds one blank item, and the search appends without clearing it. Two results
  // therefore give a count of 3, with the results at indexes 1 and 2.
  items.Add(std::make_unique<TSearchItem>());
  com.ClientMatterSearch("ACME", "0001", items);
  ASSERT_EQ(items.Count(), 3);
  const TSearchItem& first = items.GetItem(1);
  EXPECT_EQ(first.Description, "Letter 100");
  EXPECT_EQ(first.DocID, "100");
  EXPECT_EQ(first.DocType, "DOC");
  EXPECT_EQ(first.DocPath, "W:\\Docs\\100");
  EXPECT_EQ(first.Version, "2");
  // Modified texts become date-time values. The second result's 8:00:00 PM becomes hour 20.
  EXPECT_DOUBLE_EQ(first.Modified, EncodeDateTime(2026, 3, 14, 10, 15, 0, 0));
  EXPECT_EQ(first.Field[7], "F7-100");
  EXPECT_EQ(first.FieldCode[3], "C3");
  EXPECT_DOUBLE_EQ(items.GetItem(2).Modified, EncodeDateTime(2025, 1, 2, 20, 0, 0, 0));

  const json call = Calls().back();
  EXPECT_EQ(call["member"], "DoSearch");
  // The first DoSearch argument is 25 whatever client and matter are given.
  EXPECT_EQ(call["args"][0]["value"], 25);
  EXPECT_EQ(call["args"][1]["value"], "ACME");
  EXPECT_EQ(call["args"][2]["value"], "0001");
}

TEST_F(WorldoxCom, FaultyElementsRaiseAndKeepEarlierItems) {
  TSYSWorldoxCOM com;
  TSearchItems items;
  // The BAD search appends document 200 and then fails on the record that has only a DocID.
  // EConvertError leaves the earlier item in the list.
  EXPECT_THROW(com.ClientMatterSearch("BAD", "0002", items), EConvertError);
  ASSERT_EQ(items.Count(), 1);
  EXPECT_EQ(items.GetItem(0).DocID, "200");
  // BADDATE fails on its first and only record, so nothing is added. A client with no configured
  // search then appends nothing and throws nothing.
  EXPECT_THROW(com.ClientMatterSearch("BADDATE", "0003", items), EConvertError);
  EXPECT_EQ(items.Count(), 1);
  com.ClientMatterSearch("NOBODY", "0000", items);
  EXPECT_EQ(items.Count(), 1);
}

TEST_F(WorldoxCom, DocSaveAsDialogSendsFieldsOneToSevenAndTheDefaults) {
  TSYSWorldoxCOM com;
  // Nine entries: only indexes 1 to 7 reach the server, and slots 0 and 8 of the zero-based array
  // arrive as null.
  const std::vector<std::string> fields{"zero", "f1", "f2", "f3", "f4", "f5", "f6", "f7", "eight"};
  EXPECT_EQ(com.DocSaveAsDialog(fields, "ACME", "0001", "JSMITH", "msg"),
            "W:\\Docs\\ACME\\0001\\00042.msg");
  const json call = Calls().back();
  EXPECT_EQ(call["member"], "SaveAsDialog");
  const json& args = call["args"];
  // The argument order differs from the method's parameters: the extension comes before client,
  // matter and person, and all six arguments go by reference.
  ASSERT_EQ(args.size(), 6u);
  EXPECT_EQ(args[0]["value"]["low"], 0);
  EXPECT_EQ(args[0]["value"]["items"],
            json::array({nullptr, "f1", "f2", "f3", "f4", "f5", "f6", "f7", nullptr}));
  EXPECT_EQ(args[2]["value"], "msg");
  EXPECT_EQ(args[3]["value"], "ACME");
  EXPECT_EQ(args[4]["value"], "0001");
  EXPECT_EQ(args[5]["value"], "JSMITH");
  for (const json& arg : args) EXPECT_EQ(arg["byRef"], true);
  // Three entries cannot reach field 7, so the call throws invalid_argument.
  EXPECT_THROW(com.DocSaveAsDialog({"0", "1", "2"}, "", "", "", ""), std::invalid_argument);
}

// One row: the UTF-8 text given for every default, and what the server receives after conversion
// to code page 1252. Characters that 1252 lacks arrive as '?'.
struct AnsiDefaultRow {
  const char* Label;
  std::string Given;
  std::string Received;  // what code page 1252 holds of it
  // Failure messages show the row's label rather than its fields.
  friend void PrintTo(const AnsiDefaultRow& row, std::ostream* os) { *os << row.Label; }
};

class WorldoxComAnsiDefaults : public WorldoxCom,
                               public ::testing::WithParamInterface<AnsiDefaultRow> {};

TEST_P(WorldoxComAnsiDefaults, saveAsDialogHandsTheDefaultsOnAsAnsiTexts) {
  const AnsiDefaultRow& row = GetParam();
  TSYSWorldoxCOM com;
  // Eight empty fields are enough to reach field 7. The same text goes in as client, matter,
  // person and extension, so arguments 2 to 5 must all equal Received.
  com.DocSaveAsDialog(std::vector<std::string>(8), row.Given, row.Given, row.Given, row.Given);
  const json args = Calls().back()["args"];
  ASSERT_EQ(args.size(), 6u);
  for (std::size_t i = 2; i < 6; ++i) EXPECT_EQ(args[i]["value"], row.Received) << i;
}

// Each instance is named after its row label, so labels must hold only letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(Rows, WorldoxComAnsiDefaults,
                         ::testing::Values(AnsiDefaultRow{"held_by_1252", "Caf\u00e9 M\u00fcller",
                                                          "Caf\u00e9 M\u00fcller"},
                                           AnsiDefaultRow{"beyond_1252", "\u0141\u00f3d\u017a",
                                                          "?\u00f3d?"}),
                         [](const auto& row) { return std::string(row.param.Label); });

// Calls the server object directly. A put is logged with kind put and its value as the first
// argument. A method the server does not know raises EOleError, and so does UserIniFileName called
// as a method.
TEST_F(WorldoxCom, ServerTakesCabinetPutsAndRejectsUnknownMembers) {
  TSYSWorldoxCOM com;
  platform::automation::PutProperty(com.Server(), "EmailCabinetNumber", std::int32_t{12});
  platform::automation::PutProperty(com.Server(), "EmailCabinetFieldNumberClientCode",
                                    std::int32_t{2});
  platform::automation::CallMethod(com.Server(), "DoInit", {});
  const auto calls = Calls();
  // Constructing the wrapper logs nothing, so the log holds exactly these three calls.
  ASSERT_EQ(calls.size(), 3u);
  EXPECT_EQ(calls[0]["kind"], "put");
  EXPECT_EQ(calls[1]["args"][0]["value"], 2);
  EXPECT_EQ(calls[2]["member"], "DoInit");
  EXPECT_THROW(platform::automation::CallMethod(com.Server(), "DoSearchAll", {}), EOleError);
  EXPECT_THROW(platform::automation::CallMethod(com.Server(), "UserIniFileName", {}), EOleError);
}

}  // namespace
}  // namespace kavex
