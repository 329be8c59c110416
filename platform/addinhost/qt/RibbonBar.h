// The host's ribbon strip: renders the add-ins' ribbon tabs as Qt tool buttons.
#pragma once

#include <QTabWidget>

#include "platform/addinhost/qt/RibbonModel.h"

namespace kavex::platform::addinhost {

class TadxCOMAddInModule;

// One page per tab; every group is a row of QToolButtons (objectName = the control id) with its
// caption below. A click runs the control's OnClick through the owning module, so an error
// escaping it goes to that module's error handler and the strip keeps working.
class TadxRibbonBar : public QTabWidget {
  Q_OBJECT

 public:
  explicit TadxRibbonBar(TadxRibbons ribbon = msrOutlookExplorer, QWidget* parent = nullptr);

  // Adds a page for the tab when it is shown on this bar's ribbon; answers whether it did. The
  // tab and the module must outlive the page (RemoveRibbonTab before either goes). Raises
  // std::invalid_argument for a tab that fails Validate, or one whose id is shown already.
  bool AddRibbonTab(TadxRibbonTab& tab, TadxCOMAddInModule& owner);
  void RemoveRibbonTab(const TadxRibbonTab& tab);

 private:
  QWidget* BuildGroup(TadxRibbonGroup& group, TadxCOMAddInModule& owner);

  TadxRibbons FRibbon;
};

}  // namespace kavex::platform::addinhost
