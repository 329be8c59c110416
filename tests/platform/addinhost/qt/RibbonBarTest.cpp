// The ribbon model rendered as tool buttons: ids, captions, tips, clicks routed to handlers, and
// a control's state changed at run time followed by the buttons already shown.
#include <gtest/gtest.h>

#include <QFrame>
#include <QTest>
#include <QToolButton>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/addinhost/AddinModule.h"
#include "platform/addinhost/qt/QtTestApplication.h"
#include "platform/addinhost/qt/RibbonBar.h"
#include "platform/addinhost/RibbonModel.h"

namespace kavex::platform::addinhost {
namespace {

// Control ids become widget object names, so tests find each rendered control with findChild by
// its id.
constexpr const char* kTab = "adxRibbonTabDEB2719C03854F03B01A1ED96D3A8CF2";
constexpr const char* kGroup = "adxRibbonGroupECA74AAAEF354D8EB166C73124D3BE85";
constexpr const char* kSettings = "adxRibbonButton4BA8078C192546AC92D2F535620D1CDA";
constexpr const char* kSeparator = "adxRibbonSeparator958D29993E334253BA484C1CFBBB224C";
constexpr const char* kNewFee = "adxRibbonButtonC7A0A8E62C0C44D5BDBA2412225084C0";

class RibbonBarTest : public ::testing::Test {
 protected:
  // The ribbon mask lists the explorer ribbons this bar accepts; a tab for msrOutlookMailRead
  // alone is refused.
  RibbonBarTest() : tab(kTab, "KAVEX", msrOutlookExplorer | msrOutlookExplorer2010) {
    module.SetErrorHandler([this](std::exception_ptr error) {
      try {
        std::rethrow_exception(error);
      } catch (const std::exception& e) {
        errors.emplace_back(e.what());
      }
    });
    TadxRibbonGroup& group = tab.AddGroup(kGroup, "Kavex");
    TadxRibbonControl& settings = group.AddButton(kSettings, "Settings");
    // The handler gets both the model control and an IRibbonControl; this one records the
    // IRibbonControl's Id, the fee handler the sender's Id, and both equal the control id.
    settings.OnClick = [this](TadxRibbonControl&, const IRibbonControl& control) {
      clicks.push_back(control.Id);
    };
    group.AddSeparator(kSeparator);
    TadxRibbonControl& fee = group.AddButton(kNewFee, "New Fee Entry");
    fee.SetScreenTip("Create a new fee.");
    fee.OnClick = [this](TadxRibbonControl& sender, const IRibbonControl&) {
      clicks.push_back(sender.Id);
      // The error goes to the module's error handler instead of out of the click, so later clicks
      // still reach their handlers.
      throw std::runtime_error("no fee today");
    };
  }

  // Gives null when no button with that object name exists, as after its tab was removed.
  QToolButton* Button(const char* id) { return bar.findChild<QToolButton*>(id); }

  // Initialised before module, tab and bar, so the QApplication exists before any widget member is
  // built.
  bool applicationReady = qttest::EnsureApplication();
  TadxCOMAddInModule module;
  TadxRibbonTab tab;
  // Declared after tab, so the bar is destroyed first and stops listening while the tab's controls
  // still exist.
  TadxRibbonBar bar;
  std::vector<std::string> clicks;
  std::vector<std::string> errors;
};

TEST_F(RibbonBarTest, shouldRenderEveryControlWithItsIdCaptionAndTip) {
  ASSERT_TRUE(bar.AddRibbonTab(tab, module));
  ASSERT_EQ(bar.count(), 1);
  // The page's text is the tab caption and its object name is the tab id.
  EXPECT_EQ(bar.tabText(0), "KAVEX");
  EXPECT_EQ(bar.widget(0)->objectName(), kTab);
  EXPECT_NE(bar.findChild<QWidget*>(kGroup), nullptr);
  EXPECT_NE(bar.findChild<QFrame*>(kSeparator), nullptr);

  struct Case {
    const char* id;
    const char* caption;
    const char* tip;
  };
  for (const Case& c :
       {Case{kSettings, "Settings", ""}, Case{kNewFee, "New Fee Entry", "Create a new fee."}}) {
    QToolButton* button = Button(c.id);
    ASSERT_NE(button, nullptr) << c.id;
    EXPECT_EQ(button->text(), c.caption);
    EXPECT_EQ(button->toolTip(), c.tip);
  }
  // Buttons appear in the order declared, the separator between them.
  const QList<QWidget*> row = bar.findChild<QWidget*>(kGroup)->findChildren<QWidget*>();
  std::vector<QString> order;
  for (QWidget* w : row) {
    // Only widgets named adxRibbon are kept, dropping any inner widgets, so the order reflects the
    // controls as added.
    if (w->objectName().startsWith("adxRibbon")) order.push_back(w->objectName());
  }
  EXPECT_EQ(order, (std::vector<QString>{kSettings, kSeparator, kNewFee}));
}

TEST_F(RibbonBarTest, shouldRouteClicksAndSendHandlerErrorsToTheModule) {
  ASSERT_TRUE(bar.AddRibbonTab(tab, module));
  bar.show();
  QTest::mouseClick(Button(kSettings), Qt::LeftButton);
  EXPECT_EQ(clicks, std::vector<std::string>{kSettings});
  EXPECT_TRUE(errors.empty());

  QTest::mouseClick(Button(kNewFee), Qt::LeftButton);
  QTest::mouseClick(Button(kNewFee), Qt::LeftButton);
  QTest::mouseClick(Button(kSettings), Qt::LeftButton);
  EXPECT_EQ(clicks, (std::vector<std::string>{kSettings, kNewFee, kNewFee, kSettings}));
  // One error per failing click; the fee handler records its click before throwing, so both fee
  // clicks still count.
  EXPECT_EQ(errors, (std::vector<std::string>{"no fee today", "no fee today"}));
}

TEST_F(RibbonBarTest, shouldShowATabOnlyOnItsRibbonsAndOnlyOnce) {
  TadxRibbonTab inspectorOnly("adxRibbonTabInspector", "Mail", msrOutlookMailRead);
  // A tab for other ribbons is refused by returning false, not by throwing, and adds no page.
  EXPECT_FALSE(bar.AddRibbonTab(inspectorOnly, module));
  ASSERT_TRUE(bar.AddRibbonTab(tab, module));
  // Adding a tab already shown throws invalid_argument and leaves the count at 1.
  EXPECT_THROW(bar.AddRibbonTab(tab, module), std::invalid_argument);
  EXPECT_EQ(bar.count(), 1);
  // Removing the tab takes its buttons with it, so Button finds none.
  bar.RemoveRibbonTab(tab);
  EXPECT_EQ(bar.count(), 0);
  EXPECT_EQ(Button(kSettings), nullptr);
}

TEST_F(RibbonBarTest, shouldFollowAControlChangedWhileItsTabIsShown) {
  ASSERT_TRUE(bar.AddRibbonTab(tab, module));
  bar.show();
  TadxRibbonControl& fee = *tab.FindControl(kNewFee);
  TadxRibbonControl& separator = *tab.FindControl(kSeparator);
  QToolButton* button = Button(kNewFee);
  ASSERT_TRUE(button->isVisible());

  // Changes to the model are pushed to the button already rendered, without rebuilding the tab.
  fee.SetCaption("3 Emails Waiting");
  fee.SetScreenTip("Click to try again now.");
  ASSERT_TRUE(button->icon().isNull());
  // The path is a Qt resource in Qt's common style, so the icon loads without any test file.
  fee.SetImage(":/qt-project.org/styles/commonstyle/images/up-16.png");
  EXPECT_EQ(button->text(), "3 Emails Waiting");
  EXPECT_EQ(button->toolTip(), "Click to try again now.");
  EXPECT_FALSE(button->icon().pixmap(16).isNull());
  fee.SetEnabled(false);
  EXPECT_FALSE(button->isEnabled());
  fee.SetVisible(false);
  // The separator's visibility follows the model as well.
  separator.SetVisible(false);
  EXPECT_FALSE(button->isVisible());
  EXPECT_FALSE(bar.findChild<QFrame*>(kSeparator)->isVisible());
  fee.SetVisible(true);
  fee.SetEnabled(true);
  EXPECT_TRUE(button->isVisible());
  EXPECT_TRUE(button->isEnabled());

  // Shown again, the tab is built from the state it has now.
  bar.RemoveRibbonTab(tab);
  // Changed().Count() is the number of listeners on the control; removing the tab unsubscribes the
  // bar, leaving zero.
  EXPECT_EQ(fee.Changed().Count(), 0u) << "a removed tab is no longer heard";
  fee.SetCaption("1 Email Waiting");
  // Added again, the button is built from the current caption, not the one it had before removal.
  ASSERT_TRUE(bar.AddRibbonTab(tab, module));
  EXPECT_EQ(Button(kNewFee)->text(), "1 Email Waiting");
  {
    TadxRibbonBar second;
    ASSERT_TRUE(second.AddRibbonTab(tab, module));
    // Two bars showing the same tab mean two listeners.
    EXPECT_EQ(fee.Changed().Count(), 2u);
  }
  // Leaving the scope destroys the second bar, which unsubscribes, leaving the first bar's one.
  EXPECT_EQ(fee.Changed().Count(), 1u) << "a bar that goes stops listening";
  fee.SetCaption("New Fee Entry");
  EXPECT_EQ(Button(kNewFee)->text(), "New Fee Entry");
}

TEST_F(RibbonBarTest, shouldRefuseATabWithAMissingOrRepeatedId) {
  // The id "b" repeats in two groups of one tab; ids must be unique across the whole tab, not only
  // within a group.
  TadxRibbonTab repeated("adxRibbonTabTwice", "Twice");
  repeated.AddGroup("g", "G").AddButton("b", "One");
  repeated.AddGroup("h", "H").AddButton("b", "Two");
  TadxRibbonTab unnamed("adxRibbonTabUnnamed", "Unnamed");
  // An empty id is refused too, even on a separator.
  unnamed.AddGroup("g", "G").AddSeparator("");
  for (TadxRibbonTab* bad : {&repeated, &unnamed}) {
    EXPECT_THROW(bar.AddRibbonTab(*bad, module), std::invalid_argument) << bad->Id;
  }
  // Neither bad tab is partly added.
  EXPECT_EQ(bar.count(), 0);
}

}  // namespace
}  // namespace kavex::platform::addinhost
