// An Outlook message file as compound-file storages and streams: what every stream holds is decided
// here once, and each build's compound-file writer (libgsf on Linux, ole32 on Windows) only stores
// the tree. Internal to the .msg writer.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "platform/outlook/MsgMessage.h"

namespace kavex::platform::outlook {

// A storage: its streams (name, bytes), then its child storages. The root's name is empty.
struct MsgStorage {
  std::string Name;
  std::vector<std::pair<std::string, std::string>> Streams;
  std::vector<MsgStorage> Children;
};

// Raises EOleException with hresult::CannotSave when the message cannot be written (too many
// named properties).
MsgStorage BuildMsgLayout(const MsgMessage& message, MsgStrings strings);

// Stores the tree as a compound file at path (UTF-8), whole or not at all: written beside the
// target, then renamed over it. Raises EOleException with hresult::CannotSave.
void WriteCompoundFile(const std::string& path, const MsgStorage& root);

}  // namespace kavex::platform::outlook
