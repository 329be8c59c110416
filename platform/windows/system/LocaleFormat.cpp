// Windows-style format settings from a locale's C-library facts, and the injection point.
#include "platform/windows/system/LocaleFormat.h"

#include <cctype>
#include <functional>
#include <mutex>
#include <string_view>
#include <vector>

namespace kavex::platform::windows {
namespace {

// Other marks conversions that have no pattern letter (zones, week numbers). Build can then drop
// them together with their separators.
enum class Part { Literal, Date, Hour, Minute, Second, AmPm, Other };

struct Token {
  Part Kind;
  std::string Text;
};

// Adjacent literal characters merge into one token, so Build and SeparatorBetween see the whole
// text between two parts at once. For example, "%d. %m" gives Date "dd", Literal ". ", Date "MM".
void AddLiteral(std::vector<Token>& tokens, std::string_view text) {
  if (!tokens.empty() && tokens.back().Kind == Part::Literal) {
    tokens.back().Text += text;
  } else {
    tokens.push_back({Part::Literal, std::string(text)});
  }
}

// Splits a strftime format into the record's pattern letters and the literal text between them.
void Tokenize(std::string_view format, const LocaleFacts& facts, int depth,
              std::vector<Token>& tokens) {
  // Formats that refer to other formats (%x, %D, %r, ...) are expanded into the same token list.
  // The depth limit of 4 stops a locale format that refers to itself, such as a D_FMT containing
  // %x, from recursing forever; past the limit the reference adds nothing.
  const auto expand = [&](std::string_view inner) {
    if (depth < 4) Tokenize(inner, facts, depth + 1, tokens);
  };
  for (std::size_t i = 0; i < format.size(); ++i) {
    if (format[i] != '%') {
      AddLiteral(tokens, format.substr(i, 1));
      continue;
    }
    // The flags '-' and '_' turn off zero padding, so "%-d" gives "d" instead of "dd". The flags
    // '0', '^' and '#' are skipped without effect.
    bool unpadded = false;
    while (++i < format.size() &&
           std::string_view("-_0^#").find(format[i]) != std::string_view::npos) {
      unpadded = unpadded || format[i] == '-' || format[i] == '_';
    }
    while (i < format.size() && std::isdigit(static_cast<unsigned char>(format[i]))) ++i;
    if (i < format.size() && (format[i] == 'E' || format[i] == 'O')) ++i;
    // A '%' at the end of the format, possibly followed by flags, adds nothing.
    if (i >= format.size()) break;
    switch (format[i]) {
      case 'a':
        tokens.push_back({Part::Date, "ddd"});
        break;
      case 'A':
        tokens.push_back({Part::Date, "dddd"});
        break;
      case 'b':
      case 'h':
        tokens.push_back({Part::Date, "MMM"});
        break;
      case 'B':
        tokens.push_back({Part::Date, "MMMM"});
        break;
      case 'd':
        tokens.push_back({Part::Date, unpadded ? "d" : "dd"});
        break;
      case 'e':
        tokens.push_back({Part::Date, "d"});
        break;
      case 'm':
        tokens.push_back({Part::Date, unpadded ? "M" : "MM"});
        break;
      case 'y':
        tokens.push_back({Part::Date, "yy"});
        break;
      case 'Y':
        tokens.push_back({Part::Date, "yyyy"});
        break;
      case 'D':
        expand("%m/%d/%y");
        break;
      case 'F':
        expand("%Y-%m-%d");
        break;
      case 'x':
        expand(facts.DateFormat);
        break;
      case 'H':
      case 'I':
        tokens.push_back({Part::Hour, unpadded ? "h" : "hh"});
        break;
      case 'k':
      case 'l':
        // %k and %l are space-padded hours, so they map to the unpadded "h".
        tokens.push_back({Part::Hour, "h"});
        break;
      case 'M':
        tokens.push_back({Part::Minute, "nn"});
        break;
      case 'S':
        tokens.push_back({Part::Second, "ss"});
        break;
      case 'p':
      case 'P':
        // %p and %P both become one AMPM part; their difference in case is lost.
        tokens.push_back({Part::AmPm, "AMPM"});
        break;
      case 'T':
        expand("%H:%M:%S");
        break;
      case 'R':
        expand("%H:%M");
        break;
      case 'r':
        // Without a T_FMT_AMPM in the locale, %r uses the POSIX definition.
        expand(facts.TimeFormatAmPm.empty() ? "%I:%M:%S %p" : facts.TimeFormatAmPm);
        break;
      case 'X':
        expand(facts.TimeFormat);
        break;
      case '%':
        AddLiteral(tokens, "%");
        break;
      default:
        tokens.push_back({Part::Other, {}});
        break;  // zone, week numbers, ...
    }
  }
}

// Starts the recursion at depth 0 with a fresh list.
std::vector<Token> Tokenize(std::string_view format, const LocaleFacts& facts) {
  std::vector<Token> tokens;
  Tokenize(format, facts, 0, tokens);
  return tokens;
}

// Letters in literal text would read as pattern letters: they go in double quotes.
std::string QuoteLiteral(std::string_view text) {
  std::string result;
  bool quoted = false;
  for (const char c : text) {
    const bool letter = std::isalpha(static_cast<unsigned char>(c)) != 0;
    if (letter != quoted) {
      result += '"';
      quoted = letter;
    }
    result += c;
  }
  if (quoted) result += '"';
  return result;
}

// Joins the kept parts. Literal text stays when it leads to a kept part after something was kept,
// or trails a kept part at the end, so separators of dropped parts go with them.
std::string Build(const std::vector<Token>& tokens, const std::function<bool(Part)>& keep) {
  std::string pattern;
  bool anyKept = false;
  const Token* previous = nullptr;
  for (std::size_t i = 0; i < tokens.size(); ++i) {
    const Token& token = tokens[i];
    if (token.Kind != Part::Literal) {
      if (keep(token.Kind)) {
        pattern += token.Text;
        anyKept = true;
      }
      // previous follows the last part even when it was dropped, so a literal at the end trails
      // only a part that was itself kept.
      previous = &token;
      continue;
    }
    const Token* next = i + 1 < tokens.size() ? &tokens[i + 1] : nullptr;
    // A leading literal (no part before it) stays whenever the next part is kept. A literal
    // between parts stays only once some part has been kept, so separators in front of the first
    // kept part are dropped.
    const bool stays = next != nullptr ? keep(next->Kind) && (previous == nullptr || anyKept)
                                       : previous != nullptr && keep(previous->Kind);
    if (stays) pattern += QuoteLiteral(token.Text);
  }
  while (!pattern.empty() && pattern.back() == ' ') pattern.pop_back();
  return pattern;
}

// The one-character separator between two parts of the given kinds, if the locale has one.
std::optional<char> SeparatorBetween(const std::vector<Token>& tokens, Part before, Part after) {
  // Only a literal directly between a part of kind before and one of kind after is checked.
  // Leading spaces are skipped, and the first remaining char counts only if it is ASCII
  // punctuation. For example, "%d.%m.%Y" gives '.', while "%d %B" gives nothing because its
  // literal holds only a space.
  for (std::size_t i = 1; i + 1 < tokens.size(); ++i) {
    if (tokens[i].Kind != Part::Literal || tokens[i - 1].Kind != before ||
        tokens[i + 1].Kind != after) {
      continue;
    }
    const std::string& text = tokens[i].Text;
    const auto first = text.find_first_not_of(' ');
    if (first == std::string::npos) continue;
    const auto c = static_cast<unsigned char>(text[first]);
    if (c < 0x80 && std::ispunct(c)) return static_cast<char>(c);
  }
  return std::nullopt;
}

// The record holds one-byte separators: no-break and thin spaces become a space, the typographic
// apostrophe an apostrophe; anything else that is not one ASCII character keeps the default.
char SingleCharacter(std::string_view text, char fallback) {
  // A single ASCII byte is taken as is. Empty text, such as a locale with no thousands separator,
  // keeps the fallback.
  if (text.size() == 1 && static_cast<unsigned char>(text[0]) < 0x80) return text[0];
  if (text == "\xC2\xA0" || text == "\xE2\x80\xAF" || text == "\xE2\x80\x89") return ' ';
  if (text == "\xE2\x80\x99") return '\'';
  return fallback;
}

// Windows' negative currency format for symbol position, space and sign position (POSIX terms).
std::optional<int> NegativeCurrencyFormat(int precedes, int space, int signPosition) {
  // Indexed [symbol precedes][separated by space][POSIX sign position 0..4]. Any nonzero precedes
  // or space value counts as 1, so sep_by_space 2 reads like 1. For example, precedes 1, space 0,
  // position 1 gives kFormats[1][0][1] = 1.
  static constexpr int kFormats[2][2][5] = {
      {{4, 5, 7, 6, 7}, {15, 8, 10, 13, 10}},  // symbol after the amount
      {{0, 1, 3, 1, 2}, {14, 9, 11, 9, 12}},   // symbol before the amount
  };
  // -1 (unspecified) or a position outside 0..4 gives nullopt, and the caller keeps the record's
  // value.
  if (precedes < 0 || space < 0 || signPosition < 0 || signPosition > 4) return std::nullopt;
  return kFormats[precedes != 0][space != 0][signPosition];
}

// gMutex guards both optionals. gInjected overrides everything; gUser caches the user's settings
// after the first read.
std::mutex gMutex;
std::optional<TFormatSettings> gInjected;
std::optional<TFormatSettings> gUser;

}  // namespace

TFormatSettings FormatSettingsFromLocaleFacts(const LocaleFacts& facts) {
  TFormatSettings settings;
  // Each category is mapped only when it is not C/POSIX; otherwise the record's defaults stay.
  if (!facts.TimeIsPosix) {
    const auto dateTokens = Tokenize(facts.DateFormat, facts);
    const auto timeTokens =
        Tokenize(facts.TimeFormat.empty() ? facts.TimeFormatAmPm : facts.TimeFormat, facts);
    const auto isDate = [](Part part) { return part == Part::Date; };
    const auto isTime = [](Part part) {
      return part == Part::Hour || part == Part::Minute || part == Part::Second ||
             part == Part::AmPm;
    };
    const auto isShortTime = [&](Part part) { return isTime(part) && part != Part::Second; };
    // A Build that keeps nothing, for example from an empty format, leaves the record's default in
    // place.
    const auto keepUnlessEmpty = [](std::string& field, std::string value) {
      if (!value.empty()) field = std::move(value);
    };
    keepUnlessEmpty(settings.ShortDateFormat, Build(dateTokens, isDate));
    // The long date comes from the full date-and-time format with only date parts kept, so its
    // time, zone and their separators are dropped.
    keepUnlessEmpty(settings.LongDateFormat, Build(Tokenize(facts.DateTimeFormat, facts), isDate));
    keepUnlessEmpty(settings.LongTimeFormat, Build(timeTokens, isTime));
    // The short time is the long time without seconds and without the separator that led to them.
    keepUnlessEmpty(settings.ShortTimeFormat, Build(timeTokens, isShortTime));
    settings.DateSeparator =
        SeparatorBetween(dateTokens, Part::Date, Part::Date).value_or(settings.DateSeparator);
    settings.TimeSeparator =
        SeparatorBetween(timeTokens, Part::Hour, Part::Minute).value_or(settings.TimeSeparator);
    // The AM/PM strings are copied even when empty.
    settings.TimeAMString = facts.AmString;
    settings.TimePMString = facts.PmString;
  }
  if (!facts.NumericIsPosix) {
    settings.DecimalSeparator = SingleCharacter(facts.DecimalPoint, settings.DecimalSeparator);
    settings.ThousandSeparator = SingleCharacter(facts.ThousandsSep, settings.ThousandSeparator);
    // Windows lists with ';' where the comma is the decimal separator.
    settings.ListSeparator = settings.DecimalSeparator == ',' ? ';' : ',';
  }
  if (!facts.MonetaryIsPosix) {
    if (!facts.CurrencySymbol.empty()) settings.CurrencyString = facts.CurrencySymbol;
    // -1 (unspecified) and counts above 10 keep the default number of decimals.
    if (facts.FracDigits >= 0 && facts.FracDigits <= 10)
      settings.CurrencyDecimals = facts.FracDigits;
    if (facts.PositiveSymbolPrecedes >= 0 && facts.PositiveSepBySpace >= 0) {
      // Symbol first gives 0 and symbol after gives 1; a space adds 2. For example, an amount then
      // a space then the symbol gives 1 + 2 = 3.
      settings.CurrencyFormat =
          (facts.PositiveSymbolPrecedes != 0 ? 0 : 1) + (facts.PositiveSepBySpace != 0 ? 2 : 0);
    }
    settings.NegCurrFormat =
        NegativeCurrencyFormat(facts.NegativeSymbolPrecedes, facts.NegativeSepBySpace,
                               facts.NegativeSignPosition)
            .value_or(settings.NegCurrFormat);
  }
  return settings;
}

TFormatSettings GetFormatSettings() {
  std::lock_guard lock(gMutex);
  // Injected settings win. Otherwise the user's settings are read on the first call and cached, so
  // later calls do not see changes to the environment's locale.
  if (gInjected) return *gInjected;
  // Read under the lock, so concurrent first calls read the locale only once.
  if (!gUser) gUser = ReadUserFormatSettings();
  return *gUser;
}

void SetFormatSettings(const TFormatSettings& settings) {
  std::lock_guard lock(gMutex);
  // Replaces any earlier injection, including one made by a live ScopedFormatSettings.
  gInjected = settings;
}

void ResetFormatSettings() {
  std::lock_guard lock(gMutex);
  // After a reset, the cached user settings apply again.
  gInjected.reset();
}

ScopedFormatSettings::ScopedFormatSettings(const TFormatSettings& settings) {
  std::lock_guard lock(gMutex);
  // Saves whatever was injected before, possibly nothing, and the destructor puts it back. Nested
  // scopes must therefore end in reverse order, and a Set or Reset made during the scope is
  // overwritten when the scope ends.
  FPrevious = gInjected;
  gInjected = settings;
}

ScopedFormatSettings::~ScopedFormatSettings() {
  std::lock_guard lock(gMutex);
  gInjected = FPrevious;
}

}  // namespace kavex::platform::windows
