// The view that shows the contact it is bound to.
#pragma once

#include <cstdint>
#include <string>

namespace kavex {

class IContactInfoShowable {
 public:
  virtual std::int32_t GetContactOID() = 0;  // 0: none
  virtual void SetContactInfo(const std::string& pCliCode, const std::string& pCliName) = 0;

 protected:
  virtual ~IContactInfoShowable() = default;
};

}  // namespace kavex
