// The bus payload's text form.
#include "src/diagnostics/TorVariant.h"

#include "platform/windows/system/LocaleFormat.h"
#include "src/diagnostics/Format.h"

namespace kavex {

TorVariant TorVariant::Null() {
  TorVariant value;
  // Distinct from the default Unassigned state: both give "" from AsString, but they compare
  // unequal.
  value.FValue = NullValue{};
  return value;
}

std::string TorVariant::AsString() const {
  // Kind is the variant's index, so Kind's order must match FValue's alternatives.
  switch (VarType()) {
    case Kind::Unassigned:
    case Kind::Null:
      return {};
    case Kind::Boolean:
      return std::get<bool>(FValue) ? "True" : "False";
    case Kind::Integer:
      // Integers ignore format settings, so -42 gives "-42".
      return std::to_string(std::get<std::int64_t>(FValue));
    case Kind::Double:
      return FloatToStr(std::get<double>(FValue), platform::windows::GetFormatSettings());
    case Kind::Text:
      return std::get<std::string>(FValue);
  }
  // Reached only for a Kind outside the enumerators.
  return {};
}

}  // namespace kavex
