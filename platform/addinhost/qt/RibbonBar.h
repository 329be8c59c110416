// The host's ribbon strip: renders the add-ins' ribbon tabs as Qt tool buttons.
#pragma once

#include <QTabWidget>
#include <map>
#include <string>
#include <vector>

#include "platform/addinhost/RibbonModel.h"

namespace kavex::platform::addinhost {

class TadxCOMAddInModule;

// One page per tab; every group is a row of QToolButtons (objectName = the control id) with its
// caption below. A click runs the control's OnClick through the owning module, so an error
// escaping it goes to that module's error handler and the strip keeps working. A control's
// caption, tip, image, enabled or visible state changed while its tab is shown reaches its
// widget at once; the bar stops listening when the tab is removed or the bar goes.
class TadxRibbonBar : public QTabWidget {
  Q_OBJECT

 public:
  explicit TadxRibbonBar(TadxRibbons ribbon = msrOutlookExplorer, QWidget* parent = nullptr);
  ~TadxRibbonBar() override;

  // Adds a page for the tab when it is shown on this bar's ribbon; answers whether it did. The
  // tab and the module must outlive the page (RemoveRibbonTab before either goes). Raises
  // std::invalid_argument for a tab that fails Validate, or one whose id is shown already.
  bool AddRibbonTab(TadxRibbonTab& tab, TadxCOMAddInModule& owner);
  void RemoveRibbonTab(const TadxRibbonTab& tab);

 private:
  struct TListening {
    TadxRibbonControl* Control;
    TadxRibbonControl::TChangedEvent::Connection Connection;
  };

  QWidget* BuildGroup(TadxRibbonGroup& group, TadxCOMAddInModule& owner,
                      std::vector<TListening>& listening);
  void StopListening(const std::string& tabId);

  TadxRibbons FRibbon;
  // The controls of each shown tab, by tab id, with the connection that keeps its widget current.
  std::map<std::string, std::vector<TListening>> FListening;
};

}  // namespace kavex::platform::addinhost
