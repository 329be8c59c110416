// AppServerLibrary's records as JSON, through the remoting codecs' field tables.
#pragma once

// Include only from .cpp files: it brings in nlohmann-json.

#include <string>
#include <string_view>

#include "platform/remoting/Values.h"
#include "src/server/contract/AppServerLibrary_Intf.h"

namespace kavex::platform::remoting {

template <>
struct TRORecordTraits<DTLoginInfo> {
  static const TRORecordType<DTLoginInfo>& Type();
};
template <>
struct TRORecordTraits<DTCase> {
  static const TRORecordType<DTCase>& Type();
};
template <>
struct TRORecordTraits<DTContact> {
  static const TRORecordType<DTContact>& Type();
};
template <>
struct TRORecordTraits<DTFee> {
  static const TRORecordType<DTFee>& Type();
};
template <>
struct TRORecordTraits<DTJournal> {
  static const TRORecordType<DTJournal>& Type();
};
template <>
struct TRORecordTraits<DTGenericCode> {
  static const TRORecordType<DTGenericCode>& Type();
};
template <>
struct TRORecordTraits<DTCaseTask> {
  static const TRORecordType<DTCaseTask>& Type();
};
template <>
struct TRORecordTraits<DTValidatedClientCaseCode> {
  static const TRORecordType<DTValidatedClientCaseCode>& Type();
};
template <>
struct TRORecordTraits<DTSystemSettings> {
  static const TRORecordType<DTSystemSettings>& Type();
};
template <>
struct TRORecordTraits<DTWorldoxMapping> {
  static const TRORecordType<DTWorldoxMapping>& Type();
};
template <>
struct TRORecordTraits<DTWorldoxProfile> {
  static const TRORecordType<DTWorldoxProfile>& Type();
};

}  // namespace kavex::platform::remoting

namespace kavex {

// A record as JSON text under the given message options (compact, fields in declaration order).
template <platform::remoting::TRORecord R>
std::string RecordToJsonText(const R& record,
                             const platform::remoting::TROMessageOptions& options) {
  return platform::remoting::WriteJsonText(
      platform::remoting::TRORecordTraits<R>::Type().Write(record, options));
}

// The record a JSON text holds; malformed text or values raise EROInvalidMessage.
template <platform::remoting::TRORecord R>
R RecordFromJsonText(std::string_view text, const platform::remoting::TROMessageOptions& options) {
  R record{};
  platform::remoting::RecordCodec<R>::Read(platform::remoting::ReadJsonText(text), record, options);
  return record;
}

}  // namespace kavex
