// The Outlook application, its MAPI namespace and folders, and the list of COM add-ins.
#pragma once

#include <memory>
#include <string>

#include "platform/outlook/EventList.h"
#include "platform/outlook/OutlookFwd.h"

namespace kavex::platform::outlook {

// ItemSend(Item, Cancel): a handler that sets Cancel stops the send.
using ItemSendEvent = EventList<std::shared_ptr<OutlookItem>, bool&>;
using InspectorEvent = EventList<std::shared_ptr<Inspector>>;
using ItemAddEvent = EventList<std::shared_ptr<OutlookItem>>;  // ItemAdd and ItemChange

class Application {
 public:
  virtual ~Application() = default;
  // Only "MAPI" exists; another type raises hresult::InvalidArg.
  virtual std::shared_ptr<outlook::NameSpace> GetNamespace(const std::string& Type) = 0;
  // The inspector activated last among those shown, or nullptr.
  virtual std::shared_ptr<Inspector> ActiveInspector() = 0;
  virtual std::shared_ptr<outlook::COMAddIns> COMAddIns() = 0;
  // A new, unsaved item of an OlItemType.
  virtual std::shared_ptr<OutlookItem> CreateItem(int ItemType) = 0;
  // Outlook's version text, such as "16.0.0.17928".
  virtual std::string Version() = 0;

  virtual ItemSendEvent& ItemSend() = 0;
  virtual InspectorEvent& NewInspector() = 0;
  virtual InspectorEvent& InspectorActivate() = 0;
  virtual InspectorEvent& InspectorClose() = 0;
};

class NameSpace {
 public:
  virtual ~NameSpace() = default;
  // An OlDefaultFolders number; another number raises hresult::InvalidArg.
  virtual std::shared_ptr<MAPIFolder> GetDefaultFolder(int FolderType) = 0;
};

class MAPIFolder {
 public:
  virtual ~MAPIFolder() = default;
  virtual std::string Name() = 0;
  // The folder's one Items collection (the same object every time, so its event stays connected).
  virtual std::shared_ptr<outlook::Items> Items() = 0;
};

// Index arguments count from 1; an index outside 1..Count raises hresult::BadIndex.
class Items {
 public:
  virtual ~Items() = default;
  virtual int Count() = 0;
  virtual std::shared_ptr<OutlookItem> Item(int Index) = 0;
  // A new item of the folder's kind, stored in this folder by its first Save.
  virtual std::shared_ptr<OutlookItem> Add() = 0;
  // Raised once per item stored in the folder, with the item, after the storing is done.
  virtual ItemAddEvent& ItemAdd() = 0;
  // Raised after each later Save of an item stored in the folder, with the item.
  virtual ItemAddEvent& ItemChange() = 0;
};

class COMAddIns {
 public:
  virtual ~COMAddIns() = default;
  virtual int Count() = 0;
  virtual std::shared_ptr<COMAddIn> Item(int Index) = 0;
  // By programmatic id (letter case ignored); raises hresult::BadIndex when there is none.
  virtual std::shared_ptr<COMAddIn> Item(const std::string& ProgID) = 0;
};

class COMAddIn {
 public:
  virtual ~COMAddIn() = default;
  virtual std::string Description() = 0;
  virtual bool Connect() = 0;
  virtual void SetConnect(bool Connect) = 0;
  virtual std::string ProgID() = 0;
};

}  // namespace kavex::platform::outlook
