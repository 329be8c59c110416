// The scalar codecs of remoting values.
#include "platform/remoting/Values.h"

#include <charconv>
#include <cmath>
#include <ctime>
#include <limits>
#include <stdexcept>
#include <system_error>

#include "platform/windows/system/Guid.h"
#include "runtime/Base64.h"
#include "runtime/CalendarTime.h"
#include "runtime/DateTimeFormat.h"
#include "runtime/DateTimeParse.h"

namespace kavex::platform::remoting {

namespace {

// A short account of a value for error texts (long strings are cut).
std::string Describe(const Json& json) {
  // A 100-character string shows as its first 64 characters plus "...", in quotes; the cut counts
  // bytes.
  if (json.is_string()) {
    const std::string& text = json.get_ref<const std::string&>();
    return "'" + (text.size() > 64 ? text.substr(0, 64) + "..." : text) + "'";
  }
  // Numbers appear as their JSON text; other kinds appear as the library's type name, such as
  // "object" or "array".
  if (IsNumber(json)) return NumberText(json);
  return std::string(json.type_name());
}

// Gives messages such as "An Integer was expected, not 'abc'".
[[noreturn]] void Expected(std::string_view what, const Json& json) {
  throw EROInvalidMessage(std::string(what) + " was expected, not " + Describe(json));
}

// A clock time written with a zone offset, as the local time of the same moment.
TDateTime ZonedToLocal(TDateTime clock, int offsetMinutes) {
  // The clock fields are taken as a UTC calendar time; subtracting the offset gives the UTC
  // moment, e.g. 12:00 written with +120 minutes is 10:00 UTC, which is then read back in the
  // local zone.
  const TDateTimeParts p = DecodeDateTime(clock);
  std::tm utc = ToCalendarTime(p);
  std::tm local{};
  try {
    const std::time_t moment =
        TimeFromUtcCalendar(utc) - static_cast<std::time_t>(offsetMinutes) * 60;
    // A conversion failure (a runtime_error) becomes EROInvalidMessage, the pack's error for
    // unreadable values.
    local = LocalCalendarTime(moment);
  } catch (const std::runtime_error&) {
    throw EROInvalidMessage("The time cannot be turned to local time");
  }
  // std::tm counts years from 1900 and months from 0. Its times are whole seconds, so the
  // milliseconds are carried over from the parsed clock.
  return EncodeDateTime(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour,
                        local.tm_min, local.tm_sec, p.MilliSecond);
}

}  // namespace

Json IntegerCodec::Write(std::int32_t value, const TROMessageOptions&) { return Json(value); }

void IntegerCodec::Read(const Json& json, std::int32_t& value, const TROMessageOptions&) {
  if (json.is_null()) {
    value = 0;
    return;
  }
  if (json.is_number_integer()) {
    // nlohmann-json stores non-negative parsed integers as unsigned, so each storage kind needs
    // its own range check.
    const bool isUnsigned = json.is_number_unsigned();
    // Reading an unsigned value as int64 could wrap when it is above the int64 range, so the
    // signed path is skipped for it.
    const auto wide = isUnsigned ? 0 : json.get<std::int64_t>();
    if (!isUnsigned && wide >= std::numeric_limits<std::int32_t>::min() &&
        wide <= std::numeric_limits<std::int32_t>::max()) {
      value = static_cast<std::int32_t>(wide);
      return;
    }
    if (isUnsigned && json.get<std::uint64_t>() <=
                          static_cast<std::uint64_t>(std::numeric_limits<std::int32_t>::max())) {
      value = static_cast<std::int32_t>(json.get<std::uint64_t>());
      return;
    }
    // E.g. 2147483648 (unsigned, above the maximum) or -2147483649 (below the minimum) ends here.
    // A float such as 1.0 is not an integer and falls through to Expected.
    throw EROInvalidMessage(NumberText(json) + " is out of the Integer range");
  }
  Expected("An Integer", json);
}

Json BooleanCodec::Write(bool value, const TROMessageOptions&) { return Json(value); }

void BooleanCodec::Read(const Json& json, bool& value, const TROMessageOptions&) {
  if (json.is_null()) {
    value = false;
  } else if (json.is_boolean()) {
    value = json.get<bool>();
  } else {
    Expected("true or false", json);
  }
}

Json StringCodec::Write(const std::string& value, const TROMessageOptions&) { return Json(value); }

void StringCodec::Read(const Json& json, std::string& value, const TROMessageOptions&) {
  if (json.is_null()) {
    value.clear();
  } else if (json.is_string()) {
    value = json.get<std::string>();
  } else {
    Expected("A string", json);
  }
}

Json DoubleCodec::Write(double value, const TROMessageOptions&) {
  // JSON text has no form for NaN or infinity, so such a value is refused instead of being
  // written.
  if (!std::isfinite(value)) throw EROInvalidMessage("A Double that is not finite cannot be sent");
  return Json(value);
}

void DoubleCodec::Read(const Json& json, double& value, const TROMessageOptions&) {
  if (json.is_null()) {
    value = 0;
    return;
  }
  if (!IsNumber(json)) Expected("A Double", json);
  // The number is parsed again from its text, and the whole text must be consumed. Text such as
  // 1e400 makes from_chars report out of range and is refused.
  const std::string text = NumberText(json);
  double parsed = 0;
  const auto result = std::from_chars(text.data(), text.data() + text.size(), parsed);
  if (result.ec != std::errc() || result.ptr != text.data() + text.size()) {
    throw EROInvalidMessage(text + " is out of the Double range");
  }
  value = parsed;
}

// The exact decimal text of a number or of a string holding one; never through a double.
static std::string DecimalText(const Json& json, const char* what) {
  // A string such as "12.3456" is accepted as well as a bare number; its text is handed on to
  // TryParse unchanged.
  if (IsNumber(json)) return NumberText(json);
  if (json.is_string()) return json.get<std::string>();
  Expected(what, json);
}

Json CurrencyCodec::Write(const Currency& value, const TROMessageOptions&) {
  // The node is built from the value's own text.
  return NumberNode(value.ToString());
}

void CurrencyCodec::Read(const Json& json, Currency& value, const TROMessageOptions&) {
  if (json.is_null()) {
    value = Currency();
    return;
  }
  const std::string text = DecimalText(json, "A Currency");
  if (!Currency::TryParse(text, value)) {
    throw EROInvalidMessage("'" + text + "' is not a valid Currency");
  }
}

Json DecimalCodec::Write(const Decimal& value, const TROMessageOptions&) {
  return NumberNode(value.ToString());
}

void DecimalCodec::Read(const Json& json, Decimal& value, const TROMessageOptions&) {
  if (json.is_null()) {
    value = Decimal();
    return;
  }
  const std::string text = DecimalText(json, "A Decimal");
  if (!Decimal::TryParse(text, value)) {
    throw EROInvalidMessage("'" + text + "' is not a valid Decimal");
  }
}

Json DateTimeCodec::Write(TDateTime value, const TROMessageOptions&) {
  try {
    // A value that cannot be formatted is reported as the pack's EROInvalidMessage, not as
    // EConvertError.
    return Json(DateTimeToISO(value));
  } catch (const EConvertError& e) {
    throw EROInvalidMessage(e.what());
  }
}

void DateTimeCodec::Read(const Json& json, TDateTime& value, const TROMessageOptions&) {
  if (json.is_null()) {
    value = 0;
    return;
  }
  if (!json.is_string()) Expected("A date and time", json);
  std::optional<int> offset;
  TDateTime clock = 0;
  // offset is filled only when the text carries "Z" or an offset; without one, the clock is used
  // as local time as it stands.
  if (!TryISOToDateTime(json.get_ref<const std::string&>(), clock, &offset)) {
    throw EROInvalidMessage(Describe(json) + " is not a date and time (yyyy-mm-ddThh:nn:ss.zzz)");
  }
  try {
    value = offset ? ZonedToLocal(clock, *offset) : clock;
  } catch (const EConvertError& e) {
    throw EROInvalidMessage(Describe(json) + ": " + e.what());
  }
}

Json GuidCodec::Write(const std::string& value, const TROMessageOptions&) {
  // Empty text stands for the null GUID and is written as kNullGuid.
  if (value.empty()) return Json(std::string(kNullGuid));
  const auto guid = windows::TryStringToGUID(value);
  if (!guid) throw EROInvalidMessage("'" + value + "' is not a GUID");
  // Any accepted input form is written again in GUIDToString's form.
  return Json(windows::GUIDToString(*guid));
}

void GuidCodec::Read(const Json& json, std::string& value, const TROMessageOptions&) {
  // Both null and "" read as kNullGuid, so a successful read never leaves value empty.
  if (json.is_null() || (json.is_string() && json.get_ref<const std::string&>().empty())) {
    value = kNullGuid;
    return;
  }
  if (!json.is_string()) Expected("A GUID", json);
  const auto guid = windows::TryStringToGUID(json.get_ref<const std::string&>());
  if (!guid) throw EROInvalidMessage(Describe(json) + " is not a GUID");
  // The stored text is in one form, whatever case or braces arrived.
  value = windows::GUIDToString(*guid);
}

Json BinaryCodec::Write(const std::string& value, const TROMessageOptions&) {
  return Json(Base64Encode(value));
}

void BinaryCodec::Read(const Json& json, std::string& value, const TROMessageOptions&) {
  if (json.is_null()) {
    value.clear();
    return;
  }
  if (!json.is_string()) Expected("Base64 text", json);
  try {
    // A decoding failure is reported as EROInvalidMessage naming the base64 problem; value is left
    // unchanged then.
    value = Base64Decode(json.get_ref<const std::string&>());
  } catch (const EConvertError& e) {
    throw EROInvalidMessage(std::string("Binary data is not valid base64: ") + e.what());
  }
}

}  // namespace kavex::platform::remoting
