// Inspector (an item's window) and its CommandBars.
#pragma once

#include <memory>
#include <string>

#include "platform/outlook/OutlookFwd.h"

namespace kavex::platform::outlook {

// A closed inspector raises hresult::Disconnected on every member.
class Inspector {
 public:
  virtual ~Inspector() = default;
  virtual std::shared_ptr<OutlookItem> CurrentItem() = 0;
  virtual std::shared_ptr<outlook::CommandBars> CommandBars() = 0;
  // Shows the window: the first time raises the application's NewInspector, then activates it.
  virtual void Display() = 0;
  // Shows the window if needed, makes it the active inspector and raises InspectorActivate.
  virtual void Activate() = 0;
  // SaveMode is olSave (saves the item) or olDiscard (drops its unsaved changes); olPromptForSave
  // is Outlook's own prompt, which the host asks itself, and raises hresult::InvalidArg. Raises the
  // application's InspectorClose while the window is still there.
  virtual void Close(int SaveMode) = 0;
};

// Index arguments count from 1; an index outside 1..Count raises hresult::BadIndex. Every
// inspector starts with Outlook's built-in bars "Menu Bar", "Standard" and "Formatting".
class CommandBars {
 public:
  virtual ~CommandBars() = default;
  virtual int Count() = 0;
  virtual std::shared_ptr<CommandBar> Item(int Index) = 0;
  // By name (letter case ignored); raises hresult::InvalidArg when there is none.
  virtual std::shared_ptr<CommandBar> Item(const std::string& Name) = 0;
  virtual std::shared_ptr<CommandBar> Add(const std::string& Name) = 0;
};

// A deleted bar raises hresult::ObjectDeleted on every member.
class CommandBar {
 public:
  virtual ~CommandBar() = default;
  virtual std::string Name() = 0;
  virtual void Delete() = 0;
};

}  // namespace kavex::platform::outlook
