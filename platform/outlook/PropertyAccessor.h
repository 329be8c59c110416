// PropertyAccessor: an item's or recipient's MAPI properties by schema name (see SchemaName.h).
#pragma once

#include <string>
#include <vector>

#include "platform/outlook/Variant.h"

namespace kavex::platform::outlook {

class PropertyAccessor {
 public:
  virtual ~PropertyAccessor() = default;
  // Raises EOleException (hresult::PropertyNotFound) when the property is absent.
  virtual Variant GetProperty(const std::string& SchemaName) = 0;
  // One element per name: the value, or an error element (Variant::Error) for an absent property.
  virtual std::vector<Variant> GetProperties(const std::vector<std::string>& SchemaNames) = 0;
  virtual void SetProperty(const std::string& SchemaName, const Variant& Value) = 0;
  // Raises EOleException (hresult::PropertyNotFound) when the property is absent.
  virtual void DeleteProperty(const std::string& SchemaName) = 0;
};

}  // namespace kavex::platform::outlook
