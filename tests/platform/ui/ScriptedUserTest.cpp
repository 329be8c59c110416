// The scripted user: every prompt's kind and exact text reaches it; wrong or extra prompts fail
// loudly.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/ui/PromptService.h"
#include "platform/ui/ScriptedUser.h"

namespace kavex::platform::ui {
namespace {

// A dialog without a widget toolkit that remembers what the scripted user did to it.
class RecordingDialog final : public ModalDialog {
 public:
  // The name a drive handler is registered under, and the text recorded for the dialog's prompt.
  std::string name() const override { return "TTCFeeEntry"; }
  std::string caption() const override { return "Fee Entry"; }
  // Throws so that any attempt by the scripted user to run a real modal loop fails the test.
  ModalResult exec() override { throw std::logic_error("a scripted user never runs exec"); }
  // Records that the dialog was opened before its handler ran.
  void open() override { opened = true; }
  // Records the result the scripted user closed the dialog with.
  void done(ModalResult result) override { closedWith = result; }

  bool opened = false;
  // None until done is called, so a dialog never closed stays distinguishable.
  ModalResult closedWith = ModalResult::None;
  std::string notes;
};

struct PromptCase {
  const char* name;
  PromptKind kind;
  std::string caption;  // empty: shown through MessageDlg / ShowMessage with their captions
  std::string text;
  Buttons buttons;
  ModalResult answer;
  // The caption the scripted user must record: the title MessageDlg or ShowMessage gives the kind,
  // or the given caption.
  std::string expectedCaption;
};

TEST(ScriptedUserTest, everyPromptReachesTheScriptedUserWithItsKindAndExactText) {
  const std::vector<PromptCase> cases = {
      {"information box", PromptKind::Information, "",
       "You do not have rights to perform this action.", Buttons::OK, ModalResult::OK,
       "Information"},
      {"Yes/No confirmation answered Yes", PromptKind::Confirmation, "",
       "Do you wish to test the Error Reporting?", Buttons::YesNo, ModalResult::Yes, "Confirm"},
      {"Yes/No confirmation answered No", PromptKind::Confirmation, "",
       "Do you wish to test the Error Reporting?", Buttons::YesNo, ModalResult::No, "Confirm"},
      {"error box", PromptKind::Error, "", "The hour cannot be greater than 12. Try again.",
       Buttons::OK, ModalResult::OK, "Error"},
      {"warning box with line breaks", PromptKind::Warning, "",
       "Could not communicate from Outlook to Email Manager.\r\nMake sure Email Manager is "
       "running.",
       Buttons::OK, ModalResult::OK, "Warning"},
      {"plain message box", PromptKind::Plain, "",
       "Connection Successful.\r\nServer/Database is Demo", Buttons::OK, ModalResult::OK,
       "Kavex Plenwise"},
      {"captioned error box", PromptKind::Error, "Kavex Worldox",
       "The Kavex Worldox Integration was not installed correctly. Installation file not\r\nfound "
       "or timed out.",
       Buttons::OK, ModalResult::OK, "Kavex Worldox"},
      {"OK/Cancel answered Cancel", PromptKind::Warning, "Settings", "Discard the changes?",
       Buttons::OKCancel, ModalResult::Cancel, "Settings"},
      {"Yes/No/Cancel answered Cancel", PromptKind::Confirmation, "", "Save the journal first?",
       Buttons::YesNoCancel, ModalResult::Cancel, "Confirm"},
  };
  ScriptedUser user;
  // All answers are queued before any prompt is shown, so the prompts must arrive in this same
  // order.
  for (const auto& c : cases) user.answer(c.kind, c.text, c.answer);
  ScopedPromptService scope(user);

  std::vector<ShownPrompt> expected;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ModalResult result = ModalResult::None;
    // A caption goes through ShowMessageBox; otherwise a plain prompt uses ShowMessage and the
    // others MessageDlg.
    if (!c.caption.empty()) {
      result = ShowMessageBox({c.kind, c.caption, c.text, c.buttons});
    } else if (c.kind == PromptKind::Plain) {
      ShowMessage(c.text);
      // ShowMessage returns nothing, so its OK answer is taken as the result.
      result = ModalResult::OK;
    } else {
      result = MessageDlg(c.text, c.kind, c.buttons);
    }
    EXPECT_EQ(result, c.answer);
    // Fields in order kind, caption, text, buttons, answer, as ShownPrompt compares them.
    expected.push_back({c.kind, c.expectedCaption, c.text, c.buttons, c.answer});
  }
  // The recorded prompts must match in order and in every field, caption included.
  EXPECT_EQ(user.shown(), expected);
  EXPECT_NO_THROW(user.verify());
}

TEST(ScriptedUserTest, aPromptNobodyExpectedFailsWithItsText) {
  ScriptedUser user;
  ScopedPromptService scope(user);
  try {
    MessageDlg("Invalid EntryID", PromptKind::Error, Buttons::OK);
    // Reaching this line means MessageDlg returned instead of throwing UnexpectedPrompt.
    FAIL() << "the prompt was answered";
  } catch (const UnexpectedPrompt& e) {
    // The message names the kind in words and quotes the exact text.
    EXPECT_NE(std::string(e.what()).find("error box \"Invalid EntryID\""), std::string::npos)
        << e.what();
  }
  // Still reported when the code under test swallowed the error.
  EXPECT_EQ(user.failures().size(), 1u);
  // The failure was also recorded, so verify throws even though the exception was already caught.
  EXPECT_THROW(user.verify(), UnexpectedPrompt);
}

TEST(ScriptedUserTest, aPromptOtherThanTheNextExpectedFailsNamingBoth) {
  struct Mismatch {
    const char* name;
    ExpectedPrompt expected;
  };
  // Builds an ExpectedPrompt; caption and buttons stay empty optionals unless given, and each case
  // below differs from the shown box in one field only.
  auto expecting = [](PromptKind kind, std::string text, std::optional<std::string> caption = {},
                      std::optional<Buttons> buttons = {}) {
    ExpectedPrompt e;
    e.kind = kind;
    e.text = std::move(text);
    e.caption = std::move(caption);
    e.buttons = buttons;
    return e;
  };
  const MessageBoxRequest shown{PromptKind::Error, "Error", "Invalid Time. Try again.",
                                Buttons::OK};
  const std::vector<Mismatch> mismatches = {
      {"other kind", expecting(PromptKind::Warning, "Invalid Time. Try again.")},
      {"text differing in one character", expecting(PromptKind::Error, "Invalid Time. Try again")},
      {"other caption", expecting(PromptKind::Error, "Invalid Time. Try again.", "Time")},
      {"other buttons",
       expecting(PromptKind::Error, "Invalid Time. Try again.", {}, Buttons::OKCancel)},
  };
  for (const auto& m : mismatches) {
    SCOPED_TRACE(m.name);
    // A fresh user each case, so one case's queue does not affect the next.
    ScriptedUser user;
    user.expect(m.expected);
    try {
      user.messageBox(shown);
      FAIL() << "the mismatching prompt was answered";
    } catch (const UnexpectedPrompt& e) {
      const std::string what = e.what();
      EXPECT_NE(what.find("unexpected error box \"Invalid Time. Try again.\""), std::string::npos)
          << what;
      // The message names what was shown and, after "; expected ", what was queued.
      EXPECT_NE(what.find("; expected "), std::string::npos) << what;
    }
    // A mismatch leaves the expectation queued, so it still counts as pending.
    EXPECT_EQ(user.pending(), 1u);
  }
}

TEST(ScriptedUserTest, anAnswerThatIsNoButtonOfTheBoxFails) {
  ScriptedUser user;
  // Yes is no button of an OK box, so answering with it must throw.
  user.answer(PromptKind::Information, "Settings updated!", ModalResult::Yes);
  EXPECT_THROW(
      user.messageBox({PromptKind::Information, "Information", "Settings updated!", Buttons::OK}),
      UnexpectedPrompt);
}

TEST(ScriptedUserTest, anExpectedPromptNeverShownFailsVerification) {
  ScriptedUser user;
  user.answer(PromptKind::Information, "You are logged in!", ModalResult::OK);
  try {
    // Nothing was shown, so verify must fail and name the prompt still queued.
    user.verify();
    FAIL() << "verification passed";
  } catch (const UnexpectedPrompt& e) {
    EXPECT_NE(std::string(e.what()).find("never shown: information box \"You are logged in!\""),
              std::string::npos)
        << e.what();
  }
}

TEST(ScriptedUserTest, drivesAModalDialogAndAnswersPromptsShownWhileItIsOpen) {
  RecordingDialog dialog;
  ScriptedUser user;
  // drive registers a handler for dialogs of that name and returns the user, so answer can queue
  // the error box the handler triggers.
  user.drive("TTCFeeEntry",
             [&](ModalDialog& d) {
               // The reference cast throws bad_cast if the handler gets any other dialog.
               auto& fee = dynamic_cast<RecordingDialog&>(d);
               // The scripted user opens the dialog before running its handler.
               EXPECT_TRUE(fee.opened);
               // The dialog's OK validates and complains before the user fixes the entry.
               MessageDlg("Valid Phase Task is required", PromptKind::Error, Buttons::OK);
               // A change made by the handler must still be on the dialog after ExecModal returns.
               fee.notes = "Reviewed the draft";
               return ModalResult::OK;
             })
      .answer(PromptKind::Error, "Valid Phase Task is required", ModalResult::OK);
  ScopedPromptService scope(user);

  EXPECT_EQ(ExecModal(dialog), ModalResult::OK);
  // The handler's result closes the dialog and is also what ExecModal returns.
  EXPECT_EQ(dialog.closedWith, ModalResult::OK);
  EXPECT_EQ(dialog.notes, "Reviewed the draft");
  // The dialog is recorded with its caption and its name as text and no buttons, before the error
  // box it triggered.
  const std::vector<ShownPrompt> expected = {
      {PromptKind::Dialog, "Fee Entry", "TTCFeeEntry", Buttons::None, ModalResult::OK},
      {PromptKind::Error, "Error", "Valid Phase Task is required", Buttons::OK, ModalResult::OK},
  };
  EXPECT_EQ(user.shown(), expected);
  EXPECT_NO_THROW(user.verify());
}

TEST(ScriptedUserTest, aDialogHandlerThatGivesNoResultFailsAndClosesTheDialog) {
  RecordingDialog dialog;
  ScriptedUser user;
  // None is no result for a dialog: execModal throws and still closes the dialog with Cancel.
  user.drive("TTCFeeEntry", [](ModalDialog&) { return ModalResult::None; });
  EXPECT_THROW(user.execModal(dialog), UnexpectedPrompt);
  EXPECT_EQ(dialog.closedWith, ModalResult::Cancel);
}

TEST(ScriptedUserTest, recordsNotificationsAndAnswersWhetherOneCouldBeShown) {
  ScriptedUser user;
  ScopedPromptService scope(user);
  // Notifications are unavailable by default, so show reports false, yet the notification is still
  // recorded.
  EXPECT_FALSE(ShowNotification("Kavex Plenwise", "Login Failed"));
  user.setNotificationsAvailable(true);
  EXPECT_TRUE(ShowNotification("Kavex Plenwise", "Login Failed - Exception: timed out"));
  const std::vector<ShownPrompt> expected = {
      {PromptKind::Notification, "Kavex Plenwise", "Login Failed", Buttons::None,
       ModalResult::None},
      {PromptKind::Notification, "Kavex Plenwise", "Login Failed - Exception: timed out",
       Buttons::None, ModalResult::None},
  };
  EXPECT_EQ(user.shown(), expected);
}

TEST(PromptServiceTest, theCurrentServiceIsScopedAndMissingOneIsAClearError) {
  // No service is installed at the start, so asking for one throws logic_error.
  EXPECT_THROW(CurrentPromptService(), std::logic_error);
  auto installed = std::make_shared<ScriptedUser>();
  // The installed service is shared; a scope placed over it is undone when the scope ends.
  SetCurrentPromptService(installed);
  {
    ScriptedUser inner;
    ScopedPromptService scope(inner);
    EXPECT_EQ(&CurrentPromptService(), &inner);
  }
  EXPECT_EQ(&CurrentPromptService(), installed.get());
  SetCurrentPromptService(nullptr);
  // With the service cleared, showing a prompt throws the same logic_error.
  EXPECT_THROW(ShowMessage("Settings updated!"), std::logic_error);
}

TEST(PromptServiceTest, aMessageBoxNeedsAMessageKindAndButtons) {
  // Dialog and Notification are not message kinds, and a box needs buttons; a Plain box with an
  // empty caption is valid.
  EXPECT_THROW(ValidateMessageBox({PromptKind::Dialog, "", "x", Buttons::OK}),
               std::invalid_argument);
  EXPECT_THROW(ValidateMessageBox({PromptKind::Notification, "", "x", Buttons::OK}),
               std::invalid_argument);
  EXPECT_THROW(ValidateMessageBox({PromptKind::Error, "", "x", Buttons::None}),
               std::invalid_argument);
  EXPECT_NO_THROW(ValidateMessageBox({PromptKind::Plain, "", "x", Buttons::OK}));
}

}  // namespace
}  // namespace kavex::platform::ui
