// UserProperties and UserProperty: the visible (user-defined) properties of an Outlook item.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/outlook/OutlookFwd.h"
#include "platform/outlook/Variant.h"

namespace kavex::platform::outlook {

// Index arguments count from 1, as in COM; an index outside 1..Count raises hresult::BadIndex.
class UserProperties {
 public:
  virtual ~UserProperties() = default;
  virtual int Count() = 0;
  virtual std::shared_ptr<UserProperty> Item(int Index) = 0;
  // The property of that name (letter case ignored), or nullptr.
  virtual std::shared_ptr<UserProperty> Find(const std::string& Name) = 0;
  // Type is an OlUserPropertyType. Adding a name that exists with the same type answers that
  // property; with another type it raises hresult::Collision.
  virtual std::shared_ptr<UserProperty> Add(const std::string& Name, int Type,
                                            bool AddToFolderFields = true,
                                            int DisplayFormat = 0) = 0;
  virtual void Remove(int Index) = 0;
};

// A property whose item lost it (Delete, or an unsaved Add discarded) raises
// hresult::ObjectDeleted on every member.
class UserProperty {
 public:
  virtual ~UserProperty() = default;
  virtual std::string Name() = 0;
  virtual int Type() = 0;
  // As given to Add; Outlook keeps them with the field definition.
  virtual int DisplayFormat() = 0;
  virtual bool AddToFolderFields() = 0;
  // The value in the property's type: text, number (Double), yes/no (Boolean) or Integer. A value
  // written is converted to that type; one that does not convert raises hresult::TypeMismatch.
  virtual Variant Value() = 0;
  virtual void SetValue(const Variant& Value) = 0;
  virtual void Delete() = 0;
  // Late-bound access: dispatch id 0 (Value) and 107 (the field's flag word, an Integer), with
  // DISPATCH_PROPERTYGET_FLAG (no arguments) or DISPATCH_PROPERTYPUT_FLAG (one argument).
  // Other ids raise hresult::MemberNotFound.
  virtual Variant Invoke(std::int32_t DispId, std::uint16_t Flags,
                         const std::vector<Variant>& Args = {}) = 0;
};

}  // namespace kavex::platform::outlook
