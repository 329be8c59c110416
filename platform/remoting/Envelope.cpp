// The AES envelope on the platform's cipher: SHA-256 key, random IV, AES-256-CBC without padding of
// its own.
#include "platform/remoting/Envelope.h"

#include <algorithm>
#include <limits>

#include "platform/remoting/RemotingErrors.h"
#include "platform/windows/crypto/Crypto.h"
#include "platform/windows/system/SecureWipe.h"
#include "runtime/AnsiText.h"

namespace kavex::platform::remoting {

namespace {

// The plain message's length takes four bytes, least significant byte first.
constexpr std::size_t kLengthSize = 4;
// Header layout: kHeader, one byte giving the marker's length, kMarker, the 4-byte length, then
// one block of IV. kHeaderSize must equal the sum of these.
static_assert(TROAESEncryptionEnvelope::kHeaderSize ==
              TROAESEncryptionEnvelope::kHeader.size() + 1 +
                  TROAESEncryptionEnvelope::kMarker.size() + kLengthSize +
                  TROAESEncryptionEnvelope::kBlockSize);
using windows::TAESMode;
using windows::TCipherDirection;
static_assert(TROAESEncryptionEnvelope::kBlockSize == windows::kAESBlockSize);

// Runs whole blocks through AES-256-CBC; in may be out (in place).
void Transform(const std::array<std::uint8_t, 32>& key, const std::uint8_t* iv,
               TCipherDirection direction, const std::uint8_t* in, std::size_t size,
               std::uint8_t* out) {
  windows::AES256(TAESMode::Cbc, direction, key,
                  std::span<const std::uint8_t>(iv, TROAESEncryptionEnvelope::kBlockSize), in, size,
                  out);
}

std::uint8_t* Bytes(std::string& s) { return reinterpret_cast<std::uint8_t*>(s.data()); }
const std::uint8_t* Bytes(std::string_view s) {
  return reinterpret_cast<const std::uint8_t*>(s.data());
}

}  // namespace

// The key is the SHA-256 digest of the password's ANSI form, so both sides must convert the
// password the same way. The converted copy is wiped once it has been hashed.
TROAESEncryptionEnvelope::TROAESEncryptionEnvelope(std::string_view password) {
  if (password.empty()) {
    throw EROInvalidEnvelope("The envelope password is not set");
  }
  std::string ansi = Utf8ToAnsi(password);
  FKey = windows::SHA256Digest(ansi);
  windows::SecureWipe(ansi);
}

// Zeroes the key so it does not stay in the memory the envelope leaves behind.
TROAESEncryptionEnvelope::~TROAESEncryptionEnvelope() {
  windows::SecureZeroMemory(FKey.data(), FKey.size());
}

bool TROAESEncryptionEnvelope::IsEnveloped(std::string_view body) {
  return body.substr(0, kHeader.size()) == kHeader;
}

// Reserves the final size up front and leaves kHeaderSize bytes in front of the message for
// WrapInPlace to fill.
std::string TROAESEncryptionEnvelope::Wrap(std::string_view message) const {
  std::string buffer;
  buffer.reserve(BodySize(message.size()));
  buffer.resize(kHeaderSize);
  buffer.append(message);
  WrapInPlace(buffer);
  return buffer;
}

void TROAESEncryptionEnvelope::WrapInPlace(std::string& buffer) const {
  if (buffer.size() < kHeaderSize) {
    throw EROInvalidEnvelope("The message has no room for the envelope's header");
  }
  const std::size_t size = buffer.size() - kHeaderSize;
  if (size > std::numeric_limits<std::uint32_t>::max()) {
    throw EROInvalidEnvelope("The message is too large for the envelope");
  }
  // Grows the buffer to BodySize(size) with zero bytes after the message. The stored length lets
  // the reader cut these bytes off again.
  buffer.resize(BodySize(size), '\0');  // zero padding
  std::size_t pos = 0;
  buffer.replace(pos, kHeader.size(), kHeader);
  pos += kHeader.size();
  buffer[pos++] = static_cast<char>(kMarker.size());
  buffer.replace(pos, kMarker.size(), kMarker);
  pos += kMarker.size();
  const auto length = static_cast<std::uint32_t>(size);
  for (std::size_t i = 0; i < kLengthSize; ++i) {
    // For example, a length of 0x00000102 is written as the bytes 02 01 00 00.
    buffer[pos++] = static_cast<char>((length >> (8 * i)) & 0xFF);
  }
  std::uint8_t* iv = Bytes(buffer) + pos;
  // A fresh random IV for each message makes equal messages encrypt differently. The IV sits
  // unencrypted just before the ciphertext, where the reader takes it from.
  windows::FillRandomBytes(std::span<std::uint8_t>(iv, kBlockSize));
  pos += kBlockSize;
  // Everything after the IV, the message and its zero padding, is encrypted in place.
  Transform(FKey, iv, TCipherDirection::Encrypt, Bytes(buffer) + pos, buffer.size() - pos,
            Bytes(buffer) + pos);
}

// Checks each part of the header against the body's size before reading it, and returns the offset
// of the ciphertext. length receives the plain message's size. Each failed check raises
// EROInvalidEnvelope.
std::size_t TROAESEncryptionEnvelope::ReadHeader(std::string_view body, std::uint32_t& length) {
  if (!IsEnveloped(body)) {
    throw EROInvalidEnvelope("The message is not in an envelope (no ROENV header)");
  }
  std::size_t pos = kHeader.size();
  if (body.size() < pos + 1) {
    throw EROInvalidEnvelope("The envelope is cut short");
  }
  // The marker's length is one unsigned byte, so it is at most 255.
  const std::size_t markerSize = static_cast<std::uint8_t>(body[pos++]);
  if (body.size() < pos + markerSize) {
    throw EROInvalidEnvelope("The envelope is cut short");
  }
  if (body.substr(pos, markerSize) != kMarker) {
    throw EROInvalidEnvelope("The envelope's marker is not AES");
  }
  pos += markerSize;
  if (body.size() < pos + kLengthSize + kBlockSize) {
    throw EROInvalidEnvelope("The envelope is cut short");
  }
  length = 0;
  for (std::size_t i = 0; i < kLengthSize; ++i) {
    length |= static_cast<std::uint32_t>(static_cast<std::uint8_t>(body[pos + i])) << (8 * i);
  }
  pos += kLengthSize;
  const std::size_t cipherSize = body.size() - pos - kBlockSize;
  if (cipherSize % kBlockSize != 0) {
    throw EROInvalidEnvelope("The envelope's ciphertext is not a whole number of blocks");
  }
  // A stated length beyond the ciphertext is refused, so the cut made after decryption stays
  // within the decrypted bytes.
  if (length > cipherSize) {
    throw EROInvalidEnvelope("The envelope states a length beyond its ciphertext");
  }
  return pos + kBlockSize;
}

std::string TROAESEncryptionEnvelope::Unwrap(std::string_view body) const {
  std::uint32_t length = 0;
  const std::size_t start = ReadHeader(body, length);
  // Copies the ciphertext so the body stays unchanged. The IV is read from the body, just before
  // the ciphertext.
  std::string message(body.substr(start));
  Transform(FKey, Bytes(body) + start - kBlockSize, TCipherDirection::Decrypt, Bytes(message),
            message.size(), Bytes(message));
  // Drops the zero padding by cutting to the stated length.
  message.resize(length);
  return message;
}

std::string_view TROAESEncryptionEnvelope::UnwrapInPlace(std::string& body) const {
  std::uint32_t length = 0;
  const std::size_t start = ReadHeader(body, length);
  std::uint8_t* cipher = Bytes(body) + start;
  // The vector is the block before the ciphertext, which deciphering in place leaves alone.
  Transform(FKey, cipher - kBlockSize, TCipherDirection::Decrypt, cipher, body.size() - start,
            cipher);
  // The view points into body, so it stays valid only while body is unchanged.
  return std::string_view(body).substr(start, length);
}

// Decrypts only the blocks that hold the last maxBytes bytes of the message. For example, with
// length 100, maxBytes 30 and 16-byte blocks: from is 70, firstBlock 64 and end 112. Ciphertext
// bytes 64 to 111 are decrypted, using the ciphertext block at 48 as their IV (the IV itself when
// firstBlock is 0). Bytes 6 to 35 of the result are returned.
std::string TROAESEncryptionEnvelope::UnwrapTail(std::string_view body,
                                                 std::size_t maxBytes) const {
  std::uint32_t length = 0;
  const std::size_t start = ReadHeader(body, length);
  // A maxBytes at or above length starts from 0 and reads the whole message.
  const std::size_t from = length - std::min<std::size_t>(length, maxBytes);
  const std::size_t firstBlock = from / kBlockSize * kBlockSize;
  const std::size_t end = (length + kBlockSize - 1) / kBlockSize * kBlockSize;
  // The block before the first one read (the IV for the first block) chains it.
  std::string tail(body.substr(start + firstBlock, end - firstBlock));
  Transform(FKey, Bytes(body) + start + firstBlock - kBlockSize, TCipherDirection::Decrypt,
            Bytes(tail), tail.size(), Bytes(tail));
  return tail.substr(from - firstBlock, length - from);
}

}  // namespace kavex::platform::remoting
