// What the forms manager's registrations are made of, without the widget toolkit: the inspector
// item kinds and modes a pane is for, its layout, and where the host docks it.
#pragma once

#include <functional>

#include "platform/outlook/OutlookFwd.h"

class QWidget;

namespace kavex::platform::addinhost {

// The inspector item kinds the stand-in hosts.
enum TadxOlInspectorItemType : unsigned {
  insMail = 1u << 0,
  insAppointment = 1u << 1,
  insTask = 1u << 2,
};

// A mail that has been sent or received is read; one not yet sent is composed. Appointments and
// tasks open for editing, so compose.
enum TadxOlInspectorMode : unsigned { imCompose = 1u << 0, imRead = 1u << 1 };

enum TadxOlInspectorLayout { ilTopSubpane };

// Where the host's inspector window docks a pane: the widget whose layout the pane goes on top of,
// or nullptr when the inspector has no window here.
using TadxInspectorContainer = std::function<QWidget*(outlook::Inspector& Inspector)>;

}  // namespace kavex::platform::addinhost
