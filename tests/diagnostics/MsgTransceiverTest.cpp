// The message bus: groups, the two delivery passes, own messages, disabling, re-entrant delivery,
// errors in receivers and the one-shot group send.
#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/windows/system/LocaleFormat.h"
#include "src/diagnostics/MsgTransceiver.h"

namespace kavex {
namespace {

// Pins the one-byte size and the numeric codes of messages and groups, so renumbering any of them
// fails to compile.
static_assert(sizeof(TorMessage) == 1 && sizeof(TorMsgGroup) == 1);
static_assert(msgTimerTick == 3 && msgDataChange == 4 && msgUpdateDataView == 7);
static_assert(msgPersisCRUD == 15 && msgDBInitialized == 19 && msgTimerChanged == 28);
static_assert(mgpAll == 0 && mgpApplicationUI == 1 && msgPersistence == 2 && mgpStore == 3);

// A control of a form: windowed or not, with its parent.
class Control final : public TorOwnerComponent {
 public:
  // With no arguments, the control is windowed and has no parent.
  explicit Control(Control* parent = nullptr, bool windowed = true)
      : FParent(parent), FWindowed(windowed) {}
  // The bus reads these two overrides. DisableForParent looks only at windowed owners and follows
  // ParentControl upward.
  bool IsWindowedControl() const override { return FWindowed; }
  TorOwnerComponent* ParentControl() const override { return FParent; }

 private:
  Control* FParent;
  bool FWindowed;
};

// Each test gets its own broadcaster and a journal recording the order in which endpoints heard
// messages.
class BusTest : public ::testing::Test {
 protected:
  // An endpoint on the test's broadcaster that writes "<name>:<data>" to the journal.
  std::unique_ptr<TorMsgTransceiver> Endpoint(const std::string& name, TorMsgGroup group = mgpAll,
                                              TorOwnerComponent* owner = nullptr) {
    // The endpoint registers on bus_ when made and leaves it when the unique_ptr frees it (see the
    // freed-endpoint test).
    auto endpoint = std::make_unique<TorMsgTransceiver>(owner, bus_);
    endpoint->SetGroup(group);
    // The handler ignores group, message and sender. Only the name and the data text reach the
    // journal.
    endpoint->SetOnReceiveMessage(
        [this, name](TorMsgGroup, TorMessage, TorSender, const TorVariant& data) {
          journal_.push_back(name + ":" + data.AsString());
        });
    return endpoint;
  }

  TorBroadcaster bus_;
  std::vector<std::string> journal_;
};

// One group pairing: the listener's group, the sender's group, and whether the listener hears the
// message.
struct GroupCase {
  TorMsgGroup listener;
  TorMsgGroup sent;
  bool heard;
  friend void PrintTo(const GroupCase& row, std::ostream* os) {
    *os << "listener " << int(row.listener) << ", sent " << int(row.sent);
  }
};

class GroupDelivery : public BusTest, public ::testing::WithParamInterface<GroupCase> {};

// The sender does not hear itself, so the journal has zero or one entry. An entry means the
// listener matched the sender's group.
TEST_P(GroupDelivery, FollowsTheWildcardRule) {
  auto sender = Endpoint("sender", GetParam().sent);
  auto listener = Endpoint("listener", GetParam().listener);
  sender->SendMessage(msgDataChange, nullptr, "x");
  EXPECT_EQ(journal_.size(), GetParam().heard ? 1u : 0u);
}

// A listener hears when either side is mgpAll or both groups are equal. mgpStore reaches neither
// mgpApplicationUI nor msgPersistence.
INSTANTIATE_TEST_SUITE_P(Groups, GroupDelivery,
                         ::testing::Values(GroupCase{mgpApplicationUI, mgpAll, true},
                                           GroupCase{mgpApplicationUI, mgpApplicationUI, true},
                                           GroupCase{mgpApplicationUI, mgpStore, false},
                                           GroupCase{mgpAll, mgpStore, true},
                                           GroupCase{msgPersistence, mgpStore, false}));

// Endpoints with an owner are UI level; those without are BO level. All BO endpoints hear first,
// then all UI endpoints, each in registration order, whatever the interleaving of registration.
TEST_F(BusTest, BusinessObjectsHearBeforeUserInterfaceInRegistrationOrder) {
  Control form;
  auto ui1 = Endpoint("ui1", mgpAll, &form);
  auto bo1 = Endpoint("bo1");
  auto ui2 = Endpoint("ui2", mgpAll, &form);
  auto bo2 = Endpoint("bo2");
  // Having an owner makes an endpoint UI level; none makes it BO.
  EXPECT_EQ(ui1->TransceiverLevel(), tlUI);
  EXPECT_EQ(bo1->TransceiverLevel(), tlBO);
  TorMsgTransceiver sender(nullptr, bus_);
  sender.SendMessage(msgDataChange, &sender, "TIMERTICK");
  EXPECT_EQ(journal_, (std::vector<std::string>{"bo1:TIMERTICK", "bo2:TIMERTICK", "ui1:TIMERTICK",
                                                "ui2:TIMERTICK"}));
}

// Without ReceiveOwn, the sender is skipped. With it, the sender hears at its own registration
// position, between first and last.
TEST_F(BusTest, OwnMessagesOnlyWithReceiveOwnInTheirTurn) {
  auto first = Endpoint("first");
  auto self = Endpoint("self");
  auto last = Endpoint("last");
  self->SendMessage(msgDataChange, nullptr, 1);
  self->SetReceiveOwn(true);
  self->SendMessage(msgDataChange, nullptr, 2);
  EXPECT_EQ(journal_,
            (std::vector<std::string>{"first:1", "last:1", "first:2", "self:2", "last:2"}));
}

// Disabling stops receiving, not sending. Message 2 is still sent after DisableAll, and only b,
// re-enabled alone, hears message 3.
TEST_F(BusTest, DisabledEndpointsHearNothingUntilEnabledAgain) {
  auto a = Endpoint("a");
  auto b = Endpoint("b");
  TorMsgTransceiver sender(nullptr, bus_);
  b->SetEnabled(false);
  sender.SendMessage(msgDataChange, nullptr, 1);
  // Disables every endpoint on this bus, a included.
  bus_.DisableAll();
  sender.SendMessage(msgDataChange, nullptr, 2);
  b->SetEnabled(true);
  sender.SendMessage(msgDataChange, nullptr, 3);
  EXPECT_EQ(journal_, (std::vector<std::string>{"a:1", "b:3"}));
}

// Builds a tree with form as the root, panel under form, and button and label under panel.
// otherForm is a separate root and label is not windowed.
TEST_F(BusTest, DisableForParentWalksUpFromWindowedOwners) {
  Control form;
  Control panel(&form);
  Control button(&panel);
  Control otherForm;
  Control label(&panel, false);
  auto onButton = Endpoint("button", mgpAll, &button);
  auto onPanel = Endpoint("panel", mgpAll, &panel);
  auto onOther = Endpoint("other", mgpAll, &otherForm);
  auto onLabel = Endpoint("label", mgpAll, &label);
  auto unowned = Endpoint("unowned");
  // Disables endpoints owned by panel or by a windowed control under it. The label is skipped
  // because it is not windowed.
  bus_.DisableForParent(&panel);
  EXPECT_FALSE(onButton->Enabled());
  EXPECT_FALSE(onPanel->Enabled());
  EXPECT_TRUE(onOther->Enabled());
  EXPECT_TRUE(onLabel->Enabled()) << "a control without a window is not looked at";
  // With nullptr, every endpoint with a windowed owner is disabled. Unowned and windowless-owned
  // endpoints stay enabled.
  bus_.DisableForParent(nullptr);
  EXPECT_FALSE(onOther->Enabled());
  EXPECT_TRUE(onLabel->Enabled());
  EXPECT_TRUE(unowned->Enabled());
}

// The relay is registered first, so it hears "outer" first. Its nested send reaches listener
// before the outer delivery continues. The relay does not hear its own "inner".
TEST_F(BusTest, NestedSendIsDeliveredInsideTheOuterDelivery) {
  auto relay = Endpoint("relay");
  auto listener = Endpoint("listener");
  relay->SetOnReceiveMessage([&](TorMsgGroup, TorMessage msg, TorSender, const TorVariant&) {
    journal_.push_back("relay");
    if (msg == msgDataChange) relay->SendMessage(msgUpdateDataView, nullptr, "inner");
  });
  TorMsgTransceiver sender(nullptr, bus_);
  sender.SendMessage(msgDataChange, nullptr, "outer");
  EXPECT_EQ(journal_, (std::vector<std::string>{"relay", "listener:inner", "listener:outer"}));
}

// Endpoints made while a message is being delivered join the running delivery. The BO latecomer is
// reached later in the BO pass, and the UI latecomer in the UI pass that follows. The maker's
// handler is replaced, so maker itself writes nothing.
TEST_F(BusTest, EndpointMadeDuringDeliveryHearsItWhileThePassRuns) {
  std::unique_ptr<TorMsgTransceiver> latecomer, uiLatecomer;
  Control form;
  auto maker = Endpoint("maker");
  maker->SetOnReceiveMessage([&](TorMsgGroup, TorMessage, TorSender, const TorVariant&) {
    if (!latecomer) {
      latecomer = Endpoint("latecomer");
      uiLatecomer = Endpoint("ui-latecomer", mgpAll, &form);
    }
  });
  TorMsgTransceiver sender(nullptr, bus_);
  sender.SendMessage(msgDataChange, nullptr, 1);
  EXPECT_EQ(journal_, (std::vector<std::string>{"latecomer:1", "ui-latecomer:1"}));
}

// The list starts as self, doomed, last, sender. Freeing self and doomed at position 0 moves last
// into position 0, and the walk goes on to position 1, sender. So last misses message 1 but hears
// message 2.
TEST_F(BusTest, EndpointsFreedDuringDeliveryAreNotCalled) {
  auto self = Endpoint("self");
  auto doomed = Endpoint("doomed");
  auto last = Endpoint("last");
  self->SetOnReceiveMessage([&](TorMsgGroup, TorMessage, TorSender, const TorVariant&) {
    journal_.push_back("self");
    doomed.reset();
    self.reset();
  });
  TorMsgTransceiver sender(nullptr, bus_);
  sender.SendMessage(msgDataChange, nullptr, 1);
  // last is skipped for message 1 because the list shrank under the walk.
  EXPECT_EQ(journal_, std::vector<std::string>{"self"}) << "positions shift as the list shrinks";
  EXPECT_EQ(bus_.Transceivers(), (std::vector<TorMsgTransceiver*>{last.get(), &sender}));
  sender.SendMessage(msgDataChange, nullptr, 2);
  EXPECT_EQ(journal_.back(), "last:2");
}

// The exception leaves SendMessage unchanged, and endpoints after the failing one are not called.
TEST_F(BusTest, ErrorInAReceiverStopsTheDeliveryAndReachesTheSender) {
  auto first = Endpoint("first");
  auto failing = Endpoint("failing");
  auto last = Endpoint("last");
  failing->SetOnReceiveMessage([](TorMsgGroup, TorMessage, TorSender, const TorVariant&) {
    throw std::runtime_error("pane failed");
  });
  TorMsgTransceiver sender(nullptr, bus_);
  EXPECT_THROW(sender.SendMessage(msgDataChange, nullptr, 1), std::runtime_error);
  EXPECT_EQ(journal_, std::vector<std::string>{"first:1"});
}

// The data is taken when the message is sent. Changer, registered first, changes the global slot
// to "after", yet reader still receives "before". The slots are shared, so reader then sees
// changer's writes.
TEST_F(BusTest, ReceiversGetTheDataAsSentAndShareTheGlobalSlots) {
  auto changer = Endpoint("changer");
  auto reader = Endpoint("reader");
  changer->SetGlobalData("before");
  changer->SetOnReceiveMessage([&](TorMsgGroup, TorMessage, TorSender, const TorVariant&) {
    changer->SetGlobalData("after");
    changer->SetGlobalObj(changer.get());
  });
  TorMsgTransceiver sender(nullptr, bus_);
  // GlobalData() is read here, before any receiver runs.
  sender.SendMessage(msgConfigChange, nullptr, sender.GlobalData());
  EXPECT_EQ(journal_, std::vector<std::string>{"reader:before"});
  EXPECT_EQ(reader->GlobalData(), TorVariant("after"));
  EXPECT_EQ(reader->GlobalObj(), changer.get());
}

// The receiver is given the sender's group, not its own, along with the message, the sender
// pointer and the data.
TEST_F(BusTest, ReceiverGetsGroupMessageAndSender) {
  auto listener = std::make_unique<TorMsgTransceiver>(nullptr, bus_);
  TorMsgTransceiver sender(nullptr, bus_);
  sender.SetGroup(mgpStore);
  std::vector<std::string> seen;
  listener->SetOnReceiveMessage(
      [&](TorMsgGroup group, TorMessage msg, TorSender from, const TorVariant& data) {
        EXPECT_EQ(group, mgpStore);
        EXPECT_EQ(msg, msgPersonChanged);
        EXPECT_EQ(from, &sender);
        EXPECT_EQ(data, TorVariant(7));
        seen.push_back("heard");
      });
  sender.SendMessage(msgPersonChanged, &sender, 7);
  EXPECT_EQ(seen.size(), 1u);
}

// The process's broadcaster, as the add-in module and the server facade use it.
TEST(ProcessBus, SendMessageToGroupLeavesTheRegistrationsAsItFoundThem) {
  // A default-constructed endpoint registers on the process-wide TorBroadcaster::Instance(), which
  // other tests share.
  TorMsgTransceiver module;
  module.SetGroup(mgpApplicationUI);
  std::vector<std::string> shown;
  module.SetOnReceiveMessage([&](TorMsgGroup, TorMessage msg, TorSender, const TorVariant& data) {
    if (msg == msgUpdateDataView) shown.push_back(data.AsString());
    if (data == TorVariant("fail")) throw std::runtime_error("window failed");
  });
  const std::vector<TorMsgTransceiver*> before = TorBroadcaster::Instance().Transceivers();
  // This static send reaches module through mgpAll. Afterwards the registration list equals the
  // snapshot, and it does so even when a receiver throws.
  TorMsgTransceiver::SendMessageToGroup(mgpAll, msgUpdateDataView, nullptr, "Login Failed");
  EXPECT_EQ(TorBroadcaster::Instance().Transceivers(), before);
  EXPECT_THROW(TorMsgTransceiver::SendMessageToGroup(mgpAll, msgUpdateDataView, nullptr, "fail"),
               std::runtime_error);
  EXPECT_EQ(TorBroadcaster::Instance().Transceivers(), before);
  EXPECT_EQ(shown, (std::vector<std::string>{"Login Failed", "fail"}));
}

// AsString follows the process-wide format settings, so 2.5 gives "2,5" under the scoped comma
// separator.
TEST(TorVariant, TextForms) {
  platform::windows::TFormatSettings settings;
  settings.DecimalSeparator = ',';
  platform::windows::ScopedFormatSettings scoped(settings);
  EXPECT_EQ(TorVariant().AsString(), "");
  EXPECT_EQ(TorVariant::Null().AsString(), "");
  EXPECT_EQ(TorVariant(true).AsString(), "True");
  EXPECT_EQ(TorVariant(-12).AsString(), "-12");
  EXPECT_EQ(TorVariant(2.5).AsString(), "2,5");
  EXPECT_EQ(TorVariant("TIMERTICK").AsString(), "TIMERTICK");
  // Empty and Null both print as "" but do not compare equal. Likewise 1 and true differ in kind
  // and compare unequal.
  EXPECT_NE(TorVariant(), TorVariant::Null());
  EXPECT_NE(TorVariant(1), TorVariant(true));
}

}  // namespace
}  // namespace kavex
