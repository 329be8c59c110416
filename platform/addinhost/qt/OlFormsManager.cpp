// The forms manager: matches inspectors to registered panes, docks them and raises their events.
#include "platform/addinhost/qt/OlFormsManager.h"

#include <QBoxLayout>
#include <QLabel>
#include <stdexcept>

#include "platform/addinhost/AddinModule.h"
#include "platform/outlook/Inspector.h"
#include "platform/outlook/OutlookEnums.h"
#include "platform/outlook/OutlookItem.h"

namespace kavex::platform::addinhost {

// The manager keeps only a reference to its owner, so the owning module must outlive it.
TadxOlFormsManager::TadxOlFormsManager(TadxCOMAddInModule& Owner) : FOwner(Owner) {}

// Finalize disconnects the two inspector events whose handlers capture this and tears down every
// remaining pane, so no handler can reach the manager after it is gone.
TadxOlFormsManager::~TadxOlFormsManager() { Finalize(); }

// Registrations are appended in call order, and Match returns the first one that fits, so the
// earlier registration wins when two overlap.
TadxOlFormsCollectionItem& TadxOlFormsManager::AddItem(
    unsigned itemTypes, unsigned modes, TadxOlFormsCollectionItem::TFormClass formClass) {
  // An empty form class is refused here, so InspectorOpened can call FormClass without checking it
  // for emptiness.
  if (!formClass) throw std::invalid_argument("a task-pane registration needs a form class");
  TadxOlFormsCollectionItem item;
  item.InspectorItemTypes = itemTypes;
  item.InspectorModes = modes;
  item.FormClass = std::move(formClass);
  return FItems.emplace_back(std::move(item));
}

void TadxOlFormsManager::Initialize() {
  // A second Initialize while already started does nothing, so the events are never connected
  // twice.
  if (FApplication) return;
  if (!FOwner.HostApplication()) {
    throw std::logic_error("the forms manager starts only while its module is connected");
  }
  FApplication = FOwner.HostApplication();
  // The connection ids are kept so Finalize can disconnect exactly these handlers.
  FNewInspector = FApplication->NewInspector().Connect(
      [this](std::shared_ptr<outlook::Inspector> inspector) { InspectorOpened(inspector); });
  FInspectorClose = FApplication->InspectorClose().Connect(
      [this](std::shared_ptr<outlook::Inspector> inspector) { InspectorClosed(inspector); });
}

void TadxOlFormsManager::Finalize() noexcept {
  if (FApplication) {
    FApplication->NewInspector().Disconnect(FNewInspector);
    FApplication->InspectorClose().Disconnect(FInspectorClose);
  }
  // The panes are swapped out before any handler runs, so a DoHide or DoDestroy handler that calls
  // FormOf or FormCount already sees no panes.
  std::map<const outlook::Inspector*, TPane> panes;
  panes.swap(FPanes);
  for (auto& [inspector, pane] : panes) ClosePane(pane, false);
  // Clearing the application lets a later Initialize start again.
  FApplication.reset();
}

TadxOlForm* TadxOlFormsManager::FormOf(const outlook::Inspector& inspector) const {
  const auto found = FPanes.find(&inspector);
  // Form is a QPointer, so this yields nullptr once the pane widget has been deleted, even while
  // its entry remains.
  return found == FPanes.end() ? nullptr : found->second.Form.data();
}

std::optional<std::pair<TadxOlInspectorItemType, TadxOlInspectorMode>> TadxOlFormsManager::Classify(
    outlook::OutlookItem& item) {
  switch (item.Class()) {
    case outlook::olMail: {
      // The reference dynamic_cast throws std::bad_cast if an item reporting olMail is not a
      // MailItem.
      auto& mail = dynamic_cast<outlook::MailItem&>(item);
      // A sent mail opens for reading and an unsent one for composing; appointments and tasks are
      // always treated as compose.
      return std::pair{insMail, mail.Sent() ? imRead : imCompose};
    }
    case outlook::olAppointment:
      return std::pair{insAppointment, imCompose};
    case outlook::olTask:
      return std::pair{insTask, imCompose};
    default:
      return std::nullopt;
  }
}

const TadxOlFormsCollectionItem* TadxOlFormsManager::Match(outlook::OutlookItem& item) const {
  const auto kind = Classify(item);
  if (!kind) return nullptr;
  for (const TadxOlFormsCollectionItem& registered : FItems) {
    // Both fields are bit masks. For example, a registration with insMail|insTask and imRead
    // matches a sent mail (insMail, imRead) but not an unsent one (insMail, imCompose).
    if ((registered.InspectorItemTypes & kind->first) != 0 &&
        (registered.InspectorModes & kind->second) != 0) {
      return &registered;
    }
  }
  return nullptr;
}

void TadxOlFormsManager::InspectorOpened(const std::shared_ptr<outlook::Inspector>& inspector) {
  // The whole opening runs as one handler given to FOwner.Dispatch, and the throws below leave
  // this lambda into that call.
  FOwner.Dispatch([&] {
    // Panes are keyed by the raw inspector pointer, so a repeated NewInspector for the same
    // inspector adds no second pane.
    if (!inspector || FPanes.count(inspector.get()) != 0) return;
    std::shared_ptr<outlook::OutlookItem> item = inspector->CurrentItem();
    // An inspector without an item, or with an item that matches no registration, gets no pane and
    // raises nothing.
    const TadxOlFormsCollectionItem* registered = item ? Match(*item) : nullptr;
    if (registered == nullptr) return;

    // Without a container callback set through SetInspectorContainer, every matching inspector
    // throws here.
    QWidget* container = FContainer ? FContainer(*inspector) : nullptr;
    if (container == nullptr) {
      throw std::runtime_error("the inspector has no window to dock its task pane in");
    }
    auto* column = qobject_cast<QBoxLayout*>(container->layout());
    // A container with no layout gets a new vertical one, while an existing layout that is not a
    // box is refused because the frame is put in place with insertWidget.
    if (container->layout() == nullptr) {
      column = new QVBoxLayout(container);
    } else if (column == nullptr) {
      throw std::runtime_error("the inspector's window cannot dock a task pane at its top");
    }
    std::unique_ptr<TadxOlForm> form = registered->FormClass();
    if (!form) throw std::runtime_error("the task-pane class made no pane");
    form->FInspector = inspector;
    form->FItem = item;
    form->FDispatch = [owner = &FOwner](const std::function<void()>& handler) {
      owner->Dispatch(handler);
    };

    // The pane sits under a header showing its caption, on top of the inspector's own controls.
    auto* frame = new QWidget;
    frame->setObjectName(QStringLiteral("adxOlFormFrame"));
    auto* layout = new QVBoxLayout(frame);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto* header = new QLabel(QString::fromStdString(form->Caption()), frame);
    header->setObjectName(QStringLiteral("adxOlFormHeader"));
    layout->addWidget(header);
    // Ownership moves to the Qt parent chain once the pane is added to the frame's layout; from
    // here it is tracked only through QPointer.
    TadxOlForm* pane = form.release();
    layout->addWidget(pane);
    // Later caption changes of the pane are written straight into its header label.
    QObject::connect(pane, &TadxOlForm::CaptionChanged, header, &QLabel::setText);
    // The frame stays hidden until the before-show handler has had its chance to hide the pane.
    frame->hide();
    // Index 0 puts the frame above the inspector's existing controls.
    column->insertWidget(0, frame);
    // The pane is recorded before any form handler runs, so FormOf already finds it inside
    // DoCreate.
    FPanes.emplace(inspector.get(), TPane{inspector, pane, frame});

    // alive turns null if a handler deletes the pane, which stops every later step from touching a
    // dead widget.
    QPointer<TadxOlForm> alive(pane);
    FOwner.Dispatch([&] { pane->DoCreate(); });
    if (alive) pane->show();
    if (alive) FOwner.Dispatch([&] { pane->DoADXBeforeFormShow(); });
    // A pane that hid itself in before-show stays hidden.
    if (!alive || pane->isHidden()) return;
    frame->show();
    FOwner.Dispatch([&] { pane->DoADXAfterFormShow(); });
  });
}

void TadxOlFormsManager::InspectorClosed(const std::shared_ptr<outlook::Inspector>& inspector) {
  // Closing an inspector that never got a pane is ignored.
  const auto found = FPanes.find(inspector.get());
  if (found == FPanes.end()) return;
  // The entry is removed before the handlers run, so FormOf no longer returns this pane during
  // DoHide or DoDestroy.
  TPane pane = std::move(found->second);
  FPanes.erase(found);
  ClosePane(pane, true);
}

void TadxOlFormsManager::ClosePane(TPane& pane, bool later) noexcept {
  // The order is DoHide, then hide the frame, then DoDestroy. Each step re-checks the QPointer
  // because an earlier handler may have deleted the form.
  if (pane.Form) FOwner.Dispatch([&] { pane.Form->DoHide(); });
  if (pane.Frame) pane.Frame->hide();
  if (pane.Form) FOwner.Dispatch([&] { pane.Form->DoDestroy(); });
  if (!pane.Frame) return;
  // Closing may start from a click inside the pane itself, so its widgets go once that is done.
  if (later) {
    // With later set (inspector close), the deletion waits for the event loop; Finalize passes
    // false so the widgets are gone before it returns.
    pane.Frame->deleteLater();
  } else {
    delete pane.Frame.data();
  }
}

}  // namespace kavex::platform::addinhost
