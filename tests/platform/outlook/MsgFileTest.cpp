// SaveAs writes an Outlook message file whose properties and named properties read back through
// the name-id mapping, with the same streams from the writer of either build.
#include <gtest/gtest.h>

#include <filesystem>

#include "CompoundFileReader.h"
#include "MsgFileReader.h"
#include "MsgFileTestSupport.h"
#include "OutlookTestSupport.h"
#include "platform/outlook/FileTime.h"
#include "platform/outlook/HtmlText.h"
#include "platform/outlook/MsgMessage.h"
#include "platform/outlook/MsgNameId.h"
#include "platform/outlook/MsgWriter.h"
#include "runtime/Utf16.h"
#include "runtime/Utf8Path.h"

namespace kavex::platform::outlook::testing {
namespace {

namespace fs = std::filesystem;

// Pins the name hash for one string name and the byte order of the public-strings set's GUID, so a
// change in either surfaces here before any file is written.
TEST(MsgNameIdTest, HashesStringNamesAsTheMappingRequires) {
  EXPECT_EQ(NameIdCrc(Utf8ToUtf16LE("x-mailer")), 0xFF504E89u);
  EXPECT_EQ(GuidBytes(kPSPublicStrings),
            std::string("\x29\x03\x02\x00\x00\x00\x00\x00\xC0\x00\x00\x00\x00\x00\x00\x46", 16));
}

// Saves the same sent mail once as a Unicode file and once as an ANSI file, then reads each back
// through the test's own reader and checks properties, recipients and named properties.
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
    // SaveAs picks the file's string kind from its second argument; each case's stringType is the
    // type its strings must carry.
    mail->SaveAs(path.string(), c.type);

    const MsgFileContents file = ReadMsgFile(path.string());
    // A non-empty SizeErrors means the reader found stored sizes that did not match the data.
    EXPECT_TRUE(file.SizeErrors.empty());
    EXPECT_EQ(file.Message.Text(0x001A), "IPM.Note");
    EXPECT_EQ(file.Message.Text(0x0037), "Quarterly report");
    EXPECT_EQ(file.Message.Text(0x1000), "First line\r\nSecond line");
    // A value's key joins the property id (high 16 bits) with its type (low 16 bits): the subject
    // must be stored with this build's string type, not merely readable as text.
    EXPECT_TRUE(file.Message.Values.count((0x0037u << 16) | c.stringType));
    EXPECT_EQ(file.Message.Text(0x0C1F), "ada@kavex.test");
    EXPECT_EQ(file.Message.Text(0x0E04), "Ann Lee");
    EXPECT_EQ(file.Message.Text(0x0E03), "Carl Diaz");
    // Of the two bits only the read one may be set: a copy that reached Sent Items is read and no
    // longer unsent.
    EXPECT_EQ(file.Message.Long(0x0E07) & (MSGFLAG_READ_BIT | MSGFLAG_UNSENT_BIT),
              MSGFLAG_READ_BIT);
    // Key 0x00390040 is id 0x0039 with type 0x0040, held as eight raw bytes.
    const std::string submit = file.Message.Values.at(0x00390040);
    std::uint64_t fileTime = 0;
    // The bytes are little-endian, so the loop starts from the last one: bytes 01 00 00 00 00 00
    // 00 00 give 1.
    for (int i = 7; i >= 0; --i) fileTime = (fileTime << 8) | static_cast<unsigned char>(submit[i]);
    // Converted to local time the stored value must equal SentOn, which came from the fixture's
    // fixed clock.
    EXPECT_EQ(FileTimeToLocalDateTime(fileTime), mail->SentOn());

    // The count the reader found in the file's header and the recipient storages it found must
    // both be two.
    ASSERT_EQ(file.HeaderRecipientCount, 2u);
    ASSERT_EQ(file.Recipients.size(), 2u);
    EXPECT_EQ(file.Recipients[0].Text(0x39FE), "ann@example.com");
    // 1 for the To recipient and 2 for the CC one, as sentMail set them.
    EXPECT_EQ(file.Recipients[0].Long(0x0C15), 1u);
    EXPECT_EQ(file.Recipients[1].Text(0x3001), "Carl Diaz");
    EXPECT_EQ(file.Recipients[1].Long(0x0C15), 2u);

    // Every property sentMail added, including the one left empty, must come back with its set,
    // its typed value and a tag.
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
    // Equal counts mean no named property was written beyond those expected.
    EXPECT_EQ(file.Named.size(), std::size(expected));
    for (const auto& e : expected) {
      SCOPED_TRACE(e.name);
      const MsgNamedValue* named = file.FindNamed(e.name);
      ASSERT_NE(named, nullptr);
      EXPECT_EQ(named->PropertySet, e.set);
      EXPECT_EQ(named->Value, e.value);
      // Named properties take ids from 0x8000 up, above the fixed ones.
      EXPECT_GE(named->Tag >> 16, 0x8000u);
      // InLookup means the name-id mapping also lists the name, so it can be found from the name
      // and not only from the tag.
      EXPECT_TRUE(named->InLookup);
    }
  }
}

// An ANSI file stores text in code page 1252, one byte per character.
TEST_F(MsgFileTest, AnsiFileHoldsWindows1252Text) {
  auto mail = NewMail(*app_);
  mail->SetSubject("Café – résumé");
  mail->SetBody("Ω");  // no 1252 character: becomes "?"
  const fs::path path = folder_ / "ansi.msg";
  mail->SaveAs(path.string(), olMSG);
  const MsgFileContents file = ReadMsgFile(path.string());
  // Read raw under the 8-bit string type: é and the dash each become one 1252 byte rather than
  // UTF-8.
  EXPECT_EQ(file.Message.Values.at(0x0037001E), "Caf\xE9 \x96 r\xE9sum\xE9");
  EXPECT_EQ(file.Message.Text(0x1000), "?");
  // A new mail saved without being sent keeps the unsent bit.
  EXPECT_EQ(file.Message.Long(0x0E07) & MSGFLAG_UNSENT_BIT, MSGFLAG_UNSENT_BIT);
}

// A message with properties of each kind and fixed times, as the fixtures hold it.
MsgMessage fixedMessage() {
  MsgMessage message;
  message.MessageClass = "IPM.Note";
  message.Subject = "Café report";
  message.Body = "Line one\r\nLine two";
  message.HTMLBody = "<p>Line one</p>";
  message.SenderName = "Ada Owner";
  message.SenderEmailAddress = "ada@kavex.test";
  message.Recipients = {{"Ann Lee", "ann@example.com", 1}, {"Carl Diaz", "carl@example.com", 2}};
  // The two times are 10,000,000 ticks of 100 ns apart, so the mail was created one second before
  // it was submitted.
  message.ClientSubmitTime = 133540000000000000u;
  message.CreationTime = 133539999990000000u;
  message.MessageFlags = MSGFLAG_READ_BIT;
  // Named values of each Variant kind (text, double, boolean, integer) across two property sets.
  message.NamedProperties = {{std::string(kPSPublicStrings), "KAVEX", Variant("{1-2}")},
                             {std::string(kPSPublicStrings), "KPClient", Variant(17.5)},
                             {kOtherSet, "Flag", Variant(true)},
                             {kOtherSet, "Count", Variant(3)}};
  return message;
}

// The fixtures were written from fixedMessage by the libgsf writer on Linux and by the ole32
// writer under Wine: each build reads the other's file, and both hold the same streams.
TEST_F(MsgFileTest, BothBuildsWriteTheSameStreamsAndReadEachOthersFiles) {
  const std::string path = Utf8FromPath(folder_ / "fixed.msg");
  WriteMsgFile(path, fixedMessage(), MsgStrings::Ansi);
  // Writing over the same path must leave only the second, Unicode file; the folder check at the
  // end shows that no temporary file stays behind.
  WriteMsgFile(path, fixedMessage(), MsgStrings::Unicode);  // replaces the first file
  const CompoundStorage written = ReadCompoundFile(path);
  EXPECT_EQ(written.Storages.size(), 3u);  // two recipients and the name-id mapping
  EXPECT_EQ(ReadMsgFile(path).Message.Text(0x0037), "Café report");
  for (const char* fixture : {"fixed-libgsf.msg", "fixed-ole32.msg"}) {
    SCOPED_TRACE(fixture);
    // Equal storages mean the libgsf and ole32 fixtures hold exactly the streams this build
    // writes.
    EXPECT_EQ(ReadCompoundFile(std::string(KAVEX_MSG_FIXTURES "/") + fixture), written);
  }
  EXPECT_EQ(std::distance(fs::directory_iterator(folder_), fs::directory_iterator()), 1);
}

TEST_F(MsgFileTest, FailedSaveRaisesAndLeavesNoFile) {
  auto mail = NewMail(*app_);
  const fs::path missingFolder = folder_ / "missing" / "mail.msg";
  // Saving into a folder that does not exist raises CannotSave, and the next check shows SaveAs
  // does not create the folder.
  EXPECT_EQ(ErrorCodeOf([&] { mail->SaveAs(missingFolder.string(), olMSG); }), hresult::CannotSave);
  EXPECT_FALSE(fs::exists(missingFolder.parent_path()));
  // A type of 0 is refused as an invalid argument.
  EXPECT_EQ(ErrorCodeOf([&] { mail->SaveAs((folder_ / "mail.txt").string(), 0); }),
            hresult::InvalidArg);
  // Neither failed call may leave a file or folder behind.
  EXPECT_TRUE(fs::is_empty(folder_));
}

TEST(HtmlTextTest, HtmlBodiesReadAsTextAndTextAsHtml) {
  // Comments vanish, paragraphs become CRLF lines, table cells are joined by tabs, pre keeps
  // spaces, numeric entities become UTF-8, an unknown entity stays as written, loose whitespace
  // collapses to one space, and script text and a stray trailing "<" are dropped.
  const std::pair<const char*, const char*> cases[] = {
      {"<!-- note --><p>One</p><p>Two</p>", "One\r\nTwo"},
      {"<table><tr><td>a</td><td>b</td></tr></table>", "a\tb"},
      {"<pre>keep  two\n spaces</pre>", "keep  two\r\n spaces"},
      {"&#169; &#x20AC; &unknown; a  \n b", "\xC2\xA9 \xE2\x82\xAC &unknown; a b"},
      {"<script>var x = '<p>';</script>text<", "text"},
  };
  for (const auto& [html, text] : cases) EXPECT_EQ(HtmlToText(html), text) << html;
  // Text to HTML escapes "<", keeps each CRLF after a <br> and wraps the result in html and body.
  EXPECT_EQ(TextToHtml("a<b\r\nc"), "<html><body>a&lt;b<br>\r\nc</body></html>");
}

}  // namespace
}  // namespace kavex::platform::outlook::testing
