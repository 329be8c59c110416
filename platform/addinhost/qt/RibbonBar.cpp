// Builds the tool-button pages of the ribbon strip and routes their clicks.
#include "platform/addinhost/qt/RibbonBar.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QPointer>
#include <QToolButton>
#include <QVBoxLayout>
#include <stdexcept>

#include "platform/addinhost/AddinModule.h"

namespace kavex::platform::addinhost {
namespace {

// The control's shown state on its widget: a tool button, or a separator's line.
void ShowState(QWidget& widget, const TadxRibbonControl& control) {
  // Only tool buttons carry text, tip and icon; a separator line gets just its enabled and visible
  // state.
  if (auto* button = qobject_cast<QToolButton*>(&widget)) {
    button->setText(QString::fromStdString(control.Caption()));
    button->setToolTip(QString::fromStdString(control.ScreenTip()));
    // An empty image path gives an empty icon instead of trying to load a file with no name.
    button->setIcon(control.Image().empty() ? QIcon()
                                            : QIcon(QString::fromStdString(control.Image())));
  }
  widget.setEnabled(control.Enabled());
  widget.setVisible(control.Visible());
}

}  // namespace

TadxRibbonBar::TadxRibbonBar(TadxRibbons ribbon, QWidget* parent)
    : QTabWidget(parent), FRibbon(ribbon) {
  setObjectName(QStringLiteral("ribbon"));
}

// Each StopListening erases the first entry, so the loop ends. Disconnecting here keeps controls
// that outlive the bar from calling into its Changed lambdas.
TadxRibbonBar::~TadxRibbonBar() {
  while (!FListening.empty()) StopListening(FListening.begin()->first);
}

bool TadxRibbonBar::AddRibbonTab(TadxRibbonTab& tab, TadxCOMAddInModule& owner) {
  // Validation runs before anything is built, so a throwing tab leaves the bar unchanged.
  tab.Validate();
  // A tab meant for another ribbon adds no page and no listeners.
  if (!tab.ShownOn(FRibbon)) return false;
  const QString id = QString::fromStdString(tab.Id);
  // Pages are found by objectName, which is set to the tab id.
  for (int i = 0; i < count(); ++i) {
    if (widget(i)->objectName() == id) {
      throw std::invalid_argument("ribbon tab \"" + tab.Id + "\" is shown already");
    }
  }
  auto* page = new QWidget;
  page->setObjectName(id);
  auto* row = new QHBoxLayout(page);
  row->setContentsMargins(4, 2, 4, 2);
  // The listener list for this tab id is created here and filled while its groups are built.
  std::vector<TListening>& listening = FListening[tab.Id];
  for (TadxRibbonGroup& group : tab.Groups()) {
    // A vertical line goes between groups but not before the first; after the first group the row
    // already holds a widget.
    if (row->count() > 0) {
      auto* line = new QFrame(page);
      line->setFrameShape(QFrame::VLine);
      row->addWidget(line);
    }
    row->addWidget(BuildGroup(group, owner, listening));
  }
  // The stretch keeps the groups packed at the left of the page.
  row->addStretch(1);
  addTab(page, QString::fromStdString(tab.Caption));
  return true;
}

void TadxRibbonBar::RemoveRibbonTab(const TadxRibbonTab& tab) {
  // Listening stops even when no page with this id is found.
  StopListening(tab.Id);
  const QString id = QString::fromStdString(tab.Id);
  for (int i = 0; i < count(); ++i) {
    QWidget* page = widget(i);
    if (page->objectName() == id) {
      removeTab(i);
      // removeTab does not delete the page widget, so it is deleted here along with its buttons.
      delete page;
      return;
    }
  }
}

void TadxRibbonBar::StopListening(const std::string& tabId) {
  const auto found = FListening.find(tabId);
  if (found == FListening.end()) return;
  for (const TListening& heard : found->second)
    heard.Control->Changed().Disconnect(heard.Connection);
  FListening.erase(found);
}

QWidget* TadxRibbonBar::BuildGroup(TadxRibbonGroup& group, TadxCOMAddInModule& owner,
                                   std::vector<TListening>& listening) {
  auto* box = new QWidget;
  box->setObjectName(QString::fromStdString(group.Id));
  auto* column = new QVBoxLayout(box);
  column->setContentsMargins(0, 0, 0, 0);
  auto* controls = new QHBoxLayout;
  column->addLayout(controls);
  for (TadxRibbonControl& control : group.Controls()) {
    QWidget* widget = nullptr;
    if (control.Kind == TadxRibbonControlKind::Separator) {
      auto* line = new QFrame(box);
      line->setFrameShape(QFrame::VLine);
      widget = line;
    } else {
      auto* button = new QToolButton(box);
      button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
      // Raw pointers to the control and module are captured, which is why both must outlive the
      // page.
      TadxRibbonControl* clicked = &control;
      TadxCOMAddInModule* module = &owner;
      connect(button, &QToolButton::clicked, this, [clicked, module] {
        // OnClick is checked at click time, so a handler set after the page was built still runs,
        // and an empty one is skipped.
        if (!clicked->OnClick) return;
        module->Dispatch([clicked] { clicked->OnClick(*clicked, IRibbonControl{clicked->Id}); });
      });
      widget = button;
    }
    widget->setObjectName(QString::fromStdString(control.Id));
    ShowState(*widget, control);
    controls->addWidget(widget);
    // The QPointer lets a change that arrives after the widget is deleted be skipped.
    const QPointer<QWidget> shown(widget);
    listening.push_back({&control, control.Changed().Connect([shown](const TadxRibbonControl& c) {
                           if (shown) ShowState(*shown, c);
                         })});
  }
  auto* caption = new QLabel(QString::fromStdString(group.Caption), box);
  caption->setAlignment(Qt::AlignHCenter);
  column->addWidget(caption);
  return box;
}

}  // namespace kavex::platform::addinhost
