// TMessageStream: typed values written and read in order, every read checked against the end.
#include "src/emailmanager/untMessageStream.h"

#include <bit>
#include <cstring>
#include <limits>

#include "runtime/Utf16.h"

namespace kavex {

namespace {

// Shifts rather than memory copies give the same byte order on any host. Example: 0x01020304 is
// stored as 04 03 02 01.
template <typename T>
void PutLittleEndian(std::uint8_t (&bytes)[sizeof(T)], T value) {
  for (std::size_t i = 0; i < sizeof(T); ++i) {
    bytes[i] = static_cast<std::uint8_t>(value >> (8 * i));
  }
}

// Each byte is widened to T before shifting, so the top byte of a 64-bit value is not lost.
template <typename T>
T TakeLittleEndian(const std::uint8_t (&bytes)[sizeof(T)]) {
  T value = 0;
  for (std::size_t i = 0; i < sizeof(T); ++i) value |= static_cast<T>(bytes[i]) << (8 * i);
  return value;
}

// Text for a read error: how many bytes were wanted, where, and the stream's size.
std::string Describe(std::size_t wanted, std::int64_t position, std::int64_t size) {
  return std::to_string(wanted) + " bytes wanted at position " + std::to_string(position) +
         " of a stream of " + std::to_string(size) + " bytes";
}

}  // namespace

const std::uint8_t* TMessageStream::Memory() const {
  // An empty stream gives nullptr rather than a pointer into an empty buffer.
  return FData.empty() ? nullptr : reinterpret_cast<const std::uint8_t*>(FData.data());
}

void TMessageStream::SetSize(std::int64_t NewSize) {
  // A negative size raises EReadError, the stream's only error type, even though nothing is read.
  if (NewSize < 0) throw EReadError("Stream size cannot be negative");
  FData.resize(static_cast<std::size_t>(NewSize), '\0');
  // Shrinking pulls the position back to the new end. Example: position 10 with SetSize(4) leaves
  // position 4.
  if (FPosition > NewSize) FPosition = NewSize;
}

void TMessageStream::SetPosition(std::int64_t NewPosition) {
  if (NewPosition < 0) throw EReadError("Stream position cannot be negative");
  FPosition = NewPosition;
}

void TMessageStream::Clear() {
  FData.clear();
  FPosition = 0;
}

void TMessageStream::WriteBuffer(const void* Buffer, std::size_t Count) {
  // Returns before any resizing, so an empty write at a position past the end does not grow the
  // stream.
  if (Count == 0) return;
  const auto end = static_cast<std::size_t>(FPosition) + Count;
  // The gap is zero-filled. Example: a 4-byte stream at position 10 given 2 bytes grows to 12,
  // with bytes 4 to 9 set to zero.
  if (end > FData.size()) FData.resize(end, '\0');
  std::memcpy(FData.data() + FPosition, Buffer, Count);
  FPosition = static_cast<std::int64_t>(end);
}

void TMessageStream::ReadBuffer(void* Buffer, std::size_t Count) {
  const std::int64_t size = Size();
  // The position is checked first, so size - FPosition is never negative when turned into size_t.
  // At a position past the end even a zero-byte read raises EReadError.
  if (FPosition > size || Count > static_cast<std::size_t>(size - FPosition)) {
    throw EReadError("Stream read error: " + Describe(Count, FPosition, size));
  }
  if (Count == 0) return;
  std::memcpy(Buffer, FData.data() + FPosition, Count);
  FPosition += static_cast<std::int64_t>(Count);
}

// A view into the stream's own buffer, valid only until the next write, resize or clear.
std::string_view TMessageStream::Bytes() const { return FData; }

void TMessageStream::WriteInBoolean(bool B) {
  const std::uint8_t byte = B ? 1 : 0;
  WriteBuffer(&byte, 1);
}

bool TMessageStream::ReadOutBoolean() {
  std::uint8_t byte = 0;
  ReadBuffer(&byte, 1);
  // Any byte other than 1, such as 2, reads as false.
  return byte == 1;
}

void TMessageStream::WriteInInteger(std::int32_t I) {
  std::uint8_t bytes[4];
  // Converted to unsigned before shifting, so -1 is stored as FF FF FF FF.
  PutLittleEndian<std::uint32_t>(bytes, static_cast<std::uint32_t>(I));
  WriteBuffer(bytes, sizeof bytes);
}

std::int32_t TMessageStream::ReadOutInteger() {
  std::uint8_t bytes[4];
  ReadBuffer(bytes, sizeof bytes);
  return static_cast<std::int32_t>(TakeLittleEndian<std::uint32_t>(bytes));
}

void TMessageStream::WriteInDateTime(TDateTime D) {
  std::uint8_t bytes[8];
  // bit_cast keeps the exact bit pattern of the date value, so reading it back gives the same
  // value.
  PutLittleEndian<std::uint64_t>(bytes, std::bit_cast<std::uint64_t>(D));
  WriteBuffer(bytes, sizeof bytes);
}

TDateTime TMessageStream::ReadOutDateTime() {
  std::uint8_t bytes[8];
  ReadBuffer(bytes, sizeof bytes);
  return std::bit_cast<TDateTime>(TakeLittleEndian<std::uint64_t>(bytes));
}

void TMessageStream::WriteInString(std::string_view S) {
  // The conversion gives two bytes per UTF-16 unit, so the stored count is half the byte size.
  // Example: "ab" becomes 02 00 00 00 61 00 62 00.
  const std::string units = Utf8ToUtf16LE(S);
  // The length is checked before anything is written, so a string too long leaves the stream
  // unchanged.
  if (units.size() / 2 > static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max())) {
    throw EReadError("String too long for a message stream");
  }
  WriteInInteger(static_cast<std::int32_t>(units.size() / 2));
  WriteBuffer(units.data(), units.size());
}

std::string TMessageStream::ReadOutString() {
  // The start is saved so a bad count can be undone; ReadOutInteger has already moved the position
  // past the count.
  const std::int64_t start = FPosition;
  const std::int32_t count = ReadOutInteger();
  const std::int64_t left = Size() - FPosition;
  // The count is doubled in 64 bits, so a count near the 32-bit limit cannot overflow the
  // comparison.
  if (count < 0 || static_cast<std::int64_t>(count) * 2 > left) {
    FPosition = start;
    throw EReadError("Stream read error: string of " + std::to_string(count) +
                     " characters at position " + std::to_string(start) + " of a stream of " +
                     std::to_string(Size()) + " bytes");
  }
  const std::string_view units(FData.data() + FPosition, static_cast<std::size_t>(count) * 2);
  FPosition += static_cast<std::int64_t>(count) * 2;
  return Utf16LEToUtf8(units);
}

}  // namespace kavex
