// The sent-email queue and the hook on a folder's item-add event.
#include <gtest/gtest.h>

#include <memory>

#include "platform/outlook/MemoryApplication.h"
#include "platform/outlook/Outlook.h"
#include "src/addin/untEmailJournalQue.h"

namespace kavex::test {
namespace {

namespace outlook = platform::outlook;

// GetUnHandledItemByEmailGuid returns the unhandled item added last for the GUID. With 1 and 3 on
// "{A}" and 3 handled, 1 is found. Once 4 is added, 4 wins over 1.
TEST(EmailJournalQue, TheLastUnhandledItemOfAGuidIsFound) {
  TQueEmailItemList queue;
  queue.Add("{A}", 1);
  queue.Add("{B}", 2);
  queue.Add("{A}", 3).SetHandled(true);
  ASSERT_NE(queue.GetUnHandledItemByEmailGuid("{A}"), nullptr);
  EXPECT_EQ(queue.GetUnHandledItemByEmailGuid("{A}")->JournalOID(), 1);
  queue.Add("{A}", 4);
  EXPECT_EQ(queue.GetUnHandledItemByEmailGuid("{A}")->JournalOID(), 4);
  EXPECT_EQ(queue.GetUnHandledItemByEmailGuid("{a}"), nullptr) << "GUIDs compare exactly";
  EXPECT_EQ(queue.GetUnHandledItemByEmailGuid("{C}"), nullptr);
}

// A hook calls its handler for each item added to its folder while the hook exists.
TEST(FolderHook, ListensToItsFolderUntilItGoes) {
  auto app = outlook::MemoryApplication::Create();
  const auto sent = app->GetNamespace("MAPI")->GetDefaultFolder(outlook::olFolderSentMail);
  int added = 0;
  {
    TFolderHook hook(sent);
    hook.SetOnSentItemsAddEvent([&added](const auto&) { ++added; });
    auto mail = std::dynamic_pointer_cast<outlook::MailItem>(app->CreateItem(outlook::olMailItem));
    mail->Recipients()->Add("ann@acme.example");
    mail->Send();
    EXPECT_EQ(added, 1);
    // A hook made on no folder reports that it is not listening.
    EXPECT_FALSE(TFolderHook(nullptr).Listening());
  }
  // The hook is destroyed by now, so this send leaves the count at 1. Destroying the hook
  // disconnects it from the folder's event.
  auto later = std::dynamic_pointer_cast<outlook::MailItem>(app->CreateItem(outlook::olMailItem));
  later->Recipients()->Add("ann@acme.example");
  later->Send();
  EXPECT_EQ(added, 1);
}

}  // namespace
}  // namespace kavex::test
