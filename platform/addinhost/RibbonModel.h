// The add-in pack's declarative ribbon: a tab of groups holding buttons and separators.
#pragma once

#include <deque>
#include <functional>
#include <string>

#include "platform/outlook/EventList.h"

namespace kavex::platform::addinhost {

// The ribbons a tab is shown on; the stand-in host has an explorer ribbon only.
enum TadxRibbons : unsigned {
  msrOutlookExplorer = 1u << 0,
  msrOutlookExplorer2010 = 1u << 1,
  msrOutlookMailRead = 1u << 2,
  msrOutlookMailCompose = 1u << 3,
};

enum class TadxRibbonControlKind { Button, Separator };

// What a click handler is told about the control that was clicked.
struct IRibbonControl {
  std::string Id;
};

class TadxRibbonControl;
using TadxRibbonClickEvent =
    std::function<void(TadxRibbonControl& Sender, const IRibbonControl& RibbonControl)>;

// A control's shown state: a setter that changes it raises Changed, so a ribbon already on
// screen follows at once, as the add-in pack's controls do at run time.
class TadxRibbonControl {
 public:
  using TChangedEvent = outlook::EventList<const TadxRibbonControl&>;

  TadxRibbonControl(TadxRibbonControlKind kind, std::string id) : Kind(kind), Id(std::move(id)) {}
  // Whoever renders the control listens and must disconnect before the control goes.
  TadxRibbonControl(const TadxRibbonControl&) = delete;
  TadxRibbonControl& operator=(const TadxRibbonControl&) = delete;

  const std::string& Caption() const { return FCaption; }
  void SetCaption(std::string Value);
  const std::string& ScreenTip() const { return FScreenTip; }
  void SetScreenTip(std::string Value);
  // A file or Qt resource path of the button's picture; empty for none.
  const std::string& Image() const { return FImage; }
  void SetImage(std::string Value);
  bool Enabled() const { return FEnabled; }
  void SetEnabled(bool Value);
  bool Visible() const { return FVisible; }
  void SetVisible(bool Value);

  // Raised after a setter changed a value; not for a value set again.
  TChangedEvent& Changed() { return FChanged; }

  const TadxRibbonControlKind Kind;
  const std::string Id;
  TadxRibbonClickEvent OnClick;

 private:
  template <class T>
  void Change(T& field, T Value);

  std::string FCaption;
  std::string FScreenTip;
  std::string FImage;
  bool FEnabled = true;
  bool FVisible = true;
  TChangedEvent FChanged;
};

class TadxRibbonGroup {
 public:
  TadxRibbonGroup(std::string id, std::string caption)
      : Id(std::move(id)), Caption(std::move(caption)) {}

  TadxRibbonControl& AddButton(std::string id, std::string caption);
  TadxRibbonControl& AddSeparator(std::string id);
  // In the order added; references stay valid as controls are added.
  const std::deque<TadxRibbonControl>& Controls() const { return FControls; }
  std::deque<TadxRibbonControl>& Controls() { return FControls; }

  const std::string Id;
  std::string Caption;

 private:
  std::deque<TadxRibbonControl> FControls;
};

class TadxRibbonTab {
 public:
  TadxRibbonTab(std::string id, std::string caption, unsigned ribbons = msrOutlookExplorer)
      : Id(std::move(id)), Caption(std::move(caption)), Ribbons(ribbons) {}

  TadxRibbonGroup& AddGroup(std::string id, std::string caption);
  const std::deque<TadxRibbonGroup>& Groups() const { return FGroups; }
  std::deque<TadxRibbonGroup>& Groups() { return FGroups; }

  bool ShownOn(TadxRibbons ribbon) const { return (Ribbons & ribbon) != 0; }
  // The control of that id, or nullptr.
  TadxRibbonControl* FindControl(const std::string& id);
  // Raises std::invalid_argument when an id is empty or used twice in the tab: Office refuses such
  // a ribbon, and a click could not be routed.
  void Validate() const;

  const std::string Id;
  std::string Caption;
  unsigned Ribbons;

 private:
  std::deque<TadxRibbonGroup> FGroups;
};

}  // namespace kavex::platform::addinhost
