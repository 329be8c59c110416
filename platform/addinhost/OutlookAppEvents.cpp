// The Outlook application events component: connects its handlers to the host's application.
#include "platform/addinhost/OutlookAppEvents.h"

#include "platform/addinhost/AddinModule.h"

namespace kavex::platform::addinhost {

// The component joins the module's list on construction and leaves it in the destructor.
TadxOutlookAppEvents::TadxOutlookAppEvents(TadxCOMAddInModule& Owner) : FOwner(Owner) {
  FOwner.Attach(this);
}

TadxOutlookAppEvents::~TadxOutlookAppEvents() { FOwner.Detach(this); }

void TadxOutlookAppEvents::ConnectTo(outlook::Application& application) {
  // Dropping any earlier connection first means a second ConnectTo does not leave handlers on the
  // previous application.
  Disconnect();
  TConnections connections{&application, 0, 0, 0};
  connections.ItemSend = application.ItemSend().Connect(
      [this](std::shared_ptr<outlook::OutlookItem> item, bool& cancel) {
        // The handler is looked up at event time, so one assigned after ConnectTo still runs.
        if (!OnItemSend) return;
        // A handler that fails half-way does not decide about the send.
        bool wanted = cancel;
        FOwner.Dispatch([&] {
          OnItemSend(*this, item, wanted);
          cancel = wanted;
        });
      });
  connections.NewInspector =
      application.NewInspector().Connect([this](std::shared_ptr<outlook::Inspector> inspector) {
        if (OnNewInspector) FOwner.Dispatch([&] { OnNewInspector(*this, inspector); });
      });
  connections.InspectorActivate =
      application.InspectorActivate().Connect([this](std::shared_ptr<outlook::Inspector>) {
        if (OnInspectorActivate) FOwner.Dispatch([&] { OnInspectorActivate(*this); });
      });
  // Stored only after all three connections exist. Disconnect uses this application pointer, so
  // the application must outlive the connection unless Disconnect runs first.
  FConnections = connections;
}

void TadxOutlookAppEvents::Disconnect() noexcept {
  // Does nothing when not connected, so the destructor can call it after an explicit Disconnect.
  if (!FConnections) return;
  outlook::Application& application = *FConnections->Application;
  application.ItemSend().Disconnect(FConnections->ItemSend);
  application.NewInspector().Disconnect(FConnections->NewInspector);
  application.InspectorActivate().Disconnect(FConnections->InspectorActivate);
  FConnections.reset();
}

}  // namespace kavex::platform::addinhost
