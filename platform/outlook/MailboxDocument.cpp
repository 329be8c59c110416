// Writing and reading the mailbox document with nlohmann-json.
#include "platform/outlook/MailboxDocument.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <map>
#include <nlohmann/json.hpp>
#include <set>
#include <utility>
#include <vector>

#include "platform/outlook/MemoryApplication.h"
#include "platform/outlook/MemoryModel.h"

namespace kavex::platform::outlook {

namespace {

// A whole number that fits T: a fraction, or a number out of T's range, is a damaged document
// (a float cast to an integer out of range is undefined).
template <typename T>
T IntegerOf(const nlohmann::json& value) {
  // Unsigned and signed JSON integers are read at their own widths, so std::in_range compares them
  // without any sign conversion. For example, 4294967296 read as int32_t fails the range test and
  // falls through to the throw, and -1 read as uint64_t takes the signed branch and fails too. A
  // JSON float, even 3.0, takes neither branch.
  if (value.is_number_unsigned()) {
    const auto number = value.get<std::uint64_t>();
    if (std::in_range<T>(number)) return static_cast<T>(number);
  } else if (value.is_number_integer()) {
    const auto number = value.get<std::int64_t>();
    if (std::in_range<T>(number)) return static_cast<T>(number);
  }
  // Floats, strings, booleans, null and out-of-range integers all end here, and dump() puts the
  // offending value into the message.
  throw EMailboxDocumentError("a number that is not a whole number in range: " + value.dump());
}

using memory::ItemData;
using nlohmann::json;

// Every written document carries this pair, and readDocument refuses any document whose format or
// version differs.
constexpr const char* kFormat = "kavex-outlook mailbox";
constexpr int kVersion = 1;

// Field pairs a JSON key with a pointer to the ItemData member it holds. writeItem and readData
// walk the same tables, so the key names used for writing and reading cannot drift apart.
template <class T>
struct Field {
  const char* Name;
  T ItemData::*Member;
};

// The item's plain fields, by kind; recipients, user and named properties are written apart.
constexpr Field<std::string> kTexts[] = {
    {"messageClass", &ItemData::MessageClass},
    {"subject", &ItemData::Subject},
    {"body", &ItemData::Body},
    {"htmlBody", &ItemData::HTMLBody},
    {"senderName", &ItemData::SenderName},
    {"senderEmailAddress", &ItemData::SenderEmailAddress},
    {"receivedByName", &ItemData::ReceivedByName},
    {"location", &ItemData::Location},
};
constexpr Field<TDateTime> kDates[] = {
    {"sentOn", &ItemData::SentOn},
    {"receivedTime", &ItemData::ReceivedTime},
    {"creationTime", &ItemData::CreationTime},
    {"lastModificationTime", &ItemData::LastModificationTime},
    {"start", &ItemData::Start},
    {"end", &ItemData::End},
    {"startDate", &ItemData::StartDate},
    {"dueDate", &ItemData::DueDate},
};
constexpr Field<bool> kFlags[] = {
    {"sent", &ItemData::Sent},
    {"submitted", &ItemData::Submitted},
    {"unRead", &ItemData::UnRead},
    {"complete", &ItemData::Complete},
};
// BodyFormat is the only plain integer field.
constexpr Field<int> kNumbers[] = {{"bodyFormat", &ItemData::BodyFormat}};

// Each value becomes an object tagged by "kind". Empty carries no "value", and readValue relies on
// this by returning before it looks the value up.
json writeValue(const Variant& value) {
  switch (value.kind()) {
    case Variant::Kind::Empty:
      return {{"kind", "empty"}};
    case Variant::Kind::Text:
      return {{"kind", "text"}, {"value", value.ToText()}};
    case Variant::Kind::Integer:
      return {{"kind", "integer"}, {"value", value.ToInteger()}};
    case Variant::Kind::Double:
      return {{"kind", "double"}, {"value", value.ToDouble()}};
    case Variant::Kind::Boolean:
      return {{"kind", "boolean"}, {"value", value.ToBoolean()}};
    case Variant::Kind::Error:
      return {{"kind", "error"}, {"value", value.ErrorCode()}};
  }
  // This is reached only if Kind gains a value the switch lacks. It raises logic_error rather than
  // EMailboxDocumentError, because it is a programming error and not a damaged document.
  throw std::logic_error("a value of an unknown kind");
}

// at() raises json::out_of_range on a missing key and get<> raises json::type_error on the wrong
// kind of value. ReadMailboxDocument turns both into EMailboxDocumentError.
Variant readValue(const json& node) {
  const auto kind = node.at("kind").get<std::string>();
  if (kind == "empty") return {};
  const json& value = node.at("value");
  if (kind == "text") return Variant(value.get<std::string>());
  // Integers go through IntegerOf<int32_t>, so a value beyond 32 bits is refused rather than cut
  // down.
  if (kind == "integer") return Variant(IntegerOf<std::int32_t>(value));
  if (kind == "double") return Variant(value.get<double>());
  if (kind == "boolean") return Variant(value.get<bool>());
  if (kind == "error") return Variant::Error(value.get<HRESULT>());
  throw EMailboxDocumentError("a property value of the unknown kind \"" + kind + "\"");
}

// When the core has StoredData, that saved copy is written instead of the live Data, so edits not
// yet saved never reach the document.
json writeItem(const memory::ItemCore& core) {
  const ItemData& data = core.StoredData ? *core.StoredData : core.Data;
  json item{{"class", core.ObjectClass}, {"entryId", core.EntryID}};
  for (const auto& field : kTexts) item[field.Name] = data.*field.Member;
  for (const auto& field : kDates) item[field.Name] = data.*field.Member;
  for (const auto& field : kFlags) item[field.Name] = data.*field.Member;
  for (const auto& field : kNumbers) item[field.Name] = data.*field.Member;
  // The assignment returns a reference to the slot inside item, so each push_back goes straight
  // into the document.
  json& recipients = item["recipients"] = json::array();
  for (const auto& recipient : data.Recipients) {
    recipients.push_back({{"id", recipient.Id},
                          {"name", recipient.Name},
                          {"address", recipient.Address},
                          {"type", recipient.Type}});
  }
  // The recipient counter is kept apart from the list, so recipients added after a read take ids
  // from where the counter stood, not from how many recipients remain.
  item["nextRecipientId"] = data.NextRecipientId;
  json& definitions = item["userProperties"] = json::array();
  for (const auto& definition : data.UserProperties) {
    definitions.push_back({{"name", definition.Name},
                           {"type", definition.Type},
                           {"displayFormat", definition.DisplayFormat},
                           {"addToFolderFields", definition.AddToFolderFields},
                           {"flags", definition.Flags}});
  }
  json& named = item["namedProperties"] = json::array();
  // Both parts of the key are written so that readData can rebuild the same map key.
  for (const auto& [name, value] : data.NamedProperties) {
    named.push_back(
        {{"propertySet", name.PropertySet}, {"name", name.Name}, {"value", writeValue(value)}});
  }
  return item;
}

// Every key is required: a missing one raises json::out_of_range, so a document lacking a single
// field is refused whole rather than filled with defaults.
ItemData readData(const json& item) {
  ItemData data;
  for (const auto& field : kTexts) item.at(field.Name).get_to(data.*field.Member);
  for (const auto& field : kDates) item.at(field.Name).get_to(data.*field.Member);
  for (const auto& field : kFlags) item.at(field.Name).get_to(data.*field.Member);
  for (const auto& field : kNumbers) item.at(field.Name).get_to(data.*field.Member);
  // Recipient ids and types go through IntegerOf, so fractions and numbers out of range are
  // refused.
  for (const json& recipient : item.at("recipients")) {
    data.Recipients.push_back(
        {IntegerOf<std::uint64_t>(recipient.at("id")), recipient.at("name").get<std::string>(),
         recipient.at("address").get<std::string>(), IntegerOf<int>(recipient.at("type"))});
  }
  item.at("nextRecipientId").get_to(data.NextRecipientId);
  for (const json& definition : item.at("userProperties")) {
    data.UserProperties.push_back({definition.at("name").get<std::string>(),
                                   IntegerOf<int>(definition.at("type")),
                                   IntegerOf<int>(definition.at("displayFormat")),
                                   definition.at("addToFolderFields").get<bool>(),
                                   IntegerOf<std::int32_t>(definition.at("flags"))});
  }
  for (const json& named : item.at("namedProperties")) {
    // A repeated propertySet and name pair overwrites the earlier entry, so the last one in the
    // array wins.
    data.NamedProperties[{named.at("propertySet").get<std::string>(),
                          named.at("name").get<std::string>()}] = readValue(named.at("value"));
  }
  return data;
}

// Only uppercase hex digits pass. For example, a 32-character id in lowercase is refused.
bool isHexDigits(const std::string& text, std::size_t length) {
  return text.size() == length && text.find_first_not_of("0123456789ABCDEF") == std::string::npos;
}

// Only the mail, appointment and task classes pass, which are the classes that CreateItem and
// DeliverMail make.
int readObjectClass(const json& item) {
  const int objectClass = IntegerOf<int>(item.at("class"));
  if (objectClass != olMail && objectClass != olAppointment && objectClass != olTask) {
    throw EMailboxDocumentError("an item of the unknown class " + std::to_string(objectClass));
  }
  return objectClass;
}

// The steps run in order: check the header, restore the entry-id state, create the folders from
// their keys, then file each folder's items.
std::shared_ptr<MemoryApplication> readDocument(const json& document, MailboxOptions options) {
  if (document.at("format").get<std::string>() != kFormat ||
      IntegerOf<int>(document.at("version")) != kVersion) {
    throw EMailboxDocumentError("not a mailbox of this version");
  }
  const json& store = document.at("store");
  // The store id and both counters are restored before any item is read, so entry ids handed out
  // after the read continue from the written state.
  EntryIdState state{store.at("id").get<std::string>(),
                     IntegerOf<std::uint64_t>(store.at("folders")),
                     IntegerOf<std::uint64_t>(store.at("messages"))};
  if (!isHexDigits(state.StoreId, 32)) throw EMailboxDocumentError("a store id of the wrong form");

  auto mailbox = std::make_shared<memory::Mailbox>(std::move(options));
  mailbox->EntryIds().Restore(state);
  // The first pass collects each folder's key by type, so CreateFolders can make every folder
  // before any item is filed. A type that appears twice is refused here.
  std::map<int, std::string> keys;
  for (const json& folder : document.at("folders")) {
    const int type = IntegerOf<int>(folder.at("type"));
    if (!keys.emplace(type, folder.at("key").get<std::string>()).second) {
      throw EMailboxDocumentError("the folder of type " + std::to_string(type) + " twice");
    }
  }
  mailbox->CreateFolders(keys);
  // FolderTypes lists the folders the mailbox actually has after CreateFolders. The second pass
  // refuses any document type that is not among them.
  const std::vector<int> known = mailbox->FolderTypes();
  // The set spans all folders, so an entry id repeated anywhere in the document is refused, not
  // only a repeat within one folder.
  std::set<std::string> entryIds;
  for (const json& folder : document.at("folders")) {
    const int type = IntegerOf<int>(folder.at("type"));
    if (std::find(known.begin(), known.end(), type) == known.end()) {
      throw EMailboxDocumentError("a folder of the unknown type " + std::to_string(type));
    }
    const auto home = mailbox->Folder(type);
    for (const json& item : folder.at("items")) {
      // NewItem makes a core of the item's class for its home folder. Its Data and EntryID are
      // then replaced by what the document holds before Restore files it.
      auto core = mailbox->NewItem(readObjectClass(item), home);
      core->Data = readData(item);
      core->EntryID = item.at("entryId").get<std::string>();
      // The empty check comes first; insert both records a new id and reports an id already seen.
      if (core->EntryID.empty() || !entryIds.insert(core->EntryID).second) {
        throw EMailboxDocumentError("an item without an entry id of its own");
      }
      mailbox->Restore(core, home);
    }
  }
  return std::make_shared<MemoryApplication>(std::move(mailbox));
}

}  // namespace

// Folders are written in FolderTypes order, and each folder's items in the order of its Contents.
std::string WriteMailboxDocument(MemoryApplication& application) {
  memory::Mailbox& mailbox = application.Model();
  // The entry-id state is written with the items, so a mailbox read back resumes its counters
  // where this one stood.
  const EntryIdState state = mailbox.EntryIds().State();
  json folders = json::array();
  for (const int type : mailbox.FolderTypes()) {
    const auto folder = mailbox.Folder(type);
    json items = json::array();
    for (const auto& core : folder->Contents) items.push_back(writeItem(*core));
    folders.push_back({{"type", type},
                       {"name", folder->Name},
                       {"key", folder->Key},
                       {"items", std::move(items)}});
  }
  const json document{
      {"format", kFormat},
      {"version", kVersion},
      {"store", {{"id", state.StoreId}, {"folders", state.Folders}, {"messages", state.Messages}}},
      {"folders", std::move(folders)}};
  // Text that is not UTF-8 is kept as far as it can be rather than failing the whole store.
  return document.dump(1, ' ', false, json::error_handler_t::replace) + "\n";
}

// json::parse raises parse_error on text that is not JSON. That error, and every at or get failure
// inside readDocument, is a json::exception and leaves as EMailboxDocumentError with the library's
// message. An EMailboxDocumentError raised inside passes through unchanged.
std::shared_ptr<MemoryApplication> ReadMailboxDocument(const std::string& text,
                                                       MailboxOptions options) {
  try {
    return readDocument(json::parse(text), std::move(options));
  } catch (const json::exception& error) {
    throw EMailboxDocumentError(error.what());
  }
}

}  // namespace kavex::platform::outlook
