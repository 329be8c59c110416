// The client message's options and its envelope from the shared secrets.
#include <gtest/gtest.h>

#include "platform/remoting/Envelope.h"
#include "platform/remoting/Message.h"
#include "src/server/untAppServerMessage.h"
#include "src/server/untServerSecrets.h"
#include "tests/server/session/SessionSupport.h"

namespace kavex::session_test {
namespace {

TEST(MessageTest, TheClientMessageHasItsFiveOptionsAndTheSharedEnvelope) {
  PrepareFirm();  // the secrets
  const auto message = TAppServerMessage::CreateJSONMessage();
  const auto& o = message->Options();
  EXPECT_TRUE(o.WrapResult && o.SessionIdAsId && o.IncludeTypeName && o.SendExtendedException &&
              o.AllowToReadMissingFields);
  EXPECT_EQ(message->Envelope(), nullptr);

  TAppServerMessage::AddEncryptedEnvelope(*message);
  ASSERT_NE(message->Envelope(), nullptr);
  EXPECT_EQ(message->Envelope()->EnvelopeMarker(), "AES");
  // What the server's envelope (same password) wraps, the client's unwraps; a stranger's it
  // refuses.
  const auto server = TAppServerMessage::SetupAES(ReadServerSecrets().EnvelopePassword);
  EXPECT_EQ(message->Envelope()->Unwrap(server->Wrap("{\"x\":1}")), "{\"x\":1}");
  const auto stranger = TAppServerMessage::SetupAES("another password");
  std::string unwrapped;
  try {
    unwrapped = message->Envelope()->Unwrap(stranger->Wrap("{\"x\":1}"));
  } catch (const std::exception&) {
  }
  EXPECT_NE(unwrapped, "{\"x\":1}");
}

}  // namespace
}  // namespace kavex::session_test
