// The value Outlook's late-bound members take and answer: empty, text, integer, number, yes/no or
// an error code (what an OLE variant carries for these members).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <variant>

#include "platform/outlook/OleError.h"

namespace kavex::platform::outlook {

class Variant {
 public:
  enum class Kind { Empty, Text, Integer, Double, Boolean, Error };

  Variant() = default;
  Variant(std::string text) : value_(std::move(text)) {}
  Variant(std::string_view text) : value_(std::string(text)) {}
  Variant(const char* text) : value_(std::string(text)) {}
  Variant(std::int32_t number) : value_(number) {}
  Variant(double number) : value_(number) {}
  Variant(bool flag) : value_(flag) {}
  // An error element, as GetProperties answers for a property that is absent.
  static Variant Error(HRESULT code);

  Kind kind() const { return static_cast<Kind>(value_.index()); }
  bool IsEmpty() const { return kind() == Kind::Empty; }
  bool IsError() const { return kind() == Kind::Error; }
  // The code of an error element; raises EConvertError for any other kind.
  HRESULT ErrorCode() const;

  // Conversions as OLE automation makes them (yes/no is -1 or 0 as a number, "True"/"False" as
  // text). A value that does not convert, and any error element, raises EConvertError.
  std::string ToText() const;
  std::int32_t ToInteger() const;
  double ToDouble() const;
  bool ToBoolean() const;

  friend bool operator==(const Variant&, const Variant&) = default;

 private:
  struct ErrorValue {
    HRESULT code;
    friend bool operator==(const ErrorValue&, const ErrorValue&) = default;
  };
  std::variant<std::monostate, std::string, std::int32_t, double, bool, ErrorValue> value_;
};

std::string_view ToString(Variant::Kind kind);

}  // namespace kavex::platform::outlook
