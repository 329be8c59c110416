// Fuzzes TMessageStream reading: any bytes read as a debug record or as a sequence of typed values
// either read within bounds or raise EReadError without moving, and what was read writes back and
// reads again the same.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "src/emailmanager/untCopyDataDebug.h"
#include "src/emailmanager/untMessageStream.h"

using kavex::EReadError;
using kavex::TMessageStream;

namespace {

void Check(bool condition) {
  if (!condition) std::abort();
}

// A read that fails must leave the position where it was.
template <typename Read>
bool ReadOrStay(TMessageStream& stream, Read read) {
  const std::int64_t before = stream.Position();
  try {
    read();
    Check(stream.Position() <= stream.Size());
    return true;
  } catch (const EReadError&) {
    Check(stream.Position() == before);
    return false;
  }
}

void RereadsTheSame(const kavex::TDebugRecord& record) {
  TMessageStream again;
  kavex::WriteDebugRecord(again, record);
  again.SetPosition(0);
  const kavex::TDebugRecord back = kavex::ReadDebugRecord(again);
  Check(back.FileName == record.FileName && back.Level == record.Level &&
        back.Category == record.Category && back.SubCategory == record.SubCategory &&
        back.Text == record.Text && again.Position() == again.Size());
  Check(std::memcmp(&back.Time, &record.Time, sizeof record.Time) == 0);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  TMessageStream stream;
  stream.WriteBuffer(data, size);
  Check(stream.Size() == static_cast<std::int64_t>(size));

  stream.SetPosition(0);
  try {
    RereadsTheSame(kavex::ReadDebugRecord(stream));
  } catch (const EReadError&) {
  }

  // The first byte picks the order of typed reads over the rest.
  stream.SetPosition(size > 0 ? 1 : 0);
  const std::uint8_t script = size > 0 ? data[0] : 0;
  for (int step = 0; stream.Position() < stream.Size(); ++step) {
    bool read = false;
    switch ((script >> ((step % 4) * 2)) & 3) {
      case 0:
        read = ReadOrStay(stream, [&] { stream.ReadOutBoolean(); });
        break;
      case 1:
        read = ReadOrStay(stream, [&] { stream.ReadOutInteger(); });
        break;
      case 2:
        read = ReadOrStay(stream, [&] { stream.ReadOutDateTime(); });
        break;
      default: {
        std::string text;
        read = ReadOrStay(stream, [&] { text = stream.ReadOutString(); });
        if (read) {
          TMessageStream again;
          again.WriteInString(text);
          again.SetPosition(0);
          Check(again.ReadOutString() == text);
        }
      }
    }
    if (!read) stream.SetPosition(stream.Position() + 1);
  }
  return 0;
}
