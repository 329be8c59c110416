// The walk-through player: finds each step's target in the front window and acts as a person would.
#include "tools/kavex-outlook/WalkThrough.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QFocusEvent>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <QTextEdit>
#include <QTreeWidget>
#include <exception>
#include <optional>
#include <utility>

#include "platform/outlook/OutlookEnums.h"
#include "tools/kavex-outlook/ExplorerWindow.h"
#include "tools/kavex-outlook/InspectorWindow.h"

namespace kavex::outlookhost {
namespace {

// Pause between retries of a step that cannot act yet, in milliseconds.
constexpr int kPollMs = 50;

QString Q(const std::string& text) { return QString::fromStdString(text); }
std::string S(const QString& text) { return text.toStdString(); }
// Used only in messages; inner quotes are left as they are.
std::string Quoted(const QString& text) { return "\"" + S(text) + "\""; }

// A caption as the user reads it: "&Send" shows as "Send", "Save && Close" as "Save & Close".
QString Shown(const QString& caption) {
  // Each '&' is dropped and the character after it is kept literally, so "&&" yields one '&'. A
  // lone '&' at the very end stays, because i + 1 is then past the end.
  QString out;
  for (qsizetype i = 0; i < caption.size(); ++i) {
    if (caption[i] == QLatin1Char('&') && i + 1 < caption.size()) ++i;
    out += caption[i];
  }
  return out;
}

// What the control shows, or nothing for a kind that shows no text of its own.
std::optional<QString> TextOf(QWidget& widget) {
  // Expect compares scripts against this text. Button, group and tab captions pass through Shown
  // so scripts write them without their mnemonic marks.
  if (auto* line = qobject_cast<QLineEdit*>(&widget)) return line->text();
  if (auto* label = qobject_cast<QLabel*>(&widget)) return label->text();
  if (auto* button = qobject_cast<QAbstractButton*>(&widget)) return Shown(button->text());
  if (auto* plain = qobject_cast<QPlainTextEdit*>(&widget)) return plain->toPlainText();
  if (auto* rich = qobject_cast<QTextEdit*>(&widget)) return rich->toPlainText();
  if (auto* combo = qobject_cast<QComboBox*>(&widget)) return combo->currentText();
  if (auto* spin = qobject_cast<QAbstractSpinBox*>(&widget)) return spin->text();
  if (auto* group = qobject_cast<QGroupBox*>(&widget)) return Shown(group->title());
  if (auto* tabs = qobject_cast<QTabWidget*>(&widget)) {
    return Shown(tabs->tabText(tabs->currentIndex()));
  }
  if (auto* view = qobject_cast<QAbstractItemView*>(&widget)) {
    // For lists and trees this is the current row's first-column display text; with no current row
    // the invalid index yields an empty string.
    return view->currentIndex().siblingAtColumn(0).data(Qt::DisplayRole).toString();
  }
  return std::nullopt;
}

// Takes the focus away as tabbing out would, so the control's exit handlers run.
void Leave(QWidget& widget) {
  // The event is sent to the widget directly, without moving the real focus. Type and Choose call
  // it after their change so that handlers tied to losing focus react.
  QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
  QApplication::sendEvent(&widget, &out);
}

// A left button pressed and released at the point, with these keys held.
void Click(QWidget& widget, QPoint point, Qt::KeyboardModifiers modifiers) {
  // A QPointer becomes null if the widget is destroyed while the press is handled, which the check
  // below relies on.
  QPointer<QWidget> guard(&widget);
  const QPointF local(point);
  const QPointF global(widget.mapToGlobal(point));
  QMouseEvent press(QEvent::MouseButtonPress, local, global, Qt::LeftButton, Qt::LeftButton,
                    modifiers);
  QApplication::sendEvent(&widget, &press);
  // The press may have closed the window the control sat in.
  if (!guard) return;
  QMouseEvent release(QEvent::MouseButtonRelease, local, global, Qt::LeftButton, Qt::NoButton,
                      modifiers);
  QApplication::sendEvent(&widget, &release);
}

// Answer asks the message box for the mapped button and fails the step when the box has none.
QMessageBox::StandardButton StandardButtonOf(TWalkButton button) {
  switch (button) {
    case TWalkButton::OK:
      return QMessageBox::Ok;
    case TWalkButton::Cancel:
      return QMessageBox::Cancel;
    case TWalkButton::Yes:
      return QMessageBox::Yes;
    case TWalkButton::No:
      return QMessageBox::No;
  }
  return QMessageBox::NoButton;
}

Qt::Key QtKeyOf(TWalkKey key) {
  switch (key) {
    case TWalkKey::Enter:
      return Qt::Key_Return;
    case TWalkKey::Escape:
      return Qt::Key_Escape;
    case TWalkKey::Tab:
      return Qt::Key_Tab;
    case TWalkKey::Up:
      return Qt::Key_Up;
    case TWalkKey::Down:
      return Qt::Key_Down;
    case TWalkKey::Space:
      return Qt::Key_Space;
  }
  return Qt::Key_unknown;
}

// The text a real key press carries with it; Up and Down carry none.
QString KeyText(TWalkKey key) {
  switch (key) {
    case TWalkKey::Enter:
      return QStringLiteral("\r");
    case TWalkKey::Escape:
      return QString(QChar(0x1B));
    case TWalkKey::Tab:
      return QStringLiteral("\t");
    case TWalkKey::Space:
      return QStringLiteral(" ");
    default:
      return {};
  }
}

// Rounds to tenths of a second and drops a zero tenth: 2000 ms gives "2", 2450 ms gives "2.5"
// (2450 + 50 = 2500, which is 25 tenths), and 149 ms gives "0.1".
std::string Seconds(std::chrono::milliseconds span) {
  const auto tenths = (span.count() + 50) / 100;
  return std::to_string(tenths / 10) + (tenths % 10 != 0 ? "." + std::to_string(tenths % 10) : "");
}

}  // namespace

// Only a reference to the explorer is kept, so the explorer must outlive the player.
TWalkThrough::TWalkThrough(TExplorerWindow& explorer, std::vector<TWalkStep> steps,
                           TWalkOptions options, TReport say)
    : FExplorer(explorer), FSteps(std::move(steps)), FOptions(options), FSay(std::move(say)) {}

TWalkThrough::~TWalkThrough() = default;

// Runs at most once. The first step begins from the event loop rather than inside Start, so
// whatever the caller does after Start finishes before any step acts.
void TWalkThrough::Start() {
  if (FStarted) return;
  FStarted = true;
  QMetaObject::invokeMethod(
      this, [this] { Begin(); }, Qt::QueuedConnection);
}

// An empty result after every step has run means success. A walk that stopped midway without End
// reports the step it was on.
std::string TWalkThrough::Failure() const {
  if (!FFailure.empty() || FIndex >= FSteps.size()) return FFailure;
  const TWalkStep& step = FSteps[FIndex];
  return "step " + std::to_string(FIndex + 1) + " (line " + std::to_string(step.Line) +
         ") failed: the host stopped before the step ended";
}

// Runs one step. It logs the step through FSay and handles say and wait itself; for every other
// kind it arms the step's deadline and makes the first attempt.
void TWalkThrough::Begin() {
  if (FEnded) return;
  if (FIndex >= FSteps.size()) {
    End({});
    return;
  }
  const TWalkStep& step = FSteps[FIndex];
  FSay("step " + std::to_string(FIndex + 1) + ": " + DescribeStep(step));
  if (step.Kind == TWalkStepKind::Say) {
    FSay(step.Text);
    Next();
    return;
  }
  if (step.Kind == TWalkStepKind::Wait) {
    // Ticks and every other event run meanwhile; the wait is no step to time out.
    QTimer::singleShot(static_cast<int>(step.Seconds * 1000.0), this, [this] { Next(); });
    return;
  }
  // The deadline is set once when the step begins, so all of the step's retries share one
  // StepTimeout.
  FDeadline = QDeadlineTimer(FOptions.StepTimeout);
  Attempt();
}

// Tries the step once. Done moves on, Retry polls again every kPollMs until the deadline passes,
// and Failed ends the walk; an exception from a step counts as a failure carrying its message.
void TWalkThrough::Attempt() {
  if (FEnded) return;
  const TWalkStep& step = FSteps[FIndex];
  TOutcome outcome{TState::Failed, {}};
  try {
    outcome = Try(step);
  } catch (const std::exception& error) {
    outcome = {TState::Failed, error.what()};
  }
  const std::string failed =
      "step " + std::to_string(FIndex + 1) + " (line " + std::to_string(step.Line) + ") failed: ";
  switch (outcome.State) {
    case TState::Done:
      Next();
      return;
    case TState::Retry:
      if (FDeadline.hasExpired()) {
        End(failed + outcome.Reason + " (waited " + Seconds(FOptions.StepTimeout) + " s)");
      } else {
        QTimer::singleShot(kPollMs, this, [this] { Attempt(); });
      }
      return;
    case TState::Failed:
      End(failed + outcome.Reason);
      return;
  }
}

// FIndex moves before Begin is queued, so Begin sees the next step, or the end once the last step
// is done.
void TWalkThrough::Next() {
  ++FIndex;
  // Queued behind the action the step posted, so the action runs (or opens its dialog) first.
  if (FOptions.StepDelay.count() > 0) {
    QTimer::singleShot(FOptions.StepDelay, this, [this] { Begin(); });
  } else {
    QMetaObject::invokeMethod(
        this, [this] { Begin(); }, Qt::QueuedConnection);
  }
}

// Only the first End counts: later calls do nothing, and Begin and Attempt return at once after
// it. Finished is emitted exactly once, and an empty failure means success.
void TWalkThrough::End(std::string failure) {
  if (FEnded) return;
  FEnded = true;
  FFailure = std::move(failure);
  emit Finished();
}

// Wait and Say are handled in Begin and never reach here; they fall through to Done.
TWalkThrough::TOutcome TWalkThrough::Try(const TWalkStep& step) {
  switch (step.Kind) {
    case TWalkStepKind::Compose:
      return Compose();
    case TWalkStepKind::Open:
      return Open(step);
    case TWalkStepKind::Type:
      return Type(step);
    case TWalkStepKind::Press:
      return Press(step, false);
    case TWalkStepKind::CtrlClick:
      return Press(step, true);
    case TWalkStepKind::Choose:
      return Choose(step);
    case TWalkStepKind::Key:
      return Key(step);
    case TWalkStepKind::Menu:
      return Menu(step);
    case TWalkStepKind::Answer:
      return Answer(step);
    case TWalkStepKind::Expect:
      return Expect(step);
    case TWalkStepKind::ExpectDialog:
      return ExpectDialog(step);
    case TWalkStepKind::Close:
      return Close();
    case TWalkStepKind::Offline:
      return Offline(step);
    case TWalkStepKind::Wait:
    case TWalkStepKind::Say:
      break;
  }
  return {TState::Done, {}};
}

// The window a step acts in: the active modal widget if any, otherwise the most recently focused
// inspector that is still visible, otherwise the explorer. Null or hidden inspectors are dropped
// from the back of the stack as they are met.
QWidget* TWalkThrough::FrontWindow() {
  if (QWidget* modal = QApplication::activeModalWidget()) return modal;
  while (!FInspectors.empty()) {
    TInspectorWindow* last = FInspectors.back().data();
    if (last != nullptr && last->isVisible()) return last;
    FInspectors.pop_back();
  }
  return &FExplorer;
}

std::string TWalkThrough::Describe(QWidget* window) const {
  if (auto* box = qobject_cast<QMessageBox*>(window)) return "message box " + Quoted(box->text());
  if (qobject_cast<QDialog*>(window) != nullptr) {
    return "dialog " + S(window->objectName()) + " (" + Quoted(window->windowTitle()) + ")";
  }
  if (window == &FExplorer) return "main window " + Quoted(window->windowTitle());
  return "window " + Quoted(window->windowTitle());
}

// Searches every descendant of the front window by object name and takes the first visible match.
// reason tells a missing name apart from a hidden one, for the retry message.
QWidget* TWalkThrough::FindControl(const std::string& name, std::string& reason) {
  QWidget* front = FrontWindow();
  const QList<QWidget*> found = front->findChildren<QWidget*>(Q(name));
  for (QWidget* widget : found) {
    if (widget->isVisible()) return widget;
  }
  reason = (found.empty() ? "no control " + name + " in the " : name + " is not visible in the ") +
           Describe(front);
  return nullptr;
}

// Every action runs queued, after the current attempt has returned, so an action that opens a
// modal dialog does not block the player inside Try. The guard skips the action if the target is
// gone by the time it runs.
void TWalkThrough::Post(QWidget* target, std::function<void(QWidget&)> action) {
  QPointer<QWidget> guard(target);
  QMetaObject::invokeMethod(
      target,
      [guard, action = std::move(action)] {
        if (guard) action(*guard);
      },
      Qt::QueuedConnection);
}

// Moves the window to the top of the stack that FrontWindow reads. Any earlier entry for it and
// any closed entries are removed, so each window appears at most once.
void TWalkThrough::Focused(TInspectorWindow* window) {
  if (window == nullptr) return;
  std::erase_if(FInspectors, [window](const QPointer<TInspectorWindow>& known) {
    return known.isNull() || known.data() == window;
  });
  FInspectors.emplace_back(window);
}

TWalkThrough::TOutcome TWalkThrough::Compose() {
  // The window NewItem returns becomes the front window for the steps that follow.
  Post(&FExplorer, [this](QWidget&) { Focused(FExplorer.NewItem(platform::outlook::olMailItem)); });
  return {TState::Done, {}};
}

TWalkThrough::TOutcome TWalkThrough::Open(const TWalkStep& step) {
  auto* folders = FExplorer.findChild<QListWidget*>(QStringLiteral("lstFolders"));
  auto* items = FExplorer.findChild<QTreeWidget*>(QStringLiteral("lstItems"));
  if (folders == nullptr || items == nullptr)
    return {TState::Failed, "the main window has no lists"};
  int folderRow = -1;
  QStringList names;
  for (int row = 0; row < folders->count(); ++row) {
    names << folders->item(row)->text();
    if (folders->item(row)->text() == Q(step.Folder)) folderRow = row;
  }
  if (folderRow < 0) {
    return {TState::Failed, "there is no folder \"" + step.Folder + "\" (the folders are " +
                                S(names.join(QStringLiteral(", "))) + ")"};
  }
  // As a click on the folder: the item list shows its items.
  if (folders->currentRow() != folderRow) folders->setCurrentRow(folderRow);
  for (int row = 0; row < items->topLevelItemCount(); ++row) {
    // The item is matched by the exact text of column 1, and ItemAt maps the tree row to its item.
    // A null item ends the search with a retry.
    if (items->topLevelItem(row)->text(1) != Q(step.Text)) continue;
    auto item = FExplorer.ItemAt(row);
    if (!item) break;
    Post(&FExplorer, [this, item](QWidget&) { Focused(FExplorer.OpenItem(item)); });
    return {TState::Done, {}};
  }
  // This is a retry rather than a failure, so an item that arrives in the folder while the step
  // waits is still found.
  return {TState::Retry, "no item \"" + step.Text + "\" in " + step.Folder};
}

TWalkThrough::TOutcome TWalkThrough::Type(const TWalkStep& step) {
  std::string reason;
  QWidget* widget = FindControl(step.Control, reason);
  if (widget == nullptr) return {TState::Retry, reason};
  if (!widget->isEnabled()) return {TState::Retry, step.Control + " is disabled"};
  // An editable combo box is typed into through its own line edit; a non-editable one fails at
  // once.
  QLineEdit* line = qobject_cast<QLineEdit*>(widget);
  if (auto* combo = qobject_cast<QComboBox*>(widget)) {
    if (!combo->isEditable()) {
      return {TState::Failed, step.Control + " is a combo box without an editable text"};
    }
    line = combo->lineEdit();
  }
  auto* plain = qobject_cast<QPlainTextEdit*>(widget);
  auto* rich = qobject_cast<QTextEdit*>(widget);
  if (line == nullptr && plain == nullptr && rich == nullptr) {
    return {TState::Failed, step.Control + " is no field to type into (a " +
                                widget->metaObject()->className() + ")"};
  }
  const bool readOnly = (line != nullptr && line->isReadOnly()) ||
                        (plain != nullptr && plain->isReadOnly()) ||
                        (rich != nullptr && rich->isReadOnly());
  // Disabled and read-only fields are retried, since they may become editable a moment later.
  if (readOnly) return {TState::Retry, step.Control + " is read-only"};
  const QString text = Q(step.Text);
  QPointer<QLineEdit> lineGuard(line);
  // plain and rich point at the target itself, which Post's guard keeps alive. line may be a combo
  // box's line edit, a separate object, so it has its own guard.
  Post(widget, [lineGuard, plain, rich, text](QWidget& target) {
    target.setFocus(Qt::TabFocusReason);
    // Typed over the whole old text: textEdited and textChanged fire as for keystrokes.
    if (lineGuard) {
      lineGuard->selectAll();
      lineGuard->insert(text);
    } else if (plain != nullptr) {
      plain->selectAll();
      plain->insertPlainText(text);
    } else if (rich != nullptr) {
      rich->selectAll();
      rich->insertPlainText(text);
    }
    Leave(target);
  });
  return {TState::Done, {}};
}

TWalkThrough::TOutcome TWalkThrough::Press(const TWalkStep& step, bool control) {
  std::string reason;
  QWidget* widget = FindControl(step.Control, reason);
  if (widget == nullptr) return {TState::Retry, reason};
  if (!widget->isEnabled()) return {TState::Retry, step.Control + " is disabled"};
  // A plain press of a button goes through click(), which emits clicked without any mouse
  // position. Every other widget, and every ctrl-click, gets a synthetic left press and release at
  // the widget's centre.
  Post(widget, [control](QWidget& target) {
    auto* button = qobject_cast<QAbstractButton*>(&target);
    if (button != nullptr && !control) {
      button->click();
      return;
    }
    Click(target, target.rect().center(), control ? Qt::ControlModifier : Qt::NoModifier);
  });
  return {TState::Done, {}};
}

TWalkThrough::TOutcome TWalkThrough::Choose(const TWalkStep& step) {
  std::string reason;
  QWidget* widget = FindControl(step.Control, reason);
  if (widget == nullptr) return {TState::Retry, reason};
  if (!widget->isEnabled()) return {TState::Retry, step.Control + " is disabled"};
  const QString text = Q(step.Text);
  const std::string missing = step.Control + " has no entry \"" + step.Text + "\"";
  if (auto* combo = qobject_cast<QComboBox*>(widget)) {
    const int index = combo->findText(text, Qt::MatchExactly);
    if (index < 0) return {TState::Retry, missing};
    Post(widget, [index, text](QWidget& target) {
      auto& box = static_cast<QComboBox&>(target);
      box.setCurrentIndex(index);
      // A choice from the list, as the user's pick reports it.
      emit box.activated(index);
      emit box.textActivated(text);
      Leave(box);
    });
    return {TState::Done, {}};
  }
  if (auto* tabs = qobject_cast<QTabWidget*>(widget)) {
    for (int index = 0; index < tabs->count(); ++index) {
      // Tabs are matched by their caption with its '&' marks removed.
      if (Shown(tabs->tabText(index)) != text) continue;
      Post(widget,
           [index](QWidget& target) { static_cast<QTabWidget&>(target).setCurrentIndex(index); });
      return {TState::Done, {}};
    }
    return {TState::Retry, missing};
  }
  if (auto* view = qobject_cast<QAbstractItemView*>(widget)) {
    QAbstractItemModel* model = view->model();
    if (model == nullptr) return {TState::Retry, missing};
    const QModelIndex root = view->rootIndex();
    for (int row = 0; row < model->rowCount(root); ++row) {
      // A persistent index follows row moves and becomes invalid if the row is removed before the
      // queued action runs. Only column 0 of the rows directly under rootIndex is searched.
      const QPersistentModelIndex index = model->index(row, 0, root);
      if (index.data(Qt::DisplayRole).toString() != text) continue;
      Post(widget, [index](QWidget& target) {
        if (!index.isValid()) return;
        auto& list = static_cast<QAbstractItemView&>(target);
        list.scrollTo(index);
        list.setCurrentIndex(index);
      });
      return {TState::Done, {}};
    }
    return {TState::Retry, missing};
  }
  return {TState::Failed, step.Control + " is no list to choose from (a " +
                              widget->metaObject()->className() + ")"};
}

TWalkThrough::TOutcome TWalkThrough::Key(const TWalkStep& step) {
  std::string reason;
  QWidget* widget = FindControl(step.Control, reason);
  if (widget == nullptr) return {TState::Retry, reason};
  if (!widget->isEnabled()) return {TState::Retry, step.Control + " is disabled"};
  const Qt::Key key = QtKeyOf(step.Key);
  const QString text = KeyText(step.Key);
  Post(widget, [key, text](QWidget& target) {
    QPointer<QWidget> guard(&target);
    // Focus is set first so the widget handles the key as a typed one. The guard stops the release
    // if the press destroyed the widget, as Escape can when it closes a dialog.
    target.setFocus(Qt::OtherFocusReason);
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
    QApplication::sendEvent(&target, &press);
    if (!guard) return;
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
    QApplication::sendEvent(&target, &release);
  });
  return {TState::Done, {}};
}

TWalkThrough::TOutcome TWalkThrough::Menu(const TWalkStep& step) {
  // Only a QMenu popup counts. Visible, non-separator actions are compared in order by their
  // caption without mnemonic marks, and the captions seen so far go into the retry message.
  auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
  if (menu == nullptr) return {TState::Retry, "no popup menu is open"};
  QStringList items;
  for (QAction* action : menu->actions()) {
    if (action->isSeparator() || !action->isVisible()) continue;
    items << Shown(action->text());
    if (Shown(action->text()) != Q(step.Text)) continue;
    // A disabled item is retried, since it may become enabled later.
    if (!action->isEnabled())
      return {TState::Retry, "the menu item \"" + step.Text + "\" is disabled"};
    QPointer<QAction> chosen(action);
    Post(menu, [chosen](QWidget& target) {
      if (!chosen) return;
      auto& popup = static_cast<QMenu&>(target);
      popup.setActiveAction(chosen);
      // The action is made active, then clicked at the centre of its own rectangle, as a mouse
      // pick would.
      Click(popup, popup.actionGeometry(chosen).center(), Qt::NoModifier);
    });
    return {TState::Done, {}};
  }
  return {TState::Retry, "the popup menu has no item \"" + step.Text + "\" (it has " +
                             S(items.join(QStringLiteral(", "))) + ")"};
}

// The box must be the active modal widget and show exactly step.Text; no box, or a different one,
// is retried because dialogs appear a moment after the step that causes them. A missing button
// fails at once.
TWalkThrough::TOutcome TWalkThrough::Answer(const TWalkStep& step) {
  QWidget* modal = QApplication::activeModalWidget();
  auto* box = qobject_cast<QMessageBox*>(modal);
  if (box == nullptr) {
    return {TState::Retry,
            "no message box is showing" +
                (modal != nullptr ? " (the front is the " + Describe(modal) + ")" : std::string())};
  }
  if (box->text() != Q(step.Text)) {
    return {TState::Retry, "the message box showing says " + Quoted(box->text())};
  }
  QAbstractButton* button = box->button(StandardButtonOf(step.Button));
  if (button == nullptr) {
    return {TState::Failed, "the message box " + Quoted(box->text()) + " has no " +
                                std::string(ToString(step.Button)) + " button"};
  }
  Post(button, [](QWidget& target) { static_cast<QAbstractButton&>(target).click(); });
  return {TState::Done, {}};
}

TWalkThrough::TOutcome TWalkThrough::Expect(const TWalkStep& step) {
  std::string reason;
  QWidget* widget = FindControl(step.Control, reason);
  if (widget == nullptr) return {TState::Retry, reason};
  const std::optional<QString> text = TextOf(*widget);
  if (!text) {
    return {TState::Failed,
            step.Control + " shows no text (a " + widget->metaObject()->className() + ")"};
  }
  // Shown texts can follow a step a moment later (a tick, an answer of the server).
  if (*text != Q(step.Text)) {
    return {TState::Retry,
            step.Control + " shows " + Quoted(*text) + ", not \"" + step.Text + "\""};
  }
  return {TState::Done, {}};
}

TWalkThrough::TOutcome TWalkThrough::ExpectDialog(const TWalkStep& step) {
  // Any visible top-level QDialog with that object name passes, even one that is not in front,
  // unlike the steps that look only at FrontWindow.
  for (QWidget* widget : QApplication::topLevelWidgets()) {
    if (qobject_cast<QDialog*>(widget) != nullptr && widget->isVisible() &&
        widget->objectName() == Q(step.Control)) {
      return {TState::Done, {}};
    }
  }
  return {TState::Retry, "no dialog " + step.Control + " is showing (the front is the " +
                             Describe(FrontWindow()) + ")"};
}

TWalkThrough::TOutcome TWalkThrough::Offline(const TWalkStep& step) {
  // As the main window's Work Offline command is checked or cleared.
  if (FExplorer.findChild<QAbstractButton*>(QStringLiteral("btnWorkOffline")) == nullptr) {
    // The explorer's lack of a btnWorkOffline button is taken as the mailbox having no offline
    // mode.
    return {TState::Failed, "the mailbox cannot work offline"};
  }
  const bool on = step.On;
  Post(&FExplorer, [this, on](QWidget&) { FExplorer.SetWorkOffline(on); });
  return {TState::Done, {}};
}

TWalkThrough::TOutcome TWalkThrough::Close() {
  // Closes whatever window is in front: the modal dialog, the latest inspector, or the main window
  // itself.
  Post(FrontWindow(), [](QWidget& target) { target.close(); });
  return {TState::Done, {}};
}

}  // namespace kavex::outlookhost
