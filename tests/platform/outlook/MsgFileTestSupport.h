// The fixture of the .msg file tests: a folder of the test's own and a sent mail with recipients
// and named properties of each type.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "OutlookTestSupport.h"

namespace kavex::platform::outlook::testing {

inline constexpr const char* kOtherSet = "{1A2B3C4D-0000-1111-2222-333344445555}";

class MsgFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The suite and test name keep runs of different tests apart; what an earlier run left goes.
    const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
    folder_ = std::filesystem::temp_directory_path() /
              (std::string("msg-") + test->test_suite_name() + "-" + test->name());
    std::filesystem::remove_all(folder_);
    std::filesystem::create_directories(folder_);
  }
  void TearDown() override { std::filesystem::remove_all(folder_); }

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
  std::filesystem::path folder_;
};

}  // namespace kavex::platform::outlook::testing
