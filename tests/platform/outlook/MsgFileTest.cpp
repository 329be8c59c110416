// SaveAs writes an Outlook message file that msgconvert converts and whose named properties read
// back through the name-id mapping.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <unistd.h>

#include "MsgFileReader.h"
#include "OutlookTestSupport.h"
#include "platform/outlook/FileTime.h"
#include "platform/outlook/HtmlText.h"
#include "platform/outlook/MsgMessage.h"
#include "platform/outlook/MsgNameId.h"
#include "runtime/Utf16.h"

namespace kavex::platform::outlook::testing {
namespace {

namespace fs = std::filesystem;

constexpr const char* kOtherSet = "{1A2B3C4D-0000-1111-2222-333344445555}";

class MsgFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = fs::temp_directory_path() / ("msg-" + std::to_string(::getpid()));
    fs::create_directories(folder_);
  }
  void TearDown() override { fs::remove_all(folder_); }

  // A sent mail with recipients of each kind and user and hidden properties of each type.
  std::shared_ptr<MailItem> sentMail() {
    auto mail = NewMail(*app_);
    mail->SetTo("Ann Lee <ann@example.com>");
    mail->SetCC("Carl Diaz <carl@example.com>");
    mail->SetSubject("Quarterly report");
    mail->SetBody("First line\r\nSecond line");
    auto props = mail->UserProperties();
    props->Add("KAVEX", olText, false, 1)
        ->SetValue(Variant("{11111111-2222-3333-4444-555555555555}"));
    props->Add("KPClient", olNumber, false, 3)->SetValue(Variant(17.0));
    props->Add("KavexEmailManager", olYesNo, false, 3)->SetValue(Variant(true));
    props->Add("KavexSessionGUID", olText, false, 1);  // stays empty
    mail->PropertyAccessor()->SetProperty(PublicStringsSchemaName("KAVEXCASEOID"), Variant("42"));
    mail->PropertyAccessor()->SetProperty(std::string(kStringNamespace) + kOtherSet + "/Origin",
                                          Variant("desktop"));
    std::shared_ptr<MailItem> copy;
    app_->GetNamespace("MAPI")
        ->GetDefaultFolder(olFolderSentMail)
        ->Items()
        ->ItemAdd()
        .Connect([&](std::shared_ptr<OutlookItem> item) {
          copy = std::dynamic_pointer_cast<MailItem>(item);
        });
    mail->Send();
    return copy;
  }

  TDateTime clock_ = EncodeDateTime(2024, 3, 5, 10, 30, 15, 0);
  std::shared_ptr<MemoryApplication> app_ = MakeTestApplication(&clock_);
  fs::path folder_;
};

std::string readFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

TEST(MsgNameIdTest, HashesStringNamesAsTheMappingRequires) {
  EXPECT_EQ(NameIdCrc(Utf8ToUtf16LE("x-mailer")), 0xFF504E89u);
  EXPECT_EQ(GuidBytes(kPSPublicStrings),
            std::string("\x29\x03\x02\x00\x00\x00\x00\x00\xC0\x00\x00\x00\x00\x00\x00\x46", 16));
}

TEST_F(MsgFileTest, NamedPropertiesAndMessageReadBack) {
  struct Case {
    const char* name;
    int type;
    std::uint16_t stringType;
  };
  for (const Case& c :
       {Case{"unicode", olMSGUnicode, PT_UNICODE_TYPE}, Case{"ansi", olMSG, PT_STRING8_TYPE}}) {
    SCOPED_TRACE(c.name);
    auto mail = sentMail();
    ASSERT_TRUE(mail);
    const fs::path path = folder_ / (std::string(c.name) + ".msg");
    mail->SaveAs(path.string(), c.type);

    const MsgFileContents file = ReadMsgFile(path.string());
    EXPECT_TRUE(file.SizeErrors.empty());
    EXPECT_EQ(file.Message.Text(0x001A), "IPM.Note");
    EXPECT_EQ(file.Message.Text(0x0037), "Quarterly report");
    EXPECT_EQ(file.Message.Text(0x1000), "First line\r\nSecond line");
    EXPECT_TRUE(file.Message.Values.count((0x0037u << 16) | c.stringType));
    EXPECT_EQ(file.Message.Text(0x0C1F), "ada@kavex.test");
    EXPECT_EQ(file.Message.Text(0x0E04), "Ann Lee");
    EXPECT_EQ(file.Message.Text(0x0E03), "Carl Diaz");
    EXPECT_EQ(file.Message.Long(0x0E07) & (MSGFLAG_READ_BIT | MSGFLAG_UNSENT_BIT),
              MSGFLAG_READ_BIT);
    const std::string submit = file.Message.Values.at(0x00390040);
    std::uint64_t fileTime = 0;
    for (int i = 7; i >= 0; --i) fileTime = (fileTime << 8) | static_cast<unsigned char>(submit[i]);
    EXPECT_EQ(FileTimeToLocalDateTime(fileTime), mail->SentOn());

    ASSERT_EQ(file.HeaderRecipientCount, 2u);
    ASSERT_EQ(file.Recipients.size(), 2u);
    EXPECT_EQ(file.Recipients[0].Text(0x39FE), "ann@example.com");
    EXPECT_EQ(file.Recipients[0].Long(0x0C15), 1u);
    EXPECT_EQ(file.Recipients[1].Text(0x3001), "Carl Diaz");
    EXPECT_EQ(file.Recipients[1].Long(0x0C15), 2u);

    const struct {
      const char* name;
      Variant value;
      const char* set;
    } expected[] = {
        {"KAVEX", Variant("{11111111-2222-3333-4444-555555555555}"), kPSPublicStrings.data()},
        {"KPClient", Variant(17.0), kPSPublicStrings.data()},
        {"KavexEmailManager", Variant(true), kPSPublicStrings.data()},
        {"KavexSessionGUID", Variant(""), kPSPublicStrings.data()},
        {"KAVEXCASEOID", Variant("42"), kPSPublicStrings.data()},
        {"Origin", Variant("desktop"), kOtherSet},
    };
    EXPECT_EQ(file.Named.size(), std::size(expected));
    for (const auto& e : expected) {
      SCOPED_TRACE(e.name);
      const MsgNamedValue* named = file.FindNamed(e.name);
      ASSERT_NE(named, nullptr);
      EXPECT_EQ(named->PropertySet, e.set);
      EXPECT_EQ(named->Value, e.value);
      EXPECT_GE(named->Tag >> 16, 0x8000u);
      EXPECT_TRUE(named->InLookup);
    }
  }
}

TEST_F(MsgFileTest, AnsiFileHoldsWindows1252Text) {
  auto mail = NewMail(*app_);
  mail->SetSubject("Café – résumé");
  mail->SetBody("Ω");  // no 1252 character: becomes "?"
  const fs::path path = folder_ / "ansi.msg";
  mail->SaveAs(path.string(), olMSG);
  const MsgFileContents file = ReadMsgFile(path.string());
  EXPECT_EQ(file.Message.Values.at(0x0037001E), "Caf\xE9 \x96 r\xE9sum\xE9");
  EXPECT_EQ(file.Message.Text(0x1000), "?");
  EXPECT_EQ(file.Message.Long(0x0E07) & MSGFLAG_UNSENT_BIT, MSGFLAG_UNSENT_BIT);
}

TEST_F(MsgFileTest, MsgconvertReadsSubjectBodyAndRecipients) {
  if (std::system("command -v msgconvert >/dev/null 2>&1") != 0) {
    GTEST_SKIP() << "msgconvert is not installed (Debian package libemail-outlook-message-perl)";
  }
  auto mail = sentMail();
  ASSERT_TRUE(mail);
  const fs::path msg = folder_ / "sent.msg";
  const fs::path eml = folder_ / "sent.eml";
  mail->SaveAs(msg.string(), olMSGUnicode);
  const std::string command =
      "msgconvert --outfile '" + eml.string() + "' '" + msg.string() + "' 2>&1";
  ASSERT_EQ(std::system(command.c_str()), 0) << command;
  const std::string text = readFile(eml);
  for (const char* expected :
       {"Subject: Quarterly report", "First line", "Second line", "ann@example.com",
        "carl@example.com", "ada@kavex.test", "To: ", "Cc: "}) {
    EXPECT_NE(text.find(expected), std::string::npos) << expected << " missing in\n" << text;
  }
}

TEST_F(MsgFileTest, FailedSaveRaisesAndLeavesNoFile) {
  auto mail = NewMail(*app_);
  const fs::path missingFolder = folder_ / "missing" / "mail.msg";
  EXPECT_EQ(ErrorCodeOf([&] { mail->SaveAs(missingFolder.string(), olMSG); }), hresult::CannotSave);
  EXPECT_FALSE(fs::exists(missingFolder.parent_path()));
  EXPECT_EQ(ErrorCodeOf([&] { mail->SaveAs((folder_ / "mail.txt").string(), 0); }),
            hresult::InvalidArg);
  EXPECT_TRUE(fs::is_empty(folder_));
}

TEST(HtmlTextTest, HtmlBodiesReadAsTextAndTextAsHtml) {
  const std::pair<const char*, const char*> cases[] = {
      {"<!-- note --><p>One</p><p>Two</p>", "One\r\nTwo"},
      {"<table><tr><td>a</td><td>b</td></tr></table>", "a\tb"},
      {"<pre>keep  two\n spaces</pre>", "keep  two\r\n spaces"},
      {"&#169; &#x20AC; &unknown; a  \n b", "\xC2\xA9 \xE2\x82\xAC &unknown; a b"},
      {"<script>var x = '<p>';</script>text<", "text"},
  };
  for (const auto& [html, text] : cases) EXPECT_EQ(HtmlToText(html), text) << html;
  EXPECT_EQ(TextToHtml("a<b\r\nc"), "<html><body>a&lt;b<br>\r\nc</body></html>");
}

}  // namespace
}  // namespace kavex::platform::outlook::testing
