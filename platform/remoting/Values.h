// Remoting values as JSON: one codec per kind, records by field table, parameters.
#pragma once

// Include only from the remoting and contract .cpp files (it brings in nlohmann-json).

#include <concepts>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "platform/remoting/Decimal.h"
#include "platform/remoting/Enumerations.h"
#include "platform/remoting/Json.h"
#include "platform/remoting/MessageOptions.h"
#include "platform/remoting/RemotingErrors.h"
#include "runtime/Currency.h"
#include "runtime/DateTime.h"

namespace kavex::platform::remoting {

// Every codec: static Json Write(const T&, const TROMessageOptions&) and
// static void Read(const Json&, T&, const TROMessageOptions&). A JSON null reads as the kind's
// default; a value of the wrong form raises EROInvalidMessage.

struct IntegerCodec {
  static Json Write(std::int32_t value, const TROMessageOptions&);
  static void Read(const Json& json, std::int32_t& value, const TROMessageOptions&);
};

struct BooleanCodec {
  static Json Write(bool value, const TROMessageOptions&);
  static void Read(const Json& json, bool& value, const TROMessageOptions&);
};

struct StringCodec {
  static Json Write(const std::string& value, const TROMessageOptions&);
  static void Read(const Json& json, std::string& value, const TROMessageOptions&);
};

struct DoubleCodec {
  static Json Write(double value, const TROMessageOptions&);
  static void Read(const Json& json, double& value, const TROMessageOptions&);
};

// A number with at most four decimals from the exact text; a string holding one is read too.
struct CurrencyCodec {
  static Json Write(const Currency& value, const TROMessageOptions&);
  static void Read(const Json& json, Currency& value, const TROMessageOptions&);
};

struct DecimalCodec {
  static Json Write(const Decimal& value, const TROMessageOptions&);
  static void Read(const Json& json, Decimal& value, const TROMessageOptions&);
};

// "yyyy-mm-ddThh:nn:ss.zzz" local time; a time read with "Z" or an offset is turned to local time.
struct DateTimeCodec {
  static Json Write(TDateTime value, const TROMessageOptions&);
  static void Read(const Json& json, TDateTime& value, const TROMessageOptions&);
};

// A GUID held as text: written "{XXXXXXXX-...}" in upper case, read in any case with or without
// braces. Empty text stands for the null GUID.
struct GuidCodec {
  static constexpr std::string_view kNullGuid = "{00000000-0000-0000-0000-000000000000}";
  static Json Write(const std::string& value, const TROMessageOptions&);
  static void Read(const Json& json, std::string& value, const TROMessageOptions&);
};

// Bytes held in a std::string, as base64 text.
struct BinaryCodec {
  static Json Write(const std::string& value, const TROMessageOptions&);
  static void Read(const Json& json, std::string& value, const TROMessageOptions&);
};

// An enumeration by member name; an unknown name fails the read.
template <TROEnumeration E>
struct EnumCodec {
  static Json Write(E value, const TROMessageOptions&) {
    std::string_view name;
    if (!TryEnumName(value, name)) {
      throw EROInvalidMessage(std::to_string(static_cast<long long>(value)) +
                              " is not a member of " + std::string(TROEnumTraits<E>::TypeName));
    }
    return Json(std::string(name));
  }
  static void Read(const Json& json, E& value, const TROMessageOptions&) {
    if (json.is_null()) {
      value = E{};
      return;
    }
    if (!json.is_string() || !TryEnumValue(json.get_ref<const std::string&>(), value)) {
      throw EROInvalidMessage(
          (json.is_string() ? "'" + json.get<std::string>() + "'" : std::string("This value")) +
          " is not a member of " + std::string(TROEnumTraits<E>::TypeName));
    }
  }
};

template <class R>
struct TROField {
  std::string_view Name;
  Json (*Write)(const R& record, const TROMessageOptions& options);
  void (*Read)(const Json& json, R& record, const TROMessageOptions& options);
  // Write for a record that is given up: its texts are moved into the JSON, not copied.
  Json (*Take)(R& record, const TROMessageOptions& options);
};

// A record type: its name and its fields in declaration order.
template <class R>
class TRORecordType {
 public:
  TRORecordType(std::string_view typeName, std::vector<TROField<R>> fields)
      : FTypeName(typeName), FFields(std::move(fields)) {}

  std::string_view TypeName() const { return FTypeName; }
  const std::vector<TROField<R>>& Fields() const { return FFields; }

  Json Write(const R& record, const TROMessageOptions& options) const {
    Json object = Json::object();
    if (options.IncludeTypeName) object["__type"] = std::string(FTypeName);
    for (const TROField<R>& field : FFields) {
      object[std::string(field.Name)] = field.Write(record, options);
    }
    return object;
  }
  // The same JSON as Write, the record's texts moved into it (a large text is not held twice).
  Json Take(R&& record, const TROMessageOptions& options) const {
    Json object = Json::object();
    if (options.IncludeTypeName) object["__type"] = std::string(FTypeName);
    for (const TROField<R>& field : FFields) {
      object[std::string(field.Name)] = field.Take(record, options);
    }
    return object;
  }

  // Fields not in the table (and "__type") are ignored.
  void Read(const Json& json, R& record, const TROMessageOptions& options) const {
    if (!json.is_object()) {
      throw EROInvalidMessage(std::string(FTypeName) + ": an object was expected");
    }
    for (const TROField<R>& field : FFields) {
      const auto it = json.find(std::string(field.Name));
      if (it == json.end()) {
        if (!options.AllowToReadMissingFields) {
          throw EROInvalidMessage(std::string(FTypeName) + "." + std::string(field.Name) +
                                  " is missing");
        }
        continue;
      }
      try {
        field.Read(*it, record, options);
      } catch (const EROInvalidMessage& e) {
        throw EROInvalidMessage(std::string(FTypeName) + "." + std::string(field.Name) + ": " +
                                e.what());
      }
    }
  }

 private:
  std::string_view FTypeName;
  std::vector<TROField<R>> FFields;
};

// Specialised for each record of a library: static const TRORecordType<R>& Type();
template <class R>
struct TRORecordTraits;

template <class R>
concept TRORecord = requires {
  { TRORecordTraits<R>::Type() } -> std::same_as<const TRORecordType<R>&>;
};

// A record that must be there (an array item or a required parameter).
template <TRORecord R>
struct RecordCodec {
  static Json Write(const R& value, const TROMessageOptions& options) {
    return TRORecordTraits<R>::Type().Write(value, options);
  }
  static void Read(const Json& json, R& value, const TROMessageOptions& options) {
    if (json.is_null()) {
      throw EROInvalidMessage(std::string(TRORecordTraits<R>::Type().TypeName()) +
                              ": a record was expected, not null");
    }
    value = R{};
    TRORecordTraits<R>::Type().Read(json, value, options);
  }
};

// A record or none (null).
template <TRORecord R>
struct OptionalRecordCodec {
  static Json Write(const std::optional<R>& value, const TROMessageOptions& options) {
    return value ? RecordCodec<R>::Write(*value, options) : Json(nullptr);
  }
  static void Read(const Json& json, std::optional<R>& value, const TROMessageOptions& options) {
    if (json.is_null()) {
      value.reset();
      return;
    }
    R record{};
    TRORecordTraits<R>::Type().Read(json, record, options);
    value = std::move(record);
  }
};

template <class T>
struct TRODefaultCodecOf;
template <class T>
using TRODefaultCodec = typename TRODefaultCodecOf<T>::type;

// An array (...List); null reads as empty.
template <class ItemCodec, class T>
struct ArrayCodecOf {
  static Json Write(const std::vector<T>& items, const TROMessageOptions& options) {
    Json array = Json::array();
    for (const T& item : items) array.push_back(ItemCodec::Write(item, options));
    return array;
  }
  static void Read(const Json& json, std::vector<T>& items, const TROMessageOptions& options) {
    items.clear();
    if (json.is_null()) return;
    if (!json.is_array()) throw EROInvalidMessage("An array was expected");
    items.reserve(json.size());
    for (std::size_t i = 0; i < json.size(); ++i) {
      T item{};
      try {
        ItemCodec::Read(json[i], item, options);
      } catch (const EROInvalidMessage& e) {
        throw EROInvalidMessage("[" + std::to_string(i) + "]: " + e.what());
      }
      items.push_back(std::move(item));
    }
  }
};

// clang-format off
template <> struct TRODefaultCodecOf<std::int32_t> { using type = IntegerCodec; };
template <> struct TRODefaultCodecOf<bool> { using type = BooleanCodec; };
template <> struct TRODefaultCodecOf<std::string> { using type = StringCodec; };
template <> struct TRODefaultCodecOf<double> { using type = DoubleCodec; };
template <> struct TRODefaultCodecOf<Currency> { using type = CurrencyCodec; };
template <> struct TRODefaultCodecOf<Decimal> { using type = DecimalCodec; };
template <TROEnumeration E> struct TRODefaultCodecOf<E> { using type = EnumCodec<E>; };
template <TRORecord R> struct TRODefaultCodecOf<R> { using type = RecordCodec<R>; };
template <TRORecord R> struct TRODefaultCodecOf<std::optional<R>> { using type = OptionalRecordCodec<R>; };
template <class T> struct TRODefaultCodecOf<std::vector<T>> { using type = ArrayCodecOf<TRODefaultCodec<T>, T>; };
// clang-format on

template <class M>
struct TROMemberOf;
template <class R, class T>
struct TROMemberOf<T R::*> {
  using Record = R;
  using Type = T;
};

// One row of a record's field table: TROFieldOf<&DTCase::OID>("OID"), or with an explicit codec for
// the kinds that share a C++ type (TDateTime, Guid, Binary): TROFieldOf<&DTCase::DateOpened,
// DateTimeCodec>("DateOpened").
template <auto Member, class Codec = TRODefaultCodec<typename TROMemberOf<decltype(Member)>::Type>>
TROField<typename TROMemberOf<decltype(Member)>::Record> TROFieldOf(std::string_view name) {
  using R = typename TROMemberOf<decltype(Member)>::Record;
  return {name,
          [](const R& record, const TROMessageOptions& options) {
            return Codec::Write(record.*Member, options);
          },
          [](const Json& json, R& record, const TROMessageOptions& options) {
            Codec::Read(json, record.*Member, options);
          },
          [](R& record, const TROMessageOptions& options) {
            if constexpr (std::is_same_v<Codec, StringCodec>) {
              return Json(std::move(record.*Member));
            } else {
              return Codec::Write(record.*Member, options);
            }
          }};
}

// Parameters and results: members of a JSON object by name.
template <class Codec, class T>
void WriteParamAs(Json& object, std::string_view name, const T& value,
                  const TROMessageOptions& options) {
  object[std::string(name)] = Codec::Write(value, options);
}
template <class T>
void WriteParam(Json& object, std::string_view name, const T& value,
                const TROMessageOptions& options) {
  WriteParamAs<TRODefaultCodec<T>>(object, name, value, options);
}

// A record given up as a parameter: written as WriteParam does, its texts moved in.
template <TRORecord R>
void WriteParam(Json& object, std::string_view name, R&& value, const TROMessageOptions& options) {
  object[std::string(name)] = TRORecordTraits<R>::Type().Take(std::move(value), options);
}

// An absent member keeps value as it is when the options allow missing fields, else fails.
template <class Codec, class T>
void ReadParamAs(const Json& object, std::string_view name, T& value,
                 const TROMessageOptions& options) {
  const auto it = object.is_object() ? object.find(std::string(name)) : object.end();
  if (!object.is_object() || it == object.end()) {
    if (options.AllowToReadMissingFields) return;
    throw EROInvalidMessage("Parameter " + std::string(name) + " is missing");
  }
  try {
    Codec::Read(*it, value, options);
  } catch (const EROInvalidMessage& e) {
    throw EROInvalidMessage("Parameter " + std::string(name) + ": " + e.what());
  }
}
template <class T>
void ReadParam(const Json& object, std::string_view name, T& value,
               const TROMessageOptions& options) {
  ReadParamAs<TRODefaultCodec<T>>(object, name, value, options);
}

}  // namespace kavex::platform::remoting
