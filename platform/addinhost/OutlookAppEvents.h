// The pack's Outlook application events component: ItemSend, NewInspector, InspectorActivate.
#pragma once

#include <functional>
#include <memory>
#include <optional>

#include "platform/outlook/Application.h"

namespace kavex::platform::addinhost {

class TadxCOMAddInModule;

// Placed on a module; it is connected to the host's application while the module is, and its
// handlers run through the module, so an error escaping one goes to the module's error handler.
class TadxOutlookAppEvents {
 public:
  using TItemSendEvent = std::function<void(
      TadxOutlookAppEvents& Sender, std::shared_ptr<outlook::OutlookItem> Item, bool& Cancel)>;
  using TInspectorEvent = std::function<void(TadxOutlookAppEvents& Sender,
                                             std::shared_ptr<outlook::Inspector> Inspector)>;
  using TNotifyEvent = std::function<void(TadxOutlookAppEvents& Sender)>;

  explicit TadxOutlookAppEvents(TadxCOMAddInModule& Owner);
  ~TadxOutlookAppEvents();
  TadxOutlookAppEvents(const TadxOutlookAppEvents&) = delete;
  TadxOutlookAppEvents& operator=(const TadxOutlookAppEvents&) = delete;

  // A handler that sets Cancel stops the send; one that raises leaves Cancel as it was.
  TItemSendEvent OnItemSend;
  TInspectorEvent OnNewInspector;
  TNotifyEvent OnInspectorActivate;

  bool Connected() const { return FConnections.has_value(); }

 private:
  friend class TadxCOMAddInModule;
  void ConnectTo(outlook::Application& application);
  void Disconnect() noexcept;

  struct TConnections {
    outlook::Application* Application;
    outlook::ItemSendEvent::Connection ItemSend;
    outlook::InspectorEvent::Connection NewInspector;
    outlook::InspectorEvent::Connection InspectorActivate;
  };

  TadxCOMAddInModule& FOwner;
  std::optional<TConnections> FConnections;
};

}  // namespace kavex::platform::addinhost
