// The add-in pack's forms manager: one registered task pane per inspector window.
#pragma once

#include <QPointer>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/addinhost/OlFormTypes.h"
#include "platform/addinhost/qt/OlForm.h"
#include "platform/outlook/Application.h"

class QWidget;

namespace kavex::platform::addinhost {

class TadxCOMAddInModule;

// One registration: which inspectors get which pane class.
struct TadxOlFormsCollectionItem {
  using TFormClass = std::function<std::unique_ptr<TadxOlForm>()>;

  unsigned InspectorItemTypes = 0;
  unsigned InspectorModes = imCompose | imRead;
  TadxOlInspectorLayout InspectorLayout = ilTopSubpane;
  TFormClass FormClass;
};

class TadxOlFormsManager {
 public:
  explicit TadxOlFormsManager(TadxCOMAddInModule& Owner);
  ~TadxOlFormsManager();
  TadxOlFormsManager(const TadxOlFormsManager&) = delete;
  TadxOlFormsManager& operator=(const TadxOlFormsManager&) = delete;

  // The first registration that matches an inspector wins.
  TadxOlFormsCollectionItem& AddItem(unsigned itemTypes, unsigned modes,
                                     TadxOlFormsCollectionItem::TFormClass formClass);
  template <class TForm>
  TadxOlFormsCollectionItem& AddItem(unsigned itemTypes, unsigned modes = imCompose | imRead) {
    return AddItem(itemTypes, modes, [] { return std::make_unique<TForm>(); });
  }

  void SetInspectorContainer(TadxInspectorContainer container) {
    FContainer = std::move(container);
  }

  // Starts watching the owner's host application for inspectors; raises std::logic_error when the
  // owner is not connected.
  void Initialize();
  // Hides and destroys every pane and stops watching.
  void Finalize() noexcept;

  // The pane of that inspector, or nullptr.
  TadxOlForm* FormOf(const outlook::Inspector& inspector) const;
  std::size_t FormCount() const { return FPanes.size(); }

  // The kind and mode of an inspector's item, or nothing for a kind the stand-in does not host.
  static std::optional<std::pair<TadxOlInspectorItemType, TadxOlInspectorMode>> Classify(
      outlook::OutlookItem& item);

 private:
  struct TPane {
    std::shared_ptr<outlook::Inspector> Inspector;
    QPointer<TadxOlForm> Form;
    QPointer<QWidget> Frame;
  };

  void InspectorOpened(const std::shared_ptr<outlook::Inspector>& inspector);
  void InspectorClosed(const std::shared_ptr<outlook::Inspector>& inspector);
  const TadxOlFormsCollectionItem* Match(outlook::OutlookItem& item) const;
  void ClosePane(TPane& pane, bool later) noexcept;

  TadxCOMAddInModule& FOwner;
  std::vector<TadxOlFormsCollectionItem> FItems;
  TadxInspectorContainer FContainer;
  std::shared_ptr<outlook::Application> FApplication;
  outlook::InspectorEvent::Connection FNewInspector = 0;
  outlook::InspectorEvent::Connection FInspectorClose = 0;
  std::map<const outlook::Inspector*, TPane> FPanes;
};

}  // namespace kavex::platform::addinhost
