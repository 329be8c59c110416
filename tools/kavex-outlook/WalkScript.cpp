// Reading and writing the walk-through script: lines, words, quoted texts, steps.
#include "tools/kavex-outlook/WalkScript.h"

#include <array>
#include <charconv>
#include <optional>
#include <system_error>

#include "runtime/Utf8.h"

namespace kavex::outlookhost {
namespace {

// One word of a line: a bare word, or a text that stood in double quotes.
struct TToken {
  // StepOf uses this to tell a Text argument from every other kind, so a quoted word is never
  // taken as a control, button, key, seconds or switch, and a bare word is never taken as text.
  bool Quoted = false;
  std::string Text;
};

// What a step takes after its name.
enum class TArg { Control, Text, Button, Key, Seconds, Switch };

// One step's grammar: the word that begins its line, the kind it parses to, and its arguments in
// order. StepOf reads lines through it and DescribeStep writes them back from it, so the two
// directions cannot drift apart.
struct TStepForm {
  std::string_view Name;
  TWalkStepKind Kind;
  std::vector<TArg> Args;
};

// A function-local static built on the first call and shared by the parser and the writer. Names
// must stay unique because StepOf keeps the last name match and DescribeStep the first kind match;
// each kind also needs exactly one form, or DescribeStep returns an empty line.
const std::vector<TStepForm>& StepForms() {
  static const std::vector<TStepForm> forms{
      {"compose", TWalkStepKind::Compose, {}},
      {"open", TWalkStepKind::Open, {TArg::Text, TArg::Text}},
      {"type", TWalkStepKind::Type, {TArg::Control, TArg::Text}},
      {"press", TWalkStepKind::Press, {TArg::Control}},
      {"ctrl-click", TWalkStepKind::CtrlClick, {TArg::Control}},
      {"choose", TWalkStepKind::Choose, {TArg::Control, TArg::Text}},
      {"key", TWalkStepKind::Key, {TArg::Control, TArg::Key}},
      {"menu", TWalkStepKind::Menu, {TArg::Text}},
      {"answer", TWalkStepKind::Answer, {TArg::Text, TArg::Button}},
      {"expect", TWalkStepKind::Expect, {TArg::Control, TArg::Text}},
      {"expect-dialog", TWalkStepKind::ExpectDialog, {TArg::Control}},
      {"wait", TWalkStepKind::Wait, {TArg::Seconds}},
      {"close", TWalkStepKind::Close, {}},
      {"say", TWalkStepKind::Say, {TArg::Text}},
      {"offline", TWalkStepKind::Offline, {TArg::Switch}}};
  return forms;
}

// The only values StepOf tries against ToString when it reads a button or key word. A value left
// out of these arrays cannot be written in a script.
constexpr std::array<TWalkButton, 4> kButtons{TWalkButton::OK, TWalkButton::Cancel,
                                              TWalkButton::Yes, TWalkButton::No};
constexpr std::array<TWalkKey, 6> kKeys{TWalkKey::Enter, TWalkKey::Escape, TWalkKey::Tab,
                                        TWalkKey::Up,    TWalkKey::Down,   TWalkKey::Space};

// Wraps the text in double quotes and puts a backslash before each quote and backslash, the
// inverse of how Tokens reads a quoted word; a"b becomes "a\"b".
std::string Quote(std::string_view text) {
  std::string out = "\"";
  for (char c : text) {
    if (c == '"' || c == '\\') out += '\\';
    out += c;
  }
  return out + "\"";
}

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// Only ASCII letters, digits and underscore may form a control name. Any other byte, including
// every byte of a multi-byte UTF-8 character, makes the name wrong.
bool IsNameChar(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

// A line must be well-formed UTF-8 without control characters other than tabs.
std::optional<std::string> LineProblem(std::string_view line) {
  // NextUtf8CodePoint advances pos, so each pass checks one code point and start..pos spans its
  // bytes.
  for (std::size_t pos = 0; pos < line.size();) {
    const std::size_t start = pos;
    const char32_t cp = NextUtf8CodePoint(line, pos);
    // kReplacementChar comes back both for undecodable bytes and for that three-byte sequence
    // written literally. The line is rejected only when the consumed bytes differ from it.
    if (cp == kReplacementChar && line.substr(start, pos - start) != "\xEF\xBF\xBD") {
      return "the line is not UTF-8 text";
    }
    // Tabs pass because they separate words. The carriage return of a CRLF line is removed by
    // ParseWalkScript before this check runs.
    if ((cp < 0x20 && cp != '\t') || cp == 0x7F) return "the line holds a control character";
  }
  return std::nullopt;
}

// Splits a line into words at blanks and stops at a '#' that begins a word. A '#' inside a bare
// word or a quoted text is ordinary content. number is used only in error messages.
std::vector<TToken> Tokens(std::string_view line, int number) {
  std::vector<TToken> tokens;
  std::size_t pos = 0;
  while (true) {
    while (pos < line.size() && IsBlank(line[pos])) ++pos;
    // A blank line, or a line whose rest is a comment, ends here; the result may be empty, and
    // ParseWalkScript then skips the line.
    if (pos == line.size() || line[pos] == '#') return tokens;
    TToken token;
    if (line[pos] == '"') {
      token.Quoted = true;
      ++pos;
      bool closed = false;
      while (pos < line.size()) {
        const char c = line[pos++];
        if (c == '"') {
          closed = true;
          break;
        }
        if (c == '\\') {
          // A backslash as the line's last character leaves closed false, so the error below
          // reports the missing closing quote.
          if (pos == line.size()) break;
          const char escaped = line[pos++];
          if (escaped != '"' && escaped != '\\') {
            throw EWalkScriptError(number, std::string("unknown escape \\") + escaped +
                                               " in a text (only \\\" and \\\\)");
          }
          token.Text += escaped;
        } else {
          token.Text += c;
        }
      }
      if (!closed) throw EWalkScriptError(number, "a text has no closing quote");
      // "a""b" and "a"b are rejected, so a text is always a whole word of its own.
      if (pos < line.size() && !IsBlank(line[pos]) && line[pos] != '#') {
        throw EWalkScriptError(number, "a blank must follow the closing quote of a text");
      }
    } else {
      while (pos < line.size() && !IsBlank(line[pos])) {
        // A quote inside a bare word is an error rather than the start of a new token, so x"y" is
        // never read as two words.
        if (line[pos] == '"') {
          throw EWalkScriptError(number, "a quote inside the word \"" + token.Text + "\"");
        }
        token.Text += line[pos++];
      }
    }
    tokens.push_back(std::move(token));
  }
}

// Accepts only plain decimals such as "30" or "1.5". "-1", "1e3", ".5", "5." and "1.2.3" give
// nullopt, as does anything above kMaxWaitSeconds, so "3600" passes and "3600.5" does not.
std::optional<double> SecondsOf(const std::string& word) {
  // Digits with at most one inner point: no signs, exponents, infinities or locale.
  std::size_t points = 0;
  for (char c : word) {
    if (c == '.') {
      ++points;
    } else if (c < '0' || c > '9') {
      return std::nullopt;
    }
  }
  if (word.empty() || points > 1 || word.front() == '.' || word.back() == '.') return std::nullopt;
  double value = 0.0;
  const auto [end, error] =
      std::from_chars(word.data(), word.data() + word.size(), value, std::chars_format::fixed);
  // from_chars must consume the whole word, and the upper bound here keeps SecondsOf in line with
  // the 0 to 3600 range that ArgNeed states.
  if (error != std::errc() || end != word.data() + word.size() || value > kMaxWaitSeconds) {
    return std::nullopt;
  }
  return value;
}

// The wording that follows "needs" in StepOf's messages, one phrase for each argument kind.
std::string ArgNeed(TArg arg) {
  switch (arg) {
    case TArg::Control:
      return "a control name";
    case TArg::Text:
      return "a text in double quotes";
    case TArg::Button:
      return "a button (OK, Cancel, Yes or No)";
    case TArg::Key:
      return "a key (Enter, Escape, Tab, Up, Down or Space)";
    case TArg::Seconds:
      return "a number of seconds (0 to 3600)";
    case TArg::Switch:
      return "on or off";
  }
  return {};
}

// Finds the form whose name equals the first token, then checks each later token against the
// form's arguments in order and fills the step. A missing, extra or wrong token throws
// EWalkScriptError with the line number.
TWalkStep StepOf(const std::vector<TToken>& tokens, int number) {
  const TToken& head = tokens.front();
  if (head.Quoted) throw EWalkScriptError(number, "a step begins with its name, not with a text");
  const TStepForm* form = nullptr;
  for (const TStepForm& candidate : StepForms()) {
    if (candidate.Name == head.Text) form = &candidate;
  }
  if (form == nullptr) throw EWalkScriptError(number, "unknown step " + Quote(head.Text));
  // A std::string, so that the messages below can be joined with +.
  const std::string name(form->Name);

  TWalkStep step;
  step.Kind = form->Kind;
  step.Line = number;
  std::vector<std::string> texts;
  for (std::size_t i = 0; i < form->Args.size(); ++i) {
    const TArg arg = form->Args[i];
    // Token i+1 holds argument i because token 0 is the step name. Running out gives, for example,
    // "type needs a text in double quotes".
    if (i + 1 >= tokens.size()) throw EWalkScriptError(number, name + " needs " + ArgNeed(arg));
    const TToken& token = tokens[i + 1];
    const auto wrong = [&] {
      return EWalkScriptError(number, name + " needs " + ArgNeed(arg) + ", not " +
                                          (token.Quoted ? "the text " : "") + Quote(token.Text));
    };
    // Text arguments must be quoted and every other kind must be bare: type edtTo "x" passes,
    // while type "edtTo" "x" fails on the control.
    if (token.Quoted != (arg == TArg::Text)) throw wrong();
    switch (arg) {
      case TArg::Control:
        if (token.Text.empty()) throw wrong();
        for (char c : token.Text) {
          if (!IsNameChar(c)) throw wrong();
        }
        step.Control = token.Text;
        break;
      case TArg::Text:
        texts.push_back(token.Text);
        break;
      case TArg::Button: {
        bool known = false;
        // Compared with ToString's exact spelling, case included, so "ok" is no button.
        for (TWalkButton button : kButtons) {
          if (ToString(button) == token.Text) {
            step.Button = button;
            known = true;
          }
        }
        if (!known) throw wrong();
        break;
      }
      case TArg::Key: {
        bool known = false;
        for (TWalkKey key : kKeys) {
          if (ToString(key) == token.Text) {
            step.Key = key;
            known = true;
          }
        }
        if (!known) throw wrong();
        break;
      }
      case TArg::Seconds: {
        const std::optional<double> seconds = SecondsOf(token.Text);
        if (!seconds) throw wrong();
        step.Seconds = *seconds;
        break;
      }
      case TArg::Switch:
        if (token.Text != "on" && token.Text != "off") throw wrong();
        step.On = token.Text == "on";
        break;
    }
  }
  // Only the first token past the form's arguments is named in the error.
  if (tokens.size() > form->Args.size() + 1) {
    const TToken& extra = tokens[form->Args.size() + 1];
    throw EWalkScriptError(number, "too much after " + name + ": " +
                                       (extra.Quoted ? "the text " : "") + Quote(extra.Text));
  }
  // Texts are collected in order. open takes two, the folder first and then the subject; every
  // other form takes at most one, which goes to Text.
  if (step.Kind == TWalkStepKind::Open) {
    step.Folder = texts.at(0);
    step.Text = texts.at(1);
  } else if (!texts.empty()) {
    step.Text = texts.front();
  }
  return step;
}

}  // namespace

// The line number goes both into what(), as a "line N: " prefix, and into Line() for callers.
EWalkScriptError::EWalkScriptError(int line, const std::string& problem)
    : std::runtime_error("line " + std::to_string(line) + ": " + problem), FLine(line) {}

// Splits on '\n' and drops one trailing '\r', so LF and CRLF scripts read the same. Blank and
// comment lines are numbered too, so error lines match an editor's.
std::vector<TWalkStep> ParseWalkScript(std::string_view text) {
  // A byte-order mark some editors write is no part of the first step.
  if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
  std::vector<TWalkStep> steps;
  int number = 0;
  while (!text.empty()) {
    ++number;
    const std::size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    // With no newline left, the rest is the last line. A final newline ends the loop without
    // adding an empty line.
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (const auto problem = LineProblem(line)) throw EWalkScriptError(number, *problem);
    const std::vector<TToken> tokens = Tokens(line, number);
    if (!tokens.empty()) steps.push_back(StepOf(tokens, number));
  }
  return steps;
}

// Finds the form by kind and writes its name, then each argument in form order after a single
// blank. Texts go through Quote so ParseWalkScript reads the line back as the same step; for open,
// the first text is Folder and the second is Text.
std::string DescribeStep(const TWalkStep& step) {
  for (const TStepForm& form : StepForms()) {
    if (form.Kind != step.Kind) continue;
    std::string line(form.Name);
    std::size_t textIndex = 0;
    for (TArg arg : form.Args) {
      line += ' ';
      switch (arg) {
        case TArg::Control:
          line += step.Control;
          break;
        case TArg::Text:
          line +=
              Quote(step.Kind == TWalkStepKind::Open && textIndex == 0 ? step.Folder : step.Text);
          ++textIndex;
          break;
        case TArg::Button:
          line += ToString(step.Button);
          break;
        case TArg::Key:
          line += ToString(step.Key);
          break;
        case TArg::Seconds: {
          // Fixed format without a precision gives the shortest text that reads back to the same
          // double, such as "1.5" for 1.5, and never an exponent, which SecondsOf would reject.
          std::array<char, 64> buffer{};
          const auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(),
                                            step.Seconds, std::chars_format::fixed);
          line.append(buffer.data(), result.ptr);
          break;
        }
        case TArg::Switch:
          line += step.On ? "on" : "off";
          break;
      }
    }
    return line;
  }
  // Reached only for a kind that has no form in StepForms.
  return {};
}

// These spellings are both what scripts must write and what DescribeStep prints, so changing one
// changes the script language.
std::string_view ToString(TWalkButton button) {
  switch (button) {
    case TWalkButton::OK:
      return "OK";
    case TWalkButton::Cancel:
      return "Cancel";
    case TWalkButton::Yes:
      return "Yes";
    case TWalkButton::No:
      return "No";
  }
  return {};
}

std::string_view ToString(TWalkKey key) {
  switch (key) {
    case TWalkKey::Enter:
      return "Enter";
    case TWalkKey::Escape:
      return "Escape";
    case TWalkKey::Tab:
      return "Tab";
    case TWalkKey::Up:
      return "Up";
    case TWalkKey::Down:
      return "Down";
    case TWalkKey::Space:
      return "Space";
  }
  return {};
}

}  // namespace kavex::outlookhost
