// Recipients and Recipient of a mail item.
#pragma once

#include <memory>
#include <string>

#include "platform/outlook/OutlookFwd.h"

namespace kavex::platform::outlook {

// Index arguments count from 1, as in COM; an index outside 1..Count raises hresult::BadIndex.
class Recipients {
 public:
  virtual ~Recipients() = default;
  virtual int Count() = 0;
  virtual std::shared_ptr<Recipient> Item(int Index) = 0;
  // "Display Name <address>" or a bare address; the new recipient is a To recipient.
  virtual std::shared_ptr<Recipient> Add(const std::string& Name) = 0;
  virtual void Remove(int Index) = 0;
};

// A recipient removed from its mail raises hresult::ObjectDeleted on every member.
class Recipient {
 public:
  virtual ~Recipient() = default;
  // An OlMailRecipientType.
  virtual int Type() = 0;
  virtual void SetType(int Type) = 0;
  virtual std::string Name() = 0;
  virtual std::string Address() = 0;
  // Answers the proptag schema names of PR_SMTP_ADDRESS (0x39FE001F / 0x39FE001E), display name
  // (0x3001), address type (0x3002), address (0x3003) and recipient type (0x0C150003). Read only.
  virtual std::shared_ptr<outlook::PropertyAccessor> PropertyAccessor() = 0;
};

}  // namespace kavex::platform::outlook
