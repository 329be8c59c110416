// The declarative ribbon's building and checking.
#include "platform/addinhost/qt/RibbonModel.h"

#include <set>
#include <stdexcept>

namespace kavex::platform::addinhost {

TadxRibbonControl& TadxRibbonGroup::AddButton(std::string id, std::string caption) {
  TadxRibbonControl& control = FControls.emplace_back(TadxRibbonControlKind::Button, std::move(id));
  control.Caption = std::move(caption);
  return control;
}

TadxRibbonControl& TadxRibbonGroup::AddSeparator(std::string id) {
  return FControls.emplace_back(TadxRibbonControlKind::Separator, std::move(id));
}

TadxRibbonGroup& TadxRibbonTab::AddGroup(std::string id, std::string caption) {
  return FGroups.emplace_back(std::move(id), std::move(caption));
}

// Groups and their controls are searched in order and the first control with the id is returned;
// nullptr means none has it.
TadxRibbonControl* TadxRibbonTab::FindControl(const std::string& id) {
  for (TadxRibbonGroup& group : FGroups) {
    for (TadxRibbonControl& control : group.Controls()) {
      if (control.Id == id) return &control;
    }
  }
  return nullptr;
}

void TadxRibbonTab::Validate() const {
  // One set covers the tab, its groups and all controls, so ids must be unique across the whole
  // tab. For example, a group "g" and a control "g" are rejected.
  std::set<std::string> seen;
  const auto check = [&](const std::string& id, const char* what) {
    // An empty id is reported before the duplicate check, so two empty ids give the "has no id"
    // error.
    if (id.empty()) {
      throw std::invalid_argument(std::string("ribbon tab \"") + Caption + "\": a " + what +
                                  " has no id");
    }
    if (!seen.insert(id).second) {
      throw std::invalid_argument("ribbon tab \"" + Caption + "\": the id \"" + id +
                                  "\" is used twice");
    }
  };
  check(Id, "tab");
  for (const TadxRibbonGroup& group : FGroups) {
    check(group.Id, "group");
    for (const TadxRibbonControl& control : group.Controls()) check(control.Id, "control");
  }
}

}  // namespace kavex::platform::addinhost
