// The declarative ribbon's building and checking.
#include "platform/addinhost/RibbonModel.h"

#include <set>
#include <stdexcept>
#include <utility>

namespace kavex::platform::addinhost {

template <class T>
void TadxRibbonControl::Change(T& field, T Value) {
  // Changed is raised only for a real change: setting the caption "A" twice raises it once. The
  // value is moved only after the comparison.
  if (field == Value) return;
  field = std::move(Value);
  FChanged.Raise(*this);
}

void TadxRibbonControl::SetCaption(std::string Value) { Change(FCaption, std::move(Value)); }
void TadxRibbonControl::SetScreenTip(std::string Value) { Change(FScreenTip, std::move(Value)); }
void TadxRibbonControl::SetImage(std::string Value) { Change(FImage, std::move(Value)); }
void TadxRibbonControl::SetEnabled(bool Value) { Change(FEnabled, Value); }
void TadxRibbonControl::SetVisible(bool Value) { Change(FVisible, Value); }

TadxRibbonControl& TadxRibbonGroup::AddButton(std::string id, std::string caption) {
  // emplace_back on a deque keeps references to earlier controls valid, which AddButton's return
  // value and FindControl rely on. The new control has no listeners yet when its caption is set.
  TadxRibbonControl& control = FControls.emplace_back(TadxRibbonControlKind::Button, std::move(id));
  control.SetCaption(std::move(caption));
  return control;
}

TadxRibbonControl& TadxRibbonGroup::AddSeparator(std::string id) {
  return FControls.emplace_back(TadxRibbonControlKind::Separator, std::move(id));
}

TadxRibbonGroup& TadxRibbonTab::AddGroup(std::string id, std::string caption) {
  return FGroups.emplace_back(std::move(id), std::move(caption));
}

// Groups and controls are searched in the order they were added, and the first match is returned.
TadxRibbonControl* TadxRibbonTab::FindControl(const std::string& id) {
  for (TadxRibbonGroup& group : FGroups) {
    for (TadxRibbonControl& control : group.Controls()) {
      if (control.Id == id) return &control;
    }
  }
  return nullptr;
}

void TadxRibbonTab::Validate() const {
  // One set covers the tab, group and control ids together, so uniqueness holds across levels: a
  // group and a control both named "send" fail. An empty id fails before the duplicate test runs.
  std::set<std::string> seen;
  const auto check = [&](const std::string& id, const char* what) {
    if (id.empty()) {
      throw std::invalid_argument(std::string("ribbon tab \"") + Caption + "\": a " + what +
                                  " has no id");
    }
    if (!seen.insert(id).second) {
      throw std::invalid_argument("ribbon tab \"" + Caption + "\": the id \"" + id +
                                  "\" is used twice");
    }
  };
  // The tab's own id is checked first, so a group or control reusing it is the one reported.
  check(Id, "tab");
  for (const TadxRibbonGroup& group : FGroups) {
    check(group.Id, "group");
    for (const TadxRibbonControl& control : group.Controls()) check(control.Id, "control");
  }
}

}  // namespace kavex::platform::addinhost
