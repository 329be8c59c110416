// The debug channel's endpoint, its records and the copy-data unit's load and unload.
#include "src/emailmanager/untCopyDataDebug.h"

#include <memory>

#include "platform/windows/system/ModuleFile.h"
#include "src/emailmanager/untCopyData.h"
#include "src/emailmanager/untMessageStream.h"

namespace kavex {

namespace {

// The debug endpoint and the module name stamped on every record. They are shared by the load, the
// unload and each CopyDataDebug call.
struct DebugChannel {
  std::unique_ptr<TCopyData> endpoint;
  std::string moduleName;
};

DebugChannel& Channel() {
  // One channel for the module, made on first use; it stays empty until InitializeCopyDataUnit
  // fills it.
  static DebugChannel channel;
  return channel;
}

constexpr std::string_view kStatusCategory = "DEBUGGER";
constexpr std::string_view kStatusSubCategory = "Status";

}  // namespace

// The order of the writes is the record format and must match ReadDebugRecord field for field.
void WriteDebugRecord(TMessageStream& Stream, const TDebugRecord& Record) {
  Stream.WriteInString(Record.FileName);
  Stream.WriteInDateTime(Record.Time);
  Stream.WriteInInteger(Record.Level);
  Stream.WriteInString(Record.Category);
  Stream.WriteInString(Record.SubCategory);
  Stream.WriteInString(Record.Text);
}

TDebugRecord ReadDebugRecord(TMessageStream& Stream) {
  TDebugRecord record;
  // Separate statements keep the reads in stream order, which one aggregate expression would not
  // guarantee.
  record.FileName = Stream.ReadOutString();
  record.Time = Stream.ReadOutDateTime();
  record.Level = Stream.ReadOutInteger();
  record.Category = Stream.ReadOutString();
  record.SubCategory = Stream.ReadOutString();
  record.Text = Stream.ReadOutString();
  return record;
}

void CopyDataDebug(std::uint8_t Level, std::string_view Category, std::string_view SubCategory,
                   std::string_view Text) {
  DebugChannel& channel = Channel();
  // The debugger is pinged before every record, so each record can wait up to the 2000 ms ping
  // timeout. The target is only looked up at load, so a debugger started later is not found.
  if (!channel.endpoint || !channel.endpoint->StillLinked()) return;
  TMessageStream stream;
  WriteDebugRecord(stream, TDebugRecord{channel.moduleName, Now(), Level, std::string(Category),
                                        std::string(SubCategory), std::string(Text)});
  // Data is always 0 for a debug record; the bytes are the whole record.
  channel.endpoint->SendData(0, stream.Memory(), static_cast<std::int32_t>(stream.Size()));
}

void InitializeCopyDataUnit() {
  DebugChannel& channel = Channel();
  // A second call returns here, keeping the first endpoint and its target.
  if (channel.endpoint) return;
  RegisterMiniWinClass();
  static const int kInThisModule = 0;
  // Only the file name is kept, not the folder, as the record's FileName field expects.
  channel.moduleName = platform::windows::ModuleFileName(&kInThisModule).filename().string();
  auto endpoint = std::make_unique<TCopyData>();
  // The endpoint must not report itself: StillLinked inside CopyDataDebug would otherwise call
  // back into CopyDataDebug.
  endpoint->SetDebugMsg(false);
  endpoint->SetID(kDebugChannelID);
  endpoint->SetTargetID(kDebuggerID);
  // The result is not used here. The link is checked again after the endpoint is stored, because
  // CopyDataDebug reads the endpoint from the channel.
  endpoint->LocateTarget();
  channel.endpoint = std::move(endpoint);
  if (channel.endpoint->StillLinked()) {
    CopyDataDebug(0, kStatusCategory, kStatusSubCategory, "Debugger located and being used.");
  }
  CopyDataDebug(0, kStatusCategory, kStatusSubCategory, "PROGRAM START");
}

void FinalizeCopyDataUnit() {
  DebugChannel& channel = Channel();
  if (!channel.endpoint) return;
  // Sent while the endpoint still exists; after the reset CopyDataDebug does nothing.
  CopyDataDebug(0, kStatusCategory, kStatusSubCategory, "PROGRAM STOP");
  channel.endpoint.reset();
  // Comes after the endpoint's window is gone, since the class is kept while any mini window is
  // listed.
  UnregisterMiniWinClass();
}

}  // namespace kavex
