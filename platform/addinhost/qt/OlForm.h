// The add-in pack's Outlook form: the base of every inspector task pane.
#pragma once

#include <QWidget>
#include <functional>
#include <memory>
#include <string>

#include "platform/outlook/OutlookFwd.h"

namespace kavex::platform::addinhost {

class TadxOlFormsManager;

// The forms manager creates one per inspector and raises its events in the order create,
// before-show, after-show, hide (when the inspector closes) and destroy. A pane that hides itself
// in before-show is not shown and gets no after-show.
class TadxOlForm : public QWidget {
  Q_OBJECT

 public:
  explicit TadxOlForm(QWidget* parent = nullptr);
  ~TadxOlForm() override;

  // Shown in the pane's header.
  std::string Caption() const { return FCaption; }
  void SetCaption(const std::string& caption);

  // The inspector the pane lives in and the item it shows; nullptr before the manager sets them.
  const std::shared_ptr<outlook::Inspector>& InspectorObj() const { return FInspector; }
  const std::shared_ptr<outlook::OutlookItem>& InspectorItem() const { return FItem; }

 signals:
  void CaptionChanged(const QString& caption);

 protected:
  // Runs a handler of the user's action in the pane (a click, a menu item) as the pack runs the
  // pane's events: an error that escapes it goes to the owning module's handler, or to the crash
  // reporter for a pane no manager docked, and never into the toolkit's event loop.
  void RunHandler(const std::function<void()>& handler) noexcept;

  virtual void DoCreate() {}
  virtual void DoADXBeforeFormShow() {}
  virtual void DoADXAfterFormShow() {}
  virtual void DoHide() {}
  virtual void DoDestroy() {}

 private:
  friend class TadxOlFormsManager;

  std::string FCaption;
  std::shared_ptr<outlook::Inspector> FInspector;
  std::shared_ptr<outlook::OutlookItem> FItem;
  std::function<void(const std::function<void()>&)> FDispatch;
};

}  // namespace kavex::platform::addinhost
