// Builds the tool-button pages of the ribbon strip and routes their clicks.
#include "platform/addinhost/qt/RibbonBar.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>
#include <stdexcept>

#include "platform/addinhost/AddinModule.h"

namespace kavex::platform::addinhost {

TadxRibbonBar::TadxRibbonBar(TadxRibbons ribbon, QWidget* parent)
    : QTabWidget(parent), FRibbon(ribbon) {
  setObjectName(QStringLiteral("ribbon"));
}

bool TadxRibbonBar::AddRibbonTab(TadxRibbonTab& tab, TadxCOMAddInModule& owner) {
  tab.Validate();
  if (!tab.ShownOn(FRibbon)) return false;
  const QString id = QString::fromStdString(tab.Id);
  for (int i = 0; i < count(); ++i) {
    if (widget(i)->objectName() == id) {
      throw std::invalid_argument("ribbon tab \"" + tab.Id + "\" is shown already");
    }
  }
  auto* page = new QWidget;
  page->setObjectName(id);
  auto* row = new QHBoxLayout(page);
  row->setContentsMargins(4, 2, 4, 2);
  for (TadxRibbonGroup& group : tab.Groups()) {
    if (row->count() > 0) {
      auto* line = new QFrame(page);
      line->setFrameShape(QFrame::VLine);
      row->addWidget(line);
    }
    row->addWidget(BuildGroup(group, owner));
  }
  row->addStretch(1);
  addTab(page, QString::fromStdString(tab.Caption));
  return true;
}

void TadxRibbonBar::RemoveRibbonTab(const TadxRibbonTab& tab) {
  const QString id = QString::fromStdString(tab.Id);
  for (int i = 0; i < count(); ++i) {
    QWidget* page = widget(i);
    if (page->objectName() == id) {
      removeTab(i);
      delete page;
      return;
    }
  }
}

QWidget* TadxRibbonBar::BuildGroup(TadxRibbonGroup& group, TadxCOMAddInModule& owner) {
  auto* box = new QWidget;
  box->setObjectName(QString::fromStdString(group.Id));
  auto* column = new QVBoxLayout(box);
  column->setContentsMargins(0, 0, 0, 0);
  auto* controls = new QHBoxLayout;
  column->addLayout(controls);
  for (TadxRibbonControl& control : group.Controls()) {
    const QString id = QString::fromStdString(control.Id);
    if (control.Kind == TadxRibbonControlKind::Separator) {
      auto* line = new QFrame(box);
      line->setObjectName(id);
      line->setFrameShape(QFrame::VLine);
      line->setVisible(control.Visible);
      controls->addWidget(line);
      continue;
    }
    auto* button = new QToolButton(box);
    button->setObjectName(id);
    button->setText(QString::fromStdString(control.Caption));
    button->setToolTip(QString::fromStdString(control.ScreenTip));
    button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    if (!control.Image.empty()) button->setIcon(QIcon(QString::fromStdString(control.Image)));
    button->setEnabled(control.Enabled);
    button->setVisible(control.Visible);
    TadxRibbonControl* clicked = &control;
    TadxCOMAddInModule* module = &owner;
    connect(button, &QToolButton::clicked, this, [clicked, module] {
      if (!clicked->OnClick) return;
      module->Dispatch([clicked] { clicked->OnClick(*clicked, IRibbonControl{clicked->Id}); });
    });
    controls->addWidget(button);
  }
  auto* caption = new QLabel(QString::fromStdString(group.Caption), box);
  caption->setAlignment(Qt::AlignHCenter);
  column->addWidget(caption);
  return box;
}

}  // namespace kavex::platform::addinhost
