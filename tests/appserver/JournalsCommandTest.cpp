// kavex-appserver journals: the journals of a database printed with their email data read back
// as the message file the add-in uploads (made here by the in-memory Outlook's SaveAs).
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "appserver/AppServerProcess.h"
#include "platform/outlook/MemoryApplication.h"
#include "platform/outlook/Outlook.h"
#include "src/shared/StreamText.h"
#include "tools/kavex-appserver/EMailStore.h"
#include "tools/kavex-appserver/Store.h"

namespace kavex::appserver_test {
namespace {

namespace fs = std::filesystem;
namespace outlook = platform::outlook;

// A fixed folder name under TMPDIR or /tmp; unlike the scratch world, any set TMPDIR is taken as
// it is, and SetUp empties the folder before each test.
fs::path Folder() {
  const char* tmp = std::getenv("TMPDIR");
  return fs::path(tmp ? tmp : "/tmp") / "journals-command";
}

std::string ReadFile(const fs::path& file) {
  // Binary mode keeps the message file's bytes unchanged; a file that cannot be opened gives an
  // empty string.
  std::ifstream in(file, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// The message file of a mail with this subject, in the given SaveAs type.
std::string MessageFile(const std::string& subject, int type) {
  // Builds the mail in the in-memory Outlook, saves it to disk in the requested type and returns
  // the saved bytes, deleting the file so the folder keeps only the database and the email data.
  auto application = outlook::MemoryApplication::Create();
  auto mail =
      std::dynamic_pointer_cast<outlook::MailItem>(application->CreateItem(outlook::olMailItem));
  mail->SetTo("Ann Lee <ann@acme.example>");
  mail->SetSubject(subject);
  mail->SetBody("The signed agreement is attached.");
  const fs::path file = Folder() / "mail.msg";
  mail->SaveAs(file.string(), type);
  std::string bytes = ReadFile(file);
  fs::remove(file);
  return bytes;
}

class JournalsCommandTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::remove_all(Folder());
    fs::create_directories(Folder());
  }
  void TearDown() override { fs::remove_all(Folder()); }

  fs::path Database() const { return Folder() / "firm.db"; }
  fs::path DataDir() const { return Folder() / "emaildata"; }

  // A sent-email journal of jdoe on Acme v. Widget Co., holding data as the server stores it.
  std::int32_t File(const std::string& notes, const std::string& data) {
    // Opened for this one journal and closed on return, so no store stays open while the command
    // runs.
    appserver::TAppServerStore store(Database());
    DTJournal journal;
    journal.ParentType = ETObjectType_Case;
    journal.ParentOID = 1001;
    journal.JournalDateTime = EncodeDate(2026, 3, 14) + EncodeTime(9, 26, 53, 0);
    journal.PersonOID = 1;
    journal.ActionOID = 501;
    journal.Party = "Acme Corporation";
    journal.Notes = notes;
    journal.TimeAsHours = 0.25;
    // The journal is inserted first because its data is saved under its OID (the command reports
    // journal-<oid>.emldata); the record is then updated with what Save returned. With empty data
    // nothing is saved and the journal keeps no data.
    journal.OID = store.InsertJournal(journal, "");
    if (!data.empty())
      store.UpdateJournal(journal, appserver::TBOEMailStore(DataDir()).Save(journal.OID, data));
    return journal.OID;
  }

  // What the command printed; it must succeed, or with succeeds false end with an error.
  std::string Journals(const std::vector<std::string>& selection, bool succeeds = true) {
    std::vector<std::string> arguments{"journals", "--db", Database().string(), "--data-dir",
                                       DataDir().string()};
    // The selection flags go after the database and data-folder arguments.
    arguments.insert(arguments.end(), selection.begin(), selection.end());
    std::string output;
    // Only success against failure is checked here; the output is shown when that does not match.
    EXPECT_EQ(RunAppServer(arguments, output) == 0, succeeds) << output;
    return output;
  }
};

TEST_F(JournalsCommandTest, ShowsTheRecordAndTheMessageFileReadBackFromItsData) {
  // The same mail is saved in both MSG types; the expected byte counts come from the saved files
  // themselves, while the data line counts the characters of the encoded text, row.Data.size().
  const std::string unicode =
      MessageFile("Caf\xC3\xA9 terms \xE2\x80\x94 signed", outlook::olMSGUnicode);
  const std::string codePage = MessageFile("Caf\xC3\xA9 terms, draft", outlook::olMSG);
  struct Row {
    const char* Name;
    std::string Data;
    std::string Expected;
  } rows[] = {
      {"unicode message file", EncodeStreamText(unicode),
       "  message file: " + std::to_string(unicode.size()) +
           " bytes, subject \"Caf\xC3\xA9 terms \xE2\x80\x94 signed\"\n"},
      {"code page message file", EncodeStreamText(codePage),
       "  message file: " + std::to_string(codePage.size()) +
           " bytes, subject \"Caf\xC3\xA9 terms, draft\"\n"},
      {"encoded text", EncodeStreamText("From: a@example.com\r\n\r\nhello"),
       "  message file: none, the 30 decoded bytes are not an Outlook message file\n"},
      {"raw text", "plain words!",
       "  message file: none, the data is not in the add-in's email encoding\n"},
      {"no data", "", "  data:         none\n"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.Name);
    // The notes mix a CRLF and a bare LF; the expected output breaks the description at both and
    // indents each later line to the value column.
    const std::int32_t oid =
        File(std::string("Sent: ") + row.Name + "\r\nto Acme\nthis week", row.Data);
    const std::string output = Journals({"--oid", std::to_string(oid)});
    // The journal carries only ParentOID 1001, yet the parent line expects that case's reference
    // and title, which the fresh database is expected to hold.
    std::string expected = "Journal " + std::to_string(oid) +
                           "\n"
                           "  parent:       case 1001, ACME-0001 Acme v. Widget Co.\n"
                           "  date:         2026-03-14 09:26:53\n"
                           "  description:  Sent: " +
                           row.Name +
                           "\n"
                           "                to Acme\n"
                           "                this week\n"
                           "  party:        Acme Corporation\n"
                           "  hours:        0.25\n";
    // A data line appears only when data was saved; for the no-data row its own Expected text
    // supplies "data: none" instead.
    if (!row.Data.empty()) {
      expected += "  data:         " + std::to_string(row.Data.size()) +
                  " characters stored in journal-" + std::to_string(oid) + ".emldata\n";
    }
    EXPECT_EQ(output, expected + row.Expected);
  }
}

TEST_F(JournalsCommandTest, SelectsOneJournalTheNewerOnesOrTheNewestOID) {
  // Without a database the command fails, prints nothing and must not create the file.
  EXPECT_EQ(Journals({"--newest-oid"}, false), "");  // no database: none is made
  EXPECT_FALSE(fs::exists(Database()));
  // Constructing a store alone creates the empty database, after which the newest OID is reported
  // as 0 and the listing as empty.
  appserver::TAppServerStore{Database()};
  EXPECT_EQ(Journals({"--newest-oid"}), "0\n");
  EXPECT_EQ(Journals({}), "No journals.\n");

  const std::int32_t first = File("Sent: first", "");
  const std::int32_t second = File("Sent: second", "");
  EXPECT_EQ(Journals({"--newest-oid"}), std::to_string(second) + "\n");
  const std::string all = Journals({});
  EXPECT_NE(all.find("Journal " + std::to_string(first) + "\n"), std::string::npos) << all;
  // The listing runs oldest first.
  EXPECT_LT(all.find("Sent: first"), all.find("Sent: second")) << all;
  const std::string newer = Journals({"--after", std::to_string(first)});
  EXPECT_EQ(newer.find("Sent: first"), std::string::npos) << newer;
  EXPECT_NE(newer.find("Sent: second"), std::string::npos) << newer;
  // --after excludes the OID it names, so after the newest journal nothing is left.
  EXPECT_EQ(Journals({"--after", std::to_string(second)}), "No journals.\n");

  // An OID with no journal fails, and so does combining --oid with --after; only the failure is
  // checked.
  Journals({"--oid", std::to_string(second + 1)}, false);
  Journals({"--oid", "1", "--after", "0"}, false);
}

}  // namespace
}  // namespace kavex::appserver_test
