// Forward declarations of the Outlook object model's interfaces.
#pragma once

namespace kavex::platform::outlook {

class Application;
class NameSpace;
class MAPIFolder;
class Items;
class COMAddIns;
class COMAddIn;
class Inspector;
class CommandBars;
class CommandBar;
class OutlookItem;
class MailItem;
class AppointmentItem;
class TaskItem;
class UserProperties;
class UserProperty;
class PropertyAccessor;
class Recipients;
class Recipient;

}  // namespace kavex::platform::outlook
