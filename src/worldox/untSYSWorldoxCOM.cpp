// The late-bound calls to the Worldox COM server and the reading of its JSON answers.
#include "src/worldox/untSYSWorldoxCOM.h"

#include <nlohmann/json.hpp>
#include <stdexcept>

#include "platform/automation/OleObjects.h"
#include "platform/windows/system/LocaleFormat.h"
#include "runtime/AnsiText.h"
#include "runtime/DateTimeParse.h"
#include "runtime/Exceptions.h"

namespace kavex {

namespace {

using nlohmann::json;
using platform::automation::CallMethod;
using platform::automation::DispArgument;
using platform::automation::OleVariant;

// Every array element arrives as JSON text. Parser errors become EConvertError naming aWhat, e.g.
// "The Worldox field information is not JSON: …".
json ParseElement(const OleVariant& aElement, std::string_view aWhat) {
  try {
    return json::parse(aElement.AsString());
  } catch (const json::exception& error) {
    throw EConvertError("The Worldox " + std::string(aWhat) + " is not JSON: " + error.what());
  }
}

// Wraps both failures of at and get. A missing key (out_of_range) and a value of another type
// (type_error), such as "Length": "12" read as int32, both become EConvertError naming the key.
template <typename T>
T Member(const json& aObject, const char* aKey, std::string_view aWhat) {
  try {
    return aObject.at(aKey).get<T>();
  } catch (const json::exception& error) {
    throw EConvertError("The Worldox " + std::string(aWhat) + " has no usable \"" + aKey +
                        "\": " + error.what());
  }
}

// An empty variant stands for no elements; anything else must be an array.
void RequireArray(const OleVariant& aValue, std::string_view aMember) {
  // A scalar answer raises EOleError with the member name. Both an empty variant and an array
  // pass, and callers then test IsEmpty for the no-elements case.
  if (!aValue.IsEmpty() && !aValue.IsArray())
    throw platform::automation::EOleError("Type mismatch. (" + std::string(aMember) +
                                          " did not answer an array)");
}

// The server takes these texts as ANSI: it gets what code page 1252 holds of them, "?" for the
// rest, as Windows hands an ANSI argument on.
OleVariant AnsiArgument(std::string_view aText) {
  return OleVariant(AnsiToUtf8(Utf8ToAnsi(aText)));
}

}  // namespace

TSYSWorldoxCOM::TSYSWorldoxCOM() {
  // The registry factory exists only for this call; the server object it returns is kept in
  // FComServer.
  platform::automation::RegistryOleObjectFactory factory;
  FComServer = factory.CreateOleObject(WorldoxComProgID);
}

// The injected factory is used only here; no reference to it is kept.
TSYSWorldoxCOM::TSYSWorldoxCOM(platform::automation::IOleObjectFactory& aFactory)
    : FComServer(aFactory.CreateOleObject(WorldoxComProgID)) {}

TSYSWorldoxCOM::~TSYSWorldoxCOM() = default;

std::string TSYSWorldoxCOM::UserIniFileName() {
  // The single argument starts empty and carries the true flag; the server's answer is read back
  // from it after the call.
  DispArgument args[] = {{OleVariant(), true}};
  CallMethod(*FComServer, "UserIniFileName", args);
  // Converted to ANSI text, which IniLocation in the email interface turns back into UTF-8.
  return Utf8ToAnsi(args[0].Value.AsString());
}

std::unique_ptr<TProfileInfo> TSYSWorldoxCOM::ProfileInfo(std::int32_t aProfileID) {
  // The record is held by unique_ptr while FillProfileInfo runs, so an exception from it frees the
  // record.
  auto info = std::make_unique<TProfileInfo>();
  FillProfileInfo(*info, aProfileID);
  return info;
}

void TSYSWorldoxCOM::FillProfileInfo(TProfileInfo& aProfileInfo, std::int32_t aProfileID) {
  // Set before the call, so an empty answer still yields a record that carries the ID, with
  // default fields.
  aProfileInfo.ProfileID = aProfileID;
  DispArgument args[] = {{OleVariant(aProfileID), false}, {OleVariant(), true}};
  CallMethod(*FComServer, "GetCabinetFieldInfo", args);
  const OleVariant& fields = args[1].Value;
  RequireArray(fields, "GetCabinetFieldInfo");
  if (fields.IsEmpty()) return;
  // The record holds seven fields; further elements have nowhere to go.
  for (int k = 0; k < WorldoxFieldCount && fields.LowBound() + k <= fields.HighBound(); ++k) {
    // All three members are read before any field is written. A faulty element therefore raises
    // with its own field untouched, while the fields before it are already filled.
    const json field = ParseElement(fields.Element(fields.LowBound() + k), "field information");
    std::string caption = Member<std::string>(field, "Caption", "field information");
    const bool isDisabled = Member<bool>(field, "IsDisabled", "field information");
    const auto length = Member<std::int32_t>(field, "Length", "field information");
    const int n = k + 1;
    aProfileInfo.Description[n] = Utf8ToAnsi(caption);
    aProfileInfo.IsUsed[n] = isDisabled;
    aProfileInfo.FieldLength[n] = length;
  }
}

std::unique_ptr<TSearchItem> SearchItemFromJson(std::string_view aJson) {
  // The text is wrapped in an OleVariant only to share ParseElement and its error message.
  const json element = ParseElement(OleVariant(aJson), "search result");
  const auto text = [&](const char* aKey) {
    return Utf8ToAnsi(Member<std::string>(element, aKey, "search result"));
  };
  auto item = std::make_unique<TSearchItem>();
  item->Description = text("Description");
  item->DocID = text("DocID");
  item->DocType = text("DocType");
  item->DocPath = text("DocPath");
  item->Version = text("Version");
  // Modified is parsed as text with the user's locale format settings, not as a JSON date.
  item->Modified = StrToDateTimeLocale(Member<std::string>(element, "Modified", "search result"),
                                       platform::windows::GetFormatSettings());
  // Every key Field1..Field7 and FieldCode1..FieldCode7 must be present as a string; a missing one
  // raises through Member.
  for (int n = 1; n <= WorldoxFieldCount; ++n) {
    item->Field[n] = text(("Field" + std::to_string(n)).c_str());
    item->FieldCode[n] = text(("FieldCode" + std::to_string(n)).c_str());
  }
  return item;
}

void TSYSWorldoxCOM::ClientMatterSearch(std::string_view aClientCode, std::string_view aMatterCode,
                                        TSearchItems& aSearchItems) {
  // The fourth argument starts empty and receives the result array; the other three are inputs.
  DispArgument args[] = {{OleVariant(std::int32_t{25}), false},
                         {OleVariant(aClientCode), false},
                         {OleVariant(aMatterCode), false},
                         {OleVariant(), true}};
  CallMethod(*FComServer, "DoSearch", args);
  const OleVariant& found = args[3].Value;
  RequireArray(found, "DoSearch");
  if (found.IsEmpty()) return;
  // Unlike FillProfileInfo, every element between the bounds is taken, with no cap, and each item
  // is appended as soon as it is read.
  for (int i = found.LowBound(); i <= found.HighBound(); ++i)
    aSearchItems.Add(SearchItemFromJson(found.Element(i).AsString()));
}

std::string TSYSWorldoxCOM::DocSaveAsDialog(const std::vector<std::string>& aWDFields,
                                            std::string_view aDefaultClient,
                                            std::string_view aDefaultMatter,
                                            std::string_view aDefaultUser,
                                            std::string_view aDefaultExtension) {
  // Checked before any COM call, because index 7 is read below.
  if (aWDFields.size() < 8)
    throw std::invalid_argument("DocSaveAsDialog needs the Worldox fields 0 to 7, got " +
                                std::to_string(aWDFields.size()));
  OleVariant fields = OleVariant::CreateArray(0, 8);
  // The field texts go as they are, without the ANSI round trip the four defaults get.
  for (int n = 1; n <= WorldoxFieldCount; ++n)
    fields.Element(n) = aWDFields[static_cast<std::size_t>(n)];
  // The server receives fields, result, extension, client, matter, user, an order that differs
  // from this method's parameters. Every argument carries the true flag.
  DispArgument args[] = {{std::move(fields), true},
                         {OleVariant(), true},
                         {AnsiArgument(aDefaultExtension), true},
                         {AnsiArgument(aDefaultClient), true},
                         {AnsiArgument(aDefaultMatter), true},
                         {AnsiArgument(aDefaultUser), true}};
  CallMethod(*FComServer, "SaveAsDialog", args);
  // The result is returned as the variant's string, without the Utf8ToAnsi conversion that
  // UserIniFileName applies.
  return args[1].Value.AsString();
}

}  // namespace kavex
