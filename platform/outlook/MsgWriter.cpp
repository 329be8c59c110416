// The .msg writer: the message's layout, stored by the build's compound-file writer.
#include "platform/outlook/MsgWriter.h"

#include "platform/outlook/MsgLayout.h"

namespace kavex::platform::outlook {

void WriteMsgFile(const std::string& path, const MsgMessage& message, MsgStrings strings) {
  WriteCompoundFile(path, BuildMsgLayout(message, strings));
}

}  // namespace kavex::platform::outlook
