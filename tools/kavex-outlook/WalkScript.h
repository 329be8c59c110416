// The walk-through script of the host: the steps a person takes, read from UTF-8 text.
#pragma once

#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace kavex::outlookhost {

enum class TWalkStepKind {
  Compose,       // compose
  Open,          // open "<folder>" "<subject>"
  Type,          // type <control> "<text>"
  Press,         // press <control>
  CtrlClick,     // ctrl-click <control>
  Choose,        // choose <control> "<text>"
  Key,           // key <control> <Enter|Escape|Tab|Up|Down|Space>
  Menu,          // menu "<text>"
  Answer,        // answer "<text>" <OK|Cancel|Yes|No>
  Expect,        // expect <control> "<text>"
  ExpectDialog,  // expect-dialog <ObjectName>
  Wait,          // wait <seconds>
  Close,         // close
  Say,           // say "<text>"
  Offline        // offline <on|off>
};

// The buttons a message box is answered with.
enum class TWalkButton { OK, Cancel, Yes, No };

// The keys a key step presses.
enum class TWalkKey { Enter, Escape, Tab, Up, Down, Space };

struct TWalkStep {
  TWalkStepKind Kind = TWalkStepKind::Compose;
  int Line = 0;         // where it stands in the script, from 1
  std::string Control;  // the object name of a control, or of the dialog of expect-dialog
  std::string Folder;   // open
  std::string Text;     // the subject of open; the text of type, choose, menu, answer, expect, say
  TWalkButton Button = TWalkButton::OK;
  TWalkKey Key = TWalkKey::Enter;
  double Seconds = 0.0;  // wait
  bool On = false;       // offline

  bool operator==(const TWalkStep&) const = default;
};

// A script that cannot run; what() reads "line 4: unknown step \"presss\"".
class EWalkScriptError : public std::runtime_error {
 public:
  EWalkScriptError(int line, const std::string& problem);
  int Line() const { return FLine; }

 private:
  int FLine;
};

// The longest wait a script may ask for, in seconds.
constexpr double kMaxWaitSeconds = 3600.0;

// Reads a whole script. One step a line; blank lines and '#' comments are skipped; texts stand in
// double quotes with \" and \\ as their only escapes. Throws EWalkScriptError at the first error.
std::vector<TWalkStep> ParseWalkScript(std::string_view text);

// The step as a script line ("type edtTo \"legal@acme.example\""); reading it gives the step back.
std::string DescribeStep(const TWalkStep& step);

std::string_view ToString(TWalkButton button);
std::string_view ToString(TWalkKey key);

}  // namespace kavex::outlookhost
