// Plays a walk-through script against the host's windows, the add-ins' panes and their dialogs.
#pragma once

#include <QDeadlineTimer>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "tools/kavex-outlook/WalkScript.h"

class QWidget;

namespace kavex::outlookhost {

class TExplorerWindow;
class TInspectorWindow;

struct TWalkOptions {
  // How long a step waits for its control, dialog, message box or item to be there.
  std::chrono::milliseconds StepTimeout{20000};
  // The pause between two steps, so a person can follow.
  std::chrono::milliseconds StepDelay{0};
};

// Runs the steps one after another from timers of the event loop. A step that presses, types or
// closes posts its action and returns, so when the action opens a modal dialog (whose exec runs a
// nested loop) the next steps run inside that loop and can fill in and close the dialog.
//
// Controls are looked up by object name in the front window: the active modal widget, else the
// inspector window the script opened or focused last (and still open), else the main window.
class TWalkThrough : public QObject {
  Q_OBJECT

 public:
  using TReport = std::function<void(const std::string&)>;

  // say gets each step as it starts ("step 3: press btnSend") and the texts of say steps.
  TWalkThrough(TExplorerWindow& explorer, std::vector<TWalkStep> steps, TWalkOptions options,
               TReport say);
  ~TWalkThrough() override;

  // Starts the first step from the event loop.
  void Start();

  bool Ended() const { return FEnded; }
  // Every step was done (a last step may have closed the main window, and so the host).
  bool Passed() const { return FFailure.empty() && FIndex >= FSteps.size(); }
  // "step N (line L) failed: ..." once a step failed; also names the step running when the host
  // stopped before the walk-through ended.
  std::string Failure() const;

 signals:
  // Every step passed, or one failed.
  void Finished();

 private:
  enum class TState { Done, Retry, Failed };
  struct TOutcome {
    TState State;
    std::string Reason;
  };

  void Begin();
  void Attempt();
  void Next();
  void End(std::string failure);
  TOutcome Try(const TWalkStep& step);

  QWidget* FrontWindow();
  std::string Describe(QWidget* window) const;
  // The visible control with that name in the front window, or why there is none.
  QWidget* FindControl(const std::string& name, std::string& reason);
  void Post(QWidget* target, std::function<void(QWidget&)> action);
  void Focused(TInspectorWindow* window);

  TOutcome Compose();
  TOutcome Open(const TWalkStep& step);
  TOutcome Type(const TWalkStep& step);
  TOutcome Press(const TWalkStep& step, bool control);
  TOutcome Choose(const TWalkStep& step);
  TOutcome Key(const TWalkStep& step);
  TOutcome Menu(const TWalkStep& step);
  TOutcome Answer(const TWalkStep& step);
  TOutcome Expect(const TWalkStep& step);
  TOutcome ExpectDialog(const TWalkStep& step);
  TOutcome Close();
  TOutcome Offline(const TWalkStep& step);

  TExplorerWindow& FExplorer;
  std::vector<TWalkStep> FSteps;
  TWalkOptions FOptions;
  TReport FSay;
  std::size_t FIndex = 0;
  bool FStarted = false;
  bool FEnded = false;
  std::string FFailure;
  QDeadlineTimer FDeadline;
  QTimer FTimer;
  // The inspector windows the script opened or focused, the last in front.
  std::vector<QPointer<TInspectorWindow>> FInspectors;
};

}  // namespace kavex::outlookhost
