// The in-memory item's user properties: definitions on the item, values as PS_PUBLIC_STRINGS named
// properties of the same name.
#include <algorithm>
#include <cctype>

#include "platform/outlook/MemoryModel.h"
#include "platform/outlook/OleError.h"
#include "platform/outlook/SchemaName.h"
#include "platform/outlook/UserProperties.h"

namespace kavex::platform::outlook::memory {

namespace {

// Case-insensitive comparison byte by byte. Names of different length never match, and 'Total'
// equals 'TOTAL'.
bool sameName(const std::string& a, const std::string& b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
    return std::tolower(static_cast<unsigned char>(x)) ==
           std::tolower(static_cast<unsigned char>(y));
  });
}

// A user property's value is kept in the item's named properties under PS_PUBLIC_STRINGS and the
// property's name, so the same value is reachable through a property accessor.
NamedPropertyName valueKey(const std::string& name) {
  return {std::string(kPSPublicStrings), name};
}

// The value a property shows before one is set: 0.0, false, 0, or empty text for olText and any
// other type.
Variant defaultValue(int type) {
  switch (type) {
    case olNumber:
      return Variant(0.0);
    case olYesNo:
      return Variant(false);
    case olInteger:
      return Variant(std::int32_t{0});
    default:
      return Variant(std::string());
  }
}

// The value in the property's type; raises hresult::TypeMismatch when it does not convert.
Variant coerce(const Variant& value, int type) {
  try {
    switch (type) {
      case olNumber:
        return Variant(value.ToDouble());
      case olYesNo:
        return Variant(value.ToBoolean());
      case olInteger:
        return Variant(value.ToInteger());
      default:
        return Variant(value.ToText());
    }
  } catch (const kavex::EConvertError&) {
    throw EOleException("Type mismatch.", hresult::TypeMismatch);
  }
}

// Checks the stored kind exactly, without converting. An Integer does not hold olNumber, and a
// Double does not hold olInteger.
bool holdsType(const Variant& value, int type) {
  switch (type) {
    case olNumber:
      return value.kind() == Variant::Kind::Double;
    case olYesNo:
      return value.kind() == Variant::Kind::Boolean;
    case olInteger:
      return value.kind() == Variant::Kind::Integer;
    default:
      return value.kind() == Variant::Kind::Text;
  }
}

std::vector<UserPropertyDefinition>::iterator findDefinition(ItemData& data,
                                                             const std::string& name) {
  return std::find_if(data.UserProperties.begin(), data.UserProperties.end(),
                      [&](const UserPropertyDefinition& d) { return sameName(d.Name, name); });
}

// Does nothing when the name is unknown. The value is erased under the definition's own spelling,
// which SetValue also writes under, because the caller's name may differ in case.
void removeDefinition(ItemCore& core, const std::string& name) {
  ItemData& data = core.Edit();
  const auto found = findDefinition(data, name);
  if (found == data.UserProperties.end()) return;
  data.NamedProperties.erase(valueKey(found->Name));
  data.UserProperties.erase(found);
}

// A handle bound to the property's name, which is matched case-insensitively on each call. Members
// that reach the definition raise ObjectDeleted once it is gone.
class MemoryUserProperty final : public UserProperty {
 public:
  MemoryUserProperty(std::shared_ptr<ItemCore> core, std::string name)
      : core_(std::move(core)), name_(std::move(name)) {}

  std::string Name() override { return definition().Name; }
  int Type() override { return definition().Type; }
  int DisplayFormat() override { return definition().DisplayFormat; }
  bool AddToFolderFields() override { return definition().AddToFolderFields; }

  // Returns the type's default when no value is stored; otherwise returns the stored value
  // converted to the definition's type.
  Variant Value() override {
    const UserPropertyDefinition& def = definition();
    const auto& named = core_->Data.NamedProperties;
    const auto stored = named.find(valueKey(def.Name));
    if (stored == named.end()) return defaultValue(def.Type);
    // A value written through the accessor in another type answers as it was written when it
    // does not convert.
    try {
      return coerce(stored->second, def.Type);
    } catch (const EOleException&) {
      return stored->second;
    }
  }

  void SetValue(const Variant& Value) override {
    const UserPropertyDefinition def = definition();
    // Converts before Edit, so a value that does not convert raises TypeMismatch and leaves the
    // item unchanged.
    Variant converted = coerce(Value, def.Type);
    core_->Edit().NamedProperties[valueKey(def.Name)] = std::move(converted);
  }

  void Delete() override {
    // Raises ObjectDeleted for a deleted property, where removeDefinition alone would return
    // quietly.
    definition();
    removeDefinition(*core_, name_);
  }

  Variant Invoke(std::int32_t DispId, std::uint16_t Flags,
                 const std::vector<Variant>& Args) override {
    // Only the Value and Flags dispids are served, chosen by the flags. A put is checked before a
    // get, so a call carrying both flags is treated as a put.
    if (DispId != kDispIdUserPropertyValue && DispId != kDispIdUserPropertyFlags) {
      throw EOleException("Member not found.", hresult::MemberNotFound);
    }
    if (Flags & DISPATCH_PROPERTYPUT_FLAG) {
      if (Args.size() != 1) {
        throw EOleException("Invalid number of parameters.", hresult::InvalidArg);
      }
      if (DispId == kDispIdUserPropertyValue) {
        SetValue(Args[0]);
      } else {
        std::int32_t flags = 0;
        try {
          // The argument is converted before the existence check, so a bad argument on a deleted
          // property reports TypeMismatch.
          flags = Args[0].ToInteger();
        } catch (const kavex::EConvertError&) {
          throw EOleException("Type mismatch.", hresult::TypeMismatch);
        }
        // Existence is checked first so that the find on the edited data never yields the end
        // iterator.
        definition();
        findDefinition(core_->Edit(), name_)->Flags = flags;
      }
      return Variant();
    }
    if (Flags & DISPATCH_PROPERTYGET_FLAG) {
      if (!Args.empty()) {
        throw EOleException("Invalid number of parameters.", hresult::InvalidArg);
      }
      // Flags come back as an integer Variant from the definition, while Value goes through
      // Value() and its fallbacks.
      return DispId == kDispIdUserPropertyValue ? Value() : Variant(definition().Flags);
    }
    throw EOleException("Member not found.", hresult::MemberNotFound);
  }

 private:
  const UserPropertyDefinition& definition() const {
    const auto found = findDefinition(core_->Data, name_);
    if (found == core_->Data.UserProperties.end()) {
      throw EOleException("The property \"" + name_ + "\" has been deleted.",
                          hresult::ObjectDeleted);
    }
    return *found;
  }

  std::shared_ptr<ItemCore> core_;
  std::string name_;
};

class MemoryUserProperties final : public UserProperties {
 public:
  explicit MemoryUserProperties(std::shared_ptr<ItemCore> core) : core_(std::move(core)) {}

  int Count() override { return static_cast<int>(core_->Data.UserProperties.size()); }

  std::shared_ptr<UserProperty> Item(int Index) override {
    return std::make_shared<MemoryUserProperty>(core_, definitionAt(Index).Name);
  }

  // Returns nullptr rather than raising when nothing matches. The handle takes the stored
  // spelling, so Find("total") on a property "Total" gives a handle whose Name() is "Total".
  std::shared_ptr<UserProperty> Find(const std::string& Name) override {
    const auto found = findDefinition(core_->Data, Name);
    if (found == core_->Data.UserProperties.end()) return nullptr;
    return std::make_shared<MemoryUserProperty>(core_, found->Name);
  }

  std::shared_ptr<UserProperty> Add(const std::string& Name, int Type, bool AddToFolderFields,
                                    int DisplayFormat) override {
    if (Name.empty()) {
      throw EOleException("A user property needs a name.", hresult::InvalidArg);
    }
    // Only these four types are kept, and any other is refused before the item is touched.
    if (Type != olText && Type != olNumber && Type != olYesNo && Type != olInteger) {
      throw EOleException(
          "The stand-in keeps text, number, yes/no and integer user "
          "properties, not type " +
              std::to_string(Type) + ".",
          hresult::InvalidArg);
    }
    // Adding an existing name again returns the existing property only when the type is the same,
    // with its DisplayFormat and AddToFolderFields left unchanged. Another type raises Collision.
    const auto existing = findDefinition(core_->Data, Name);
    if (existing != core_->Data.UserProperties.end()) {
      if (existing->Type != Type) {
        throw EOleException(
            "A property named \"" + existing->Name + "\" already exists with another type.",
            hresult::Collision);
      }
      return std::make_shared<MemoryUserProperty>(core_, existing->Name);
    }
    ItemData& data = core_->Edit();
    UserPropertyDefinition definition;
    definition.Name = Name;
    definition.Type = Type;
    definition.DisplayFormat = DisplayFormat;
    definition.AddToFolderFields = AddToFolderFields;
    data.UserProperties.push_back(definition);
    // A named property of that name set through the accessor stays when it holds the type.
    Variant& value = data.NamedProperties[valueKey(Name)];
    if (!holdsType(value, Type)) value = defaultValue(Type);
    return std::make_shared<MemoryUserProperty>(core_, Name);
  }

  // Removes by the definition's stored name, after definitionAt has checked the 1-based index.
  void Remove(int Index) override { removeDefinition(*core_, definitionAt(Index).Name); }

 private:
  const UserPropertyDefinition& definitionAt(int Index) const {
    const auto& definitions = core_->Data.UserProperties;
    // Valid indexes are 1 to Count(). Anything else goes to ThrowBadIndex.
    if (Index < 1 || Index > static_cast<int>(definitions.size())) ThrowBadIndex();
    return definitions[static_cast<std::size_t>(Index - 1)];
  }

  std::shared_ptr<ItemCore> core_;
};

}  // namespace

std::shared_ptr<UserProperties> MakeUserProperties(std::shared_ptr<ItemCore> core) {
  return std::make_shared<MemoryUserProperties>(std::move(core));
}

}  // namespace kavex::platform::outlook::memory
