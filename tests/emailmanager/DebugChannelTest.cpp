// The debug channel: start, stop and connection records reach a debugger window for ID 7771 when
// one is there, and nothing happens without one.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <vector>

#include "platform/windows/desktop/Desktop.h"
#include "platform/windows/system/ModuleFile.h"
#include "src/emailmanager/untCopyData.h"
#include "src/emailmanager/untCopyDataDebug.h"
#include "src/emailmanager/untMessageStream.h"

namespace kavex {
namespace {

namespace win = platform::windows;

// An outside debugger: the endpoint for ID 7771, decoding every record it is sent.
class Debugger {
 public:
  // Debug records are off so that this endpoint's own connection events add nothing to what it
  // records.
  Debugger() {
    endpoint_.SetDebugMsg(false);
    endpoint_.SetID(kDebuggerID);
    // Each block is read into a stream and decoded as one debug record, with its data value kept
    // alongside.
    endpoint_.SetOnIncoming(
        [this](TCopyData&, std::int32_t data, const void* pointer, std::int32_t size) {
          TMessageStream stream;
          endpoint_.ReadStream(stream, pointer, size);
          dataValues.push_back(data);
          records.push_back(ReadDebugRecord(stream));
          return 1;
        });
  }
  std::vector<std::string> Texts() const {
    std::vector<std::string> texts;
    for (const TDebugRecord& record : records) texts.push_back(record.Text);
    return texts;
  }

  std::vector<TDebugRecord> records;
  std::vector<std::int32_t> dataValues;

 private:
  TCopyData endpoint_;
};

// The title of the window InitializeCopyDataUnit creates for the unit itself and
// FinalizeCopyDataUnit removes.
const std::string kDebugTitle = "Vimbo Ze Software CopyData: #10101";

class DebugChannel : public ::testing::Test {
 protected:
  // Finalizing in TearDown removes the unit's window even when a test stops partway.
  void TearDown() override { FinalizeCopyDataUnit(); }
};

// With no debugger window present, the unit still creates and removes its window, and a debug call
// has no visible effect.
TEST_F(DebugChannel, WithoutADebuggerTheUnitStartsAndStopsQuietly) {
  InitializeCopyDataUnit();
  EXPECT_NE(win::FindWindow(nullptr, kDebugTitle.c_str()), 0u);
  TCopyData endpoint;
  endpoint.SetTargetID(30);
  EXPECT_FALSE(endpoint.LocateTarget());
  CopyDataDebug(1, "Cat", "Sub", "text");
  FinalizeCopyDataUnit();
  EXPECT_EQ(win::FindWindow(nullptr, kDebugTitle.c_str()), 0u);
}

TEST_F(DebugChannel, ADebuggerHearsTheStartTheEndpointsEventsAndTheStop) {
  // Created before the unit starts, so the start finds it and sends the first two records.
  Debugger debugger;
  InitializeCopyDataUnit();
  InitializeCopyDataUnit();  // a second load changes nothing
  ASSERT_EQ(debugger.Texts(),
            (std::vector<std::string>{"Debugger located and being used.", "PROGRAM START"}));
  const TDebugRecord& start = debugger.records[1];
  static const int kHere = 0;
  // FileName is the file name of the module holding kHere, this test executable.
  EXPECT_EQ(start.FileName, win::ModuleFileName(&kHere).filename().string());
  EXPECT_EQ(start.Level, 0);
  EXPECT_EQ(start.Category, "DEBUGGER");
  EXPECT_EQ(start.SubCategory, "Status");
  EXPECT_GT(start.Time, 0.0);

  debugger.records.clear();
  {
    TCopyData endpoint;
    endpoint.SetID(21);
    endpoint.SetTargetID(30);
    endpoint.LocateTarget();
    endpoint.StillLinked();
    endpoint.SendData(1, nullptr, 0);
    endpoint.RequestData(100, false);
    TCopyData quiet;
    quiet.SetDebugMsg(false);
    quiet.SetTargetID(30);
    quiet.LocateTarget();
  }
  ASSERT_EQ(debugger.Texts(),
            (std::vector<std::string>{"21 Location 30", "Target Located: FALSE (30)",
                                      "21 linked to 30 (FALSE)", "21 sending to 30 (1)",
                                      "21 requesting from 30 (100)", "21 linked to 30 (FALSE)"}));
  // Each record's level, in the order the texts are listed.
  const std::vector<std::int32_t> levels{2, 3, 4, 2, 2, 4};
  for (std::size_t i = 0; i < levels.size(); ++i) {
    EXPECT_EQ(debugger.records[i].Level, levels[i]) << i;
    EXPECT_EQ(debugger.records[i].Category, "TCopyData") << i;
    EXPECT_EQ(debugger.records[i].SubCategory, "Connection") << i;
  }

  debugger.records.clear();
  FinalizeCopyDataUnit();
  EXPECT_EQ(debugger.Texts(), (std::vector<std::string>{"PROGRAM STOP"}));
  // The stop record is sent with data value 0.
  EXPECT_EQ(debugger.dataValues.back(), 0);
  EXPECT_EQ(win::FindWindow(nullptr, kDebugTitle.c_str()), 0u);
}

// A block arriving at an endpoint is reported once with the receiver's ID at level 2.
TEST_F(DebugChannel, ReceivedDataIsReported) {
  Debugger debugger;
  InitializeCopyDataUnit();
  debugger.records.clear();
  TCopyData receiver;
  receiver.SetID(40);
  win::COPYDATASTRUCT record;
  win::SendMessage(receiver.WinHandle(), win::WM_COPYDATA, 0,
                   reinterpret_cast<win::LPARAM>(&record));
  ASSERT_EQ(debugger.Texts(), (std::vector<std::string>{"Received Data (40)"}));
  EXPECT_EQ(debugger.records[0].Level, 2);
}

}  // namespace
}  // namespace kavex
