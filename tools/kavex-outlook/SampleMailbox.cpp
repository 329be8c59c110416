// Seeds a new in-memory mailbox with plausible received mails, two drafts of the Kavex desktop, an
// appointment and a task.
#include "tools/kavex-outlook/SampleMailbox.h"

#include <cmath>
#include <memory>
#include <stdexcept>
#include <string>

#include "platform/outlook/MemoryApplication.h"
#include "platform/outlook/OutlookItem.h"
#include "platform/outlook/Recipients.h"
#include "platform/windows/system/UserNames.h"
#include "src/itemdata/untSYSIMailItemWrapper.h"
#include "src/itemdata/untSYSJournalInfo.h"

namespace kavex::outlookhost {

namespace outlook = platform::outlook;

namespace {

// One hour as a fraction of a day, the unit these TDateTime values count in; 11.5 * kHour is 11:30
// past midnight.
constexpr double kHour = 1.0 / 24.0;

// One received mail of the seed. HoursAgo places its receipt that many hours before the mailbox's
// clock, and UnRead is copied onto the delivered mail.
struct SampleMail {
  const char* SenderName;
  const char* SenderAddress;
  const char* Subject;
  const char* Body;
  double HoursAgo;
  bool UnRead;
};

// Delivered in this order by SeedSampleMailbox, each addressed To the mailbox owner from the
// options.
constexpr SampleMail kMails[] = {
    {"Margaret Chen", "mchen@chenbuilders.example", "Re: Lease dispute - draft settlement terms",
     "Thank you for the draft. Our board agrees with the payment schedule but would like the "
     "release to cover the parking structure as well.\n\nCould we discuss this on Thursday?\n\n"
     "Margaret",
     0.5, true},
    {"Clerk of the Circuit Court", "civilclerk@circuitcourt.example",
     "Notice of hearing: Alvarez v. Northgate Properties",
     "Please take notice that the motion to compel in the above matter is set for hearing on the "
     "court's civil calendar. Counsel are to confirm attendance with the clerk's office.",
     3.0, true},
    {"David Okafor", "david.okafor@okafor-family.example",
     "Documents for the estate planning meeting",
     "Hello,\n\nAttached are the property deeds and the list of beneficiaries you asked for. "
     "Please let me know if anything else is needed before our meeting.\n\nBest regards,\nDavid",
     26.0, false},
    {"Accounts Department", "accounts@harperlowe.example", "Time entries due Friday",
     "A reminder that all time entries for this month must be recorded by Friday at noon so that "
     "the invoices can go out on schedule.",
     50.0, false},
};

// A draft the Kavex desktop makes: addressed, written, and carrying the journal parents it was made
// for, which the compose pane classifies the mail with when it is opened.
void AddDesktopDraft(outlook::MemoryApplication& application, const std::string& recipient,
                     const std::string& subject, const std::string& body,
                     const TSYSJournalInfoList& parents) {
  // CreateItem returns the base item type. The cast yields null if the mailbox made another kind,
  // and that is thrown as a logic error rather than dereferenced; the appointment and task below
  // are checked the same way.
  auto mail =
      std::dynamic_pointer_cast<outlook::MailItem>(application.CreateItem(outlook::olMailItem));
  if (!mail) throw std::logic_error("the mailbox made no mail item");
  mail->Recipients()->Add(recipient);
  mail->SetSubject(subject);
  mail->SetBody(body);
  // The wrapper writes the parents list's State() onto the mail before Save, so the draft is
  // stored already holding it.
  TSYSIMailItemWrapper::CreateFrom_MailItem(mail)->SetJournalInfoState(parents.State());
  mail->Save();
}

// Whole minutes, so the dates read well in the item list.
double RoundToMinute(double when) { return std::round(when * 24.0 * 60.0) / (24.0 * 60.0); }

}  // namespace

// Every date is taken from options.Now when the options supply one, otherwise from the real clock,
// so a fixed test clock gives fixed dates.
void SeedSampleMailbox(outlook::MemoryApplication& application) {
  const auto& options = application.Options();
  const double now = options.Now ? options.Now() : kavex::Now();
  for (const SampleMail& sample : kMails) {
    outlook::IncomingMail mail;
    mail.SenderName = sample.SenderName;
    mail.SenderEmailAddress = sample.SenderAddress;
    mail.Recipients.push_back({options.OwnerName, options.OwnerAddress, outlook::olTo});
    mail.Subject = sample.Subject;
    mail.Body = sample.Body;
    // Sent two minutes before receipt, since 2/(24*60) of a day is two minutes. With now = 100.5
    // and HoursAgo 3.0, ReceivedTime is 100.375 and SentOn is about 100.3736, each rounded to a
    // whole minute.
    mail.SentOn = RoundToMinute(now - sample.HoursAgo * kHour - 2.0 / (24.0 * 60.0));
    mail.ReceivedTime = RoundToMinute(now - sample.HoursAgo * kHour);
    mail.UnRead = sample.UnRead;
    application.DeliverMail(mail);
  }

  // A letter to a contact who is no client, and a reminder on Acme v. Widget Co. that also belongs
  // to the matter's collection (left for the Email Manager, not filed here).
  TSYSJournalInfoList contact;
  contact.Add(104, blContacts, "Contact: John Smith", true);
  AddDesktopDraft(application, "John Smith <john.smith@example.com>", "Letter to John Smith",
                  "Dear Mr. Smith,\n\nplease find our letter of engagement below.", contact);
  // One draft with two parents of different kinds (blCase, blCollCase); the last argument is true
  // for the first entry only.
  TSYSJournalInfoList collection;
  collection.Add(1001, blCase, "Matter: ACME-0001 Acme v. Widget Co.", true);
  collection.Add(7001, blCollCase, "Collection: Acme past-due invoices", false);
  AddDesktopDraft(application, "Acme Corporation <legal@acme.example>", "Past-due notice",
                  "Dear Counsel,\n\nour invoice of last month is past due.", collection);

  // floor(now) is today's midnight in day units. The appointment therefore runs from 10:00 to
  // 11:30 tomorrow, ninety minutes, whatever time of day the mailbox was seeded.
  const double tomorrow = std::floor(now) + 1.0;
  auto appointment = std::dynamic_pointer_cast<outlook::AppointmentItem>(
      application.CreateItem(outlook::olAppointmentItem));
  if (!appointment) throw std::logic_error("the mailbox made no appointment item");
  appointment->SetSubject("Deposition preparation - Alvarez v. Northgate Properties");
  appointment->SetLocation("Conference Room B");
  appointment->SetStart(tomorrow + 10.0 * kHour);
  appointment->SetEnd(tomorrow + 11.5 * kHour);
  appointment->SetBody("Review the exhibit list and the witness outline with the client.");
  appointment->Save();

  auto task =
      std::dynamic_pointer_cast<outlook::TaskItem>(application.CreateItem(outlook::olTaskItem));
  if (!task) throw std::logic_error("the mailbox made no task item");
  task->SetSubject("Draft response to the motion to compel");
  // The task starts today at midnight and is due three whole days later.
  task->SetStartDate(std::floor(now));
  task->SetDueDate(std::floor(now) + 3.0);
  task->SetBody("Opposing counsel's motion was served on Monday; the response is due in 14 days.");
  task->Save();
}

platform::outlook::MailboxOptions OwnerMailboxOptions() {
  platform::outlook::MailboxOptions options;
  // An empty login leaves MailboxOptions' defaults for both name and address. Otherwise the login
  // becomes the owner name and, followed by a fixed domain, the address.
  const std::string login = platform::windows::SystemUserNames().UserName();
  if (!login.empty()) {
    options.OwnerName = login;
    options.OwnerAddress = login + "@harperlowe.example";
  }
  return options;
}

}  // namespace kavex::outlookhost
