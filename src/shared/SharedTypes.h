// Enumerations several subsystems share.
#pragma once

#include <cstdint>

namespace kavex {

// What a sent email is filed as.
enum TFileTimerType : std::uint8_t { ftFee, ftJournal, ftNone };

// The document management system the firm uses.
enum TDocumentManagementType : std::uint8_t { dmtNone, dmtWorldox, dmtNetDocs, dmtOther };

}  // namespace kavex
