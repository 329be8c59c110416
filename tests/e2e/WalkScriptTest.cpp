// The walk-through script reader: every step's form, and each error with its line.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tools/kavex-outlook/WalkScript.h"

namespace kavex::outlookhost {
namespace {

using K = TWalkStepKind;

// Only kind, line, control and text are set here; every other field keeps TWalkStep's default, so
// the open, key, answer, wait and offline expectations below set their extra field after the call.
TWalkStep Step(K kind, int line, std::string control = {}, std::string text = {}) {
  TWalkStep step;
  step.Kind = kind;
  step.Line = line;
  step.Control = std::move(control);
  step.Text = std::move(text);
  return step;
}

TEST(WalkScriptTest, ReadsEveryStepAndSkipsCommentsAndBlankLines) {
  const std::string script =
      "\xEF\xBB\xBF# the demo\r\n"
      "compose\r\n"
      "\n"
      "  open \"Sent Items\" \"Re: \\\"Acme\\\" \\\\ costs\"   # the sent copy\n"
      "type edtTo \"legal@acme.example\"\n"
      "type\tmemBody\t\"\"\n"
      "press btnSend\n"
      "ctrl-click lblClientCase\n"
      "choose DBCtrlGrid \"ACME-0001 Acme Corporation\"\n"
      "key SearchBox Enter\n"
      "menu \"Send this email\"\n"
      "answer \"Do you want to save changes?\" No\n"
      "expect edtSubject \"Über — 5 €\"\n"
      "expect-dialog TTCJournalEntry\n"
      "wait 2.5\n"
      "close\n"
      "say \"#1 is no comment\"\n"
      "offline on\n"
      "offline off";

  TWalkStep open = Step(K::Open, 4, {}, "Re: \"Acme\" \\ costs");
  open.Folder = "Sent Items";
  // A key step keeps the control in Control and the key as a TWalkKey value, not as text.
  TWalkStep key = Step(K::Key, 10, "SearchBox");
  key.Key = TWalkKey::Enter;
  TWalkStep answer = Step(K::Answer, 12, {}, "Do you want to save changes?");
  answer.Button = TWalkButton::No;
  // wait keeps a fractional number of seconds as a double.
  TWalkStep wait = Step(K::Wait, 15);
  wait.Seconds = 2.5;
  TWalkStep offline = Step(K::Offline, 18);
  offline.On = true;
  // Script order, with comment and blank lines absent; the say step keeps its "#" because a #
  // inside quotes starts no comment.
  const std::vector<TWalkStep> expected{
      Step(K::Compose, 2),
      open,
      Step(K::Type, 5, "edtTo", "legal@acme.example"),
      Step(K::Type, 6, "memBody", ""),
      Step(K::Press, 7, "btnSend"),
      Step(K::CtrlClick, 8, "lblClientCase"),
      Step(K::Choose, 9, "DBCtrlGrid", "ACME-0001 Acme Corporation"),
      key,
      Step(K::Menu, 11, {}, "Send this email"),
      answer,
      Step(K::Expect, 13, "edtSubject", "Über — 5 €"),
      Step(K::ExpectDialog, 14, "TTCJournalEntry"),
      wait,
      Step(K::Close, 16),
      Step(K::Say, 17, {}, "#1 is no comment"),
      offline,
      Step(K::Offline, 19)};
  // ParseWalkScript either returns every step or throws EWalkScriptError for the first bad line,
  // as the error cases below show.
  const std::vector<TWalkStep> steps = ParseWalkScript(script);
  // ASSERT rather than EXPECT, so the loop never indexes past the shorter vector.
  ASSERT_EQ(steps.size(), expected.size());
  for (std::size_t i = 0; i < steps.size(); ++i) {
    // The failure message shows the parsed step written back, which makes a wrong field easy to
    // spot.
    EXPECT_EQ(steps[i], expected[i]) << "step " << i + 1 << ": " << DescribeStep(steps[i]);
  }

  // Each step written back as a line reads as the same step.
  EXPECT_EQ(DescribeStep(steps[1]), R"(open "Sent Items" "Re: \"Acme\" \\ costs")");
  // 2.5 is written back without trailing zeros.
  EXPECT_EQ(DescribeStep(steps[12]), "wait 2.5");
  EXPECT_EQ(DescribeStep(steps[15]), "offline on");
  for (const TWalkStep& step : steps) {
    const std::vector<TWalkStep> again = ParseWalkScript(DescribeStep(step));
    ASSERT_EQ(again.size(), 1u) << DescribeStep(step);
    TWalkStep same = step;
    same.Line = 1;
    EXPECT_EQ(again.front(), same) << DescribeStep(step);
  }
  // Empty input, and input with only a comment, an empty line and a line of blanks, give no steps
  // and no error.
  EXPECT_TRUE(ParseWalkScript("").empty());
  EXPECT_TRUE(ParseWalkScript("# nothing\n\n   \n").empty());
}

// Message is the full what() text, which always starts with "line N: ".
struct ErrorCase {
  const char* Script;
  const char* Message;
};

// Each row below parses its script and expects this exact error text.
class WalkScriptErrorTest : public ::testing::TestWithParam<ErrorCase> {};

// FAIL runs only if parsing returns normally; an exception of any other type escapes the catch and
// fails the test too.
TEST_P(WalkScriptErrorTest, NamesTheLineAndWhatIsWrong) {
  try {
    ParseWalkScript(GetParam().Script);
    FAIL() << "no error for: " << GetParam().Script;
  } catch (const EWalkScriptError& error) {
    EXPECT_EQ(std::string(error.what()), GetParam().Message);
  }
}

// The rows cover line counting past comment and blank lines, case-sensitive step, button, key and
// offline words, quoted text versus bare word, a hyphen refused in a control name, extra words,
// escapes limited to \" and \\, a blank required after a closing quote, wait refusing a sign,
// exponent, leading dot, 3601 and inf, and the UTF-8 and control-character checks.
INSTANTIATE_TEST_SUITE_P(
    Errors, WalkScriptErrorTest,
    ::testing::Values(
        ErrorCase{"compose\n# two\n\npresss btnSend\n", R"(line 4: unknown step "presss")"},
        ErrorCase{"Compose", R"(line 1: unknown step "Compose")"},
        ErrorCase{"\"compose\"", "line 1: a step begins with its name, not with a text"},
        ErrorCase{"press", "line 1: press needs a control name"},
        ErrorCase{"press \"btnSend\"",
                  R"(line 1: press needs a control name, not the text "btnSend")"},
        ErrorCase{"press btn-Send", R"(line 1: press needs a control name, not "btn-Send")"},
        ErrorCase{"press btnSend btnOK", R"(line 1: too much after press: "btnOK")"},
        ErrorCase{"compose now", R"(line 1: too much after compose: "now")"},
        ErrorCase{"type edtTo", "line 1: type needs a text in double quotes"},
        ErrorCase{"type edtTo legal", R"(line 1: type needs a text in double quotes, not "legal")"},
        ErrorCase{"open \"Inbox\"", "line 1: open needs a text in double quotes"},
        ErrorCase{"say \"open", "line 1: a text has no closing quote"},
        ErrorCase{"say \"ends in \\\"", "line 1: a text has no closing quote"},
        ErrorCase{"say \"a\\nb\"", R"(line 1: unknown escape \n in a text (only \" and \\))"},
        ErrorCase{"say \"a\"b", "line 1: a blank must follow the closing quote of a text"},
        ErrorCase{"press btn\"Send\"", R"(line 1: a quote inside the word "btn")"},
        ErrorCase{"answer \"Sure?\" Maybe",
                  R"(line 1: answer needs a button (OK, Cancel, Yes or No), not "Maybe")"},
        ErrorCase{"answer \"Sure?\" yes",
                  R"(line 1: answer needs a button (OK, Cancel, Yes or No), not "yes")"},
        ErrorCase{"answer \"Sure?\"", "line 1: answer needs a button (OK, Cancel, Yes or No)"},
        ErrorCase{"key SearchBox F5",
                  R"(line 1: key needs a key (Enter, Escape, Tab, Up, Down or Space), not "F5")"},
        ErrorCase{"wait -1", R"(line 1: wait needs a number of seconds (0 to 3600), not "-1")"},
        ErrorCase{"wait 1e3", R"(line 1: wait needs a number of seconds (0 to 3600), not "1e3")"},
        ErrorCase{"wait .5", R"(line 1: wait needs a number of seconds (0 to 3600), not ".5")"},
        ErrorCase{"wait 3601", R"(line 1: wait needs a number of seconds (0 to 3600), not "3601")"},
        ErrorCase{"wait inf", R"(line 1: wait needs a number of seconds (0 to 3600), not "inf")"},
        ErrorCase{"offline", "line 1: offline needs on or off"},
        ErrorCase{"offline On", R"(line 1: offline needs on or off, not "On")"},
        ErrorCase{"offline \"on\"", R"(line 1: offline needs on or off, not the text "on")"},
        ErrorCase{"offline on now", R"(line 1: too much after offline: "now")"},
        ErrorCase{"compose\nsay \"\xC3\x28\"", "line 2: the line is not UTF-8 text"},
        ErrorCase{"compose\nsay \"a\x01\"", "line 2: the line holds a control character"}),
    [](const ::testing::TestParamInfo<ErrorCase>& row) {
      // Rows are named by index because the scripts hold quotes, blanks and other characters a
      // test name may not contain.
      return "case" + std::to_string(row.index);
    });

// The explicit length of 18 keeps the embedded NUL: built from a plain C string, the script would
// end at the NUL, in the middle of the text.
TEST(WalkScriptTest, ANulInTheTextIsAnError) {
  const std::string script("compose\nsay \"a\0b\"\n", 18);
  // The inner catch checks the message and Line() and then rethrows, so EXPECT_THROW still
  // confirms the exception type.
  EXPECT_THROW(
      {
        try {
          ParseWalkScript(script);
        } catch (const EWalkScriptError& error) {
          EXPECT_EQ(std::string(error.what()), "line 2: the line holds a control character");
          EXPECT_EQ(error.Line(), 2);
          throw;
        }
      },
      EWalkScriptError);
}

}  // namespace
}  // namespace kavex::outlookhost
