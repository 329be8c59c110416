// Outlook's numbers for item classes, default folders, body formats, recipient and property types.
#pragma once

#include <cstdint>

#include "runtime/DateTime.h"

namespace kavex::platform::outlook {

// Item.Class.
enum OlObjectClass : int { olAppointment = 26, olMail = 43, olTask = 48 };

// Application.CreateItem.
enum OlItemType : int { olMailItem = 0, olAppointmentItem = 1, olTaskItem = 3 };

// NameSpace.GetDefaultFolder.
enum OlDefaultFolders : int {
  olFolderOutbox = 4,
  olFolderSentMail = 5,
  olFolderInbox = 6,
  olFolderCalendar = 9,
  olFolderTasks = 13,
  olFolderDrafts = 16,
};

// MailItem.BodyFormat.
enum OlBodyFormat : int {
  olFormatUnspecified = 0,
  olFormatPlain = 1,
  olFormatHTML = 2,
  olFormatRichText = 3,
};

// Recipient.Type of a mail's recipient.
enum OlMailRecipientType : int { olOriginator = 0, olTo = 1, olCC = 2, olBCC = 3 };

// UserProperties.Add type; the stand-in keeps text, number, yes/no and integer properties.
enum OlUserPropertyType : int { olText = 1, olNumber = 3, olYesNo = 6, olInteger = 20 };

// MailItem.SaveAs type: olMSG writes 8-bit (Windows-1252) text, olMSGUnicode UTF-16.
enum OlSaveAsType : int { olMSG = 3, olMSGUnicode = 9 };

// Inspector.Close: olPromptForSave is Outlook's own dialog, which the host asks instead.
enum OlInspectorClose : int { olSave = 0, olDiscard = 1, olPromptForSave = 2 };

// IDispatch::Invoke flags for the late-bound calls.
inline constexpr std::uint16_t DISPATCH_METHOD_FLAG = 1;
inline constexpr std::uint16_t DISPATCH_PROPERTYGET_FLAG = 2;
inline constexpr std::uint16_t DISPATCH_PROPERTYPUT_FLAG = 4;

// Late-bound members of a UserProperty: its value, and the field-definition flag word that the
// add-in changes (bit 4 = printed and saved with the item's text).
inline constexpr std::int32_t kDispIdUserPropertyValue = 0;
inline constexpr std::int32_t kDispIdUserPropertyFlags = 107;
inline constexpr std::int32_t kUserPropertyFlagCustom = 0x1;
inline constexpr std::int32_t kUserPropertyFlagPrintSaveAs = 0x4;

// The date Outlook answers for a date that is not set: 4501-01-01.
inline constexpr TDateTime kNoDate = 949998.0;

}  // namespace kavex::platform::outlook
