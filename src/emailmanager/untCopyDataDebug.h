// The copy-data unit's debug channel: records of the module's start, stop and connection events,
// sent to an outside debugger's window (ID 7771) when one is there.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/windows/desktop/WinTypes.h"
#include "runtime/DateTime.h"

namespace kavex {

class TMessageStream;

inline constexpr platform::windows::WORD kDebugChannelID = 10101;
inline constexpr platform::windows::WORD kDebuggerID = 7771;

// One debug record, in the order its stream holds the values.
struct TDebugRecord {
  std::string FileName;  // the module's file name without folder
  TDateTime Time = 0;    // local time of the event
  std::int32_t Level = 0;
  std::string Category;
  std::string SubCategory;
  std::string Text;
  bool operator==(const TDebugRecord&) const = default;
};

void WriteDebugRecord(TMessageStream& Stream, const TDebugRecord& Record);
// Raises EReadError when the stream ends before the record does.
TDebugRecord ReadDebugRecord(TMessageStream& Stream);

// The module's load: registers the window class, makes the debug endpoint (ID 10101, partner 7771,
// reporting nothing of itself), looks for the debugger and tells it "PROGRAM START". A second call
// does nothing.
void InitializeCopyDataUnit();
// The module's unload: "PROGRAM STOP" to the debugger, then the endpoint and the class go.
void FinalizeCopyDataUnit();

// Sends one record to the debugger when the debug endpoint exists and the debugger answers;
// otherwise nothing happens. Level 0 to 4.
void CopyDataDebug(std::uint8_t Level, std::string_view Category, std::string_view SubCategory,
                   std::string_view Text);

}  // namespace kavex
