// The in-memory PropertyAccessor of items (named properties by string name) and of recipients
// (their address properties by tag).
#include <algorithm>

#include "platform/outlook/MemoryModel.h"
#include "platform/outlook/OleError.h"
#include "platform/outlook/PropertyAccessor.h"
#include "platform/outlook/SchemaName.h"

namespace kavex::platform::outlook::memory {

namespace {

// Always throws InvalidArg. [[noreturn]] lets value-returning callers end on it without a return.
[[noreturn]] void throwUnsupported(const std::string& schemaName, const char* what) {
  throw EOleException(
      "The property \"" + schemaName + "\" is unknown or cannot be found (" + what + ").",
      hresult::InvalidArg);
}

bool isString(std::uint16_t type) { return type == PT_UNICODE_TYPE || type == PT_STRING8_TYPE; }

// A typed lookup matches only when the stored Variant kind fits the type; text fits both string
// types. An Integer looked up with PT_DOUBLE_TYPE therefore counts as not found.
bool holdsType(const Variant& value, std::uint16_t type) {
  switch (value.kind()) {
    case Variant::Kind::Text:
      return isString(type);
    case Variant::Kind::Integer:
      return type == PT_LONG_TYPE;
    case Variant::Kind::Double:
      return type == PT_DOUBLE_TYPE;
    case Variant::Kind::Boolean:
      return type == PT_BOOLEAN_TYPE;
    default:
      return false;
  }
}

// Converts to one of the four supported types. EConvertError becomes TypeMismatch, and any other
// type falls through to throwUnsupported.
Variant convertTo(const Variant& value, std::uint16_t type, const std::string& schemaName) {
  try {
    switch (type) {
      case PT_UNICODE_TYPE:
      case PT_STRING8_TYPE:
        return Variant(value.ToText());
      case PT_LONG_TYPE:
        return Variant(value.ToInteger());
      case PT_DOUBLE_TYPE:
        return Variant(value.ToDouble());
      case PT_BOOLEAN_TYPE:
        return Variant(value.ToBoolean());
      default:
        break;
    }
  } catch (const kavex::EConvertError&) {
    throw EOleException("Type mismatch.", hresult::TypeMismatch);
  }
  throwUnsupported(schemaName, "the stand-in keeps text, integer, number and yes/no values");
}

// Answers each name of GetProperties on its own: a value, or an error element.
template <class Get>
std::vector<Variant> getEach(const std::vector<std::string>& schemaNames, Get get) {
  std::vector<Variant> values;
  values.reserve(schemaNames.size());
  for (const std::string& name : schemaNames) {
    try {
      // Only EOleException turns into an error element; any other exception ends the whole call.
      values.push_back(get(name));
    } catch (const EOleException& error) {
      values.push_back(Variant::Error(error.ErrorCode()));
    }
  }
  return values;
}

class ItemPropertyAccessor final : public PropertyAccessor {
 public:
  explicit ItemPropertyAccessor(std::shared_ptr<ItemCore> core) : core_(std::move(core)) {}

  // The map key is property set plus name. A type in the schema name is optional, and when given,
  // a stored value of another kind is reported as not found.
  Variant GetProperty(const std::string& SchemaName) override {
    const StringPropertyName name = parse(SchemaName);
    const auto& named = core_->Data.NamedProperties;
    const auto found = named.find({name.PropertySet, name.Name});
    if (found == named.end() || (name.Type && !holdsType(found->second, *name.Type))) {
      ThrowPropertyNotFound(SchemaName);
    }
    return found->second;
  }

  std::vector<Variant> GetProperties(const std::vector<std::string>& SchemaNames) override {
    return getEach(SchemaNames, [this](const std::string& name) { return GetProperty(name); });
  }

  // The schema name is parsed before the value is checked, so a bad name is reported first. A
  // typed name stores the converted value; an untyped one stores the value as given.
  void SetProperty(const std::string& SchemaName, const Variant& Value) override {
    const StringPropertyName name = parse(SchemaName);
    if (Value.IsEmpty() || Value.IsError()) {
      throw EOleException("The value of \"" + SchemaName + "\" cannot be empty or an error.",
                          hresult::InvalidArg);
    }
    Variant stored = name.Type ? convertTo(Value, *name.Type, SchemaName) : Value;
    core_->Edit().NamedProperties[{name.PropertySet, name.Name}] = std::move(stored);
  }

  void DeleteProperty(const std::string& SchemaName) override {
    const StringPropertyName name = parse(SchemaName);
    auto& named = core_->Data.NamedProperties;
    const auto found = named.find({name.PropertySet, name.Name});
    // The lookup bypasses Edit, so a missing name raises without marking the item changed.
    if (found == named.end()) ThrowPropertyNotFound(SchemaName);
    core_->Edit().NamedProperties.erase({name.PropertySet, name.Name});
  }

 private:
  // Only string-named properties are accepted; tagged or malformed names raise InvalidArg.
  static StringPropertyName parse(const std::string& schemaName) {
    const auto parsed = ParseSchemaName(schemaName);
    if (!parsed) throwUnsupported(schemaName, "not a MAPI schema name");
    const auto* name = std::get_if<StringPropertyName>(&*parsed);
    if (name == nullptr) {
      throwUnsupported(schemaName, "an item of the stand-in answers the mapi/string namespace");
    }
    return *name;
  }

  std::shared_ptr<ItemCore> core_;
};

class RecipientPropertyAccessor final : public PropertyAccessor {
 public:
  // Keeps the recipient's id rather than a position, so it follows that recipient while others are
  // added or removed.
  RecipientPropertyAccessor(std::shared_ptr<ItemCore> core, std::uint64_t id)
      : core_(std::move(core)), id_(id) {}

  Variant GetProperty(const std::string& SchemaName) override {
    // The recipient is looked up first, so a removed recipient raises ObjectDeleted before any
    // schema error.
    const RecipientData& recipient = data();
    const auto parsed = ParseSchemaName(SchemaName);
    const auto* tag = parsed ? std::get_if<TaggedPropertyName>(&*parsed) : nullptr;
    if (tag == nullptr) {
      throwUnsupported(SchemaName, "a recipient of the stand-in answers the proptag namespace");
    }
    if (isString(tag->Type)) {
      switch (tag->Id) {
        case kPropIdSmtpAddress:
          // The SMTP address tag answers only an address containing '@'; anything else falls
          // through to not found.
          if (recipient.Address.find('@') != std::string::npos) return Variant(recipient.Address);
          break;
        case 0x3001:
          return Variant(recipient.Name);
        case 0x3002:
          return Variant("SMTP");
        case 0x3003:
          if (!recipient.Address.empty()) return Variant(recipient.Address);
          break;
        default:
          break;
      }
    } else if (tag->Type == PT_LONG_TYPE && tag->Id == 0x0C15) {
      return Variant(static_cast<std::int32_t>(recipient.Type));
    }
    ThrowPropertyNotFound(SchemaName);
  }

  std::vector<Variant> GetProperties(const std::vector<std::string>& SchemaNames) override {
    return getEach(SchemaNames, [this](const std::string& name) { return GetProperty(name); });
  }

  void SetProperty(const std::string& SchemaName, const Variant&) override {
    // Checking the recipient first makes a removed one raise ObjectDeleted rather than NoAccess.
    data();
    throw EOleException("The property \"" + SchemaName + "\" of a recipient is read-only.",
                        hresult::NoAccess);
  }

  void DeleteProperty(const std::string& SchemaName) override { SetProperty(SchemaName, {}); }

 private:
  // Linear search by id on each call. A missing id means the recipient was removed, reported as
  // ObjectDeleted.
  const RecipientData& data() const {
    const auto& recipients = core_->Data.Recipients;
    const auto found = std::find_if(recipients.begin(), recipients.end(),
                                    [this](const RecipientData& r) { return r.Id == id_; });
    if (found == recipients.end()) {
      throw EOleException("The recipient has been removed.", hresult::ObjectDeleted);
    }
    return *found;
  }

  std::shared_ptr<ItemCore> core_;
  std::uint64_t id_;
};

}  // namespace

std::shared_ptr<PropertyAccessor> MakeItemPropertyAccessor(std::shared_ptr<ItemCore> core) {
  return std::make_shared<ItemPropertyAccessor>(std::move(core));
}

std::shared_ptr<PropertyAccessor> MakeRecipientPropertyAccessor(std::shared_ptr<ItemCore> core,
                                                                std::uint64_t recipientId) {
  return std::make_shared<RecipientPropertyAccessor>(std::move(core), recipientId);
}

}  // namespace kavex::platform::outlook::memory
