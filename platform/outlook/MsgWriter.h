// Writes an Outlook message file (.msg): a compound file with the MAPI property streams, one
// storage per recipient and the named properties, as other programs read it.
#pragma once

#include <string>

#include "platform/outlook/MsgMessage.h"

namespace kavex::platform::outlook {

// The file appears whole or not at all (written beside the target, then renamed). Failures raise
// EOleException with hresult::CannotSave.
void WriteMsgFile(const std::string& path, const MsgMessage& message, MsgStrings strings);

}  // namespace kavex::platform::outlook
