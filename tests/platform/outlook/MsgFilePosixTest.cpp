// msgconvert (Linux only) converts the message file SaveAs writes.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "MsgFileTestSupport.h"

namespace kavex::platform::outlook::testing {
namespace {

namespace fs = std::filesystem;

// Reads the whole file in binary mode, keeping line endings; a file that cannot be opened gives an
// empty string.
std::string readFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

TEST_F(MsgFileTest, MsgconvertReadsSubjectBodyAndRecipients) {
  // The shell's command -v looks for msgconvert on the path; without it the test is skipped rather
  // than failed.
  if (std::system("command -v msgconvert >/dev/null 2>&1") != 0) {
    GTEST_SKIP() << "msgconvert is not installed (Debian package libemail-outlook-message-perl)";
  }
  auto mail = sentMail();
  ASSERT_TRUE(mail);
  const fs::path msg = folder_ / "sent.msg";
  const fs::path eml = folder_ / "sent.eml";
  mail->SaveAs(msg.string(), olMSGUnicode);
  // Paths are single-quoted for the shell, and stderr is merged into stdout so that conversion
  // errors appear with the command's output.
  const std::string command =
      "msgconvert --outfile '" + eml.string() + "' '" + msg.string() + "' 2>&1";
  ASSERT_EQ(std::system(command.c_str()), 0) << command;
  const std::string text = readFile(eml);
  // Each fragment is a plain substring search in the converted message, covering the subject, both
  // body lines, every address and the To and Cc headers.
  for (const char* expected :
       {"Subject: Quarterly report", "First line", "Second line", "ann@example.com",
        "carl@example.com", "ada@kavex.test", "To: ", "Cc: "}) {
    EXPECT_NE(text.find(expected), std::string::npos) << expected << " missing in\n" << text;
  }
}

}  // namespace
}  // namespace kavex::platform::outlook::testing
