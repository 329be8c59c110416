// The Outlook items the add-in works on: mail, appointment and task, with the members they share.
#pragma once

#include <memory>
#include <string>

#include "platform/outlook/OutlookEnums.h"
#include "platform/outlook/OutlookFwd.h"

namespace kavex::platform::outlook {

// What every item answers. Changes live in the item until Save stores them; an item is stored
// (and gets its EntryID) by its first Save, by delivery, or as the sent copy of a mail. A
// COM-style query for the item's kind is std::dynamic_pointer_cast<MailItem> (and so on).
// Dates are local TDateTime values; kNoDate when not set.
class OutlookItem {
 public:
  virtual ~OutlookItem() = default;
  // An OlObjectClass: olMail, olAppointment or olTask.
  virtual int Class() = 0;
  virtual std::string MessageClass() = 0;
  virtual void SetMessageClass(const std::string& MessageClass) = 0;
  // Empty until the item is stored; then a long upper-case hexadecimal text, unique in the mailbox.
  virtual std::string EntryID() = 0;
  virtual std::string Subject() = 0;
  virtual void SetSubject(const std::string& Subject) = 0;
  virtual std::string Body() = 0;
  virtual void SetBody(const std::string& Body) = 0;
  virtual std::shared_ptr<outlook::UserProperties> UserProperties() = 0;
  virtual std::shared_ptr<outlook::PropertyAccessor> PropertyAccessor() = 0;
  // Stores the item: a new one in the folder it was created for (Drafts, Calendar or Tasks when
  // made by Application.CreateItem), raising that folder's ItemAdd. A mail that was sent and left
  // its folder raises hresult::ObjectDeleted.
  virtual void Save() = 0;
  // True when nothing changed since the last Save.
  virtual bool Saved() = 0;
  // The item's one inspector, made (not shown) on first use and kept until it closes.
  virtual std::shared_ptr<outlook::Inspector> GetInspector() = 0;
};

class MailItem : public OutlookItem {
 public:
  // Setting HTMLBody makes the format HTML and Body its text.
  virtual std::string HTMLBody() = 0;
  virtual void SetHTMLBody(const std::string& HTMLBody) = 0;
  // An OlBodyFormat. Switching HTML to plain text keeps the text of the HTML body as Body.
  virtual int BodyFormat() = 0;
  virtual void SetBodyFormat(int BodyFormat) = 0;
  virtual TDateTime SentOn() = 0;
  virtual TDateTime ReceivedTime() = 0;
  virtual std::string SenderName() = 0;
  virtual std::string SenderEmailAddress() = 0;
  virtual std::string ReceivedByName() = 0;
  virtual bool Sent() = 0;
  virtual bool Submitted() = 0;
  virtual bool UnRead() = 0;
  virtual void SetUnRead(bool UnRead) = 0;
  virtual std::shared_ptr<outlook::Recipients> Recipients() = 0;
  // The display names of the To, Cc and Bcc recipients joined by "; ". Setting one replaces the
  // recipients of that type by the entries of the text, separated by ";" or ",".
  virtual std::string To() = 0;
  virtual void SetTo(const std::string& To) = 0;
  virtual std::string CC() = 0;
  virtual void SetCC(const std::string& CC) = 0;
  virtual std::string BCC() = 0;
  virtual void SetBCC(const std::string& BCC) = 0;
  // Raises the application's ItemSend; unless a handler cancels, marks the mail sent and
  // submitted, closes its inspector, takes it out of its folder and files a copy (same
  // properties, a new EntryID) in Sent Items, raising that folder's ItemAdd after ItemSend has
  // returned. A mail without recipients, or one already sent, raises hresult::Fail; an error
  // escaping an ItemSend handler reaches the caller and the mail stays unsent.
  virtual void Send() = 0;
  // Type olMSG or olMSGUnicode: writes an Outlook message file. Other types raise
  // hresult::InvalidArg; a file that cannot be written raises hresult::CannotSave.
  virtual void SaveAs(const std::string& Path, int Type) = 0;
};

class AppointmentItem : public OutlookItem {
 public:
  virtual TDateTime Start() = 0;
  virtual void SetStart(TDateTime Start) = 0;
  virtual TDateTime End() = 0;
  virtual void SetEnd(TDateTime End) = 0;
  virtual std::string Location() = 0;
  virtual void SetLocation(const std::string& Location) = 0;
};

class TaskItem : public OutlookItem {
 public:
  virtual TDateTime StartDate() = 0;
  virtual void SetStartDate(TDateTime StartDate) = 0;
  virtual TDateTime DueDate() = 0;
  virtual void SetDueDate(TDateTime DueDate) = 0;
  virtual bool Complete() = 0;
  virtual void SetComplete(bool Complete) = 0;
};

}  // namespace kavex::platform::outlook
