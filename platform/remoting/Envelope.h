// The AES envelope: "ROENV", the marker "AES", the message length, a fresh IV, AES-256-CBC.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace kavex::platform::remoting {

// Wraps a whole message and unwraps it again; both ends hold the same password. The envelope hides
// the message but does not authenticate it. The password itself is not kept, only its key.
class TROAESEncryptionEnvelope {
 public:
  static constexpr std::string_view kHeader = "ROENV";
  static constexpr std::string_view kMarker = "AES";
  static constexpr std::size_t kBlockSize = 16;
  // "ROENV", the marker's length and the marker, the message length (4 bytes) and the IV.
  static constexpr std::size_t kHeaderSize = 5 + 1 + 3 + 4 + kBlockSize;
  // The body's size for a message of messageSize bytes (zero padding to whole blocks).
  static constexpr std::size_t BodySize(std::size_t messageSize) {
    return kHeaderSize + (messageSize + kBlockSize - 1) / kBlockSize * kBlockSize;
  }

  // password is UTF-8; the key is SHA-256 of its code page 1252 bytes. An empty password is
  // refused.
  explicit TROAESEncryptionEnvelope(std::string_view password);
  ~TROAESEncryptionEnvelope();
  TROAESEncryptionEnvelope(const TROAESEncryptionEnvelope&) = delete;
  TROAESEncryptionEnvelope& operator=(const TROAESEncryptionEnvelope&) = delete;

  std::string EnvelopeMarker() const { return std::string(kMarker); }

  // The enveloped form of message, with a fresh random initialisation vector.
  std::string Wrap(std::string_view message) const;
  // The same without a copy of the message: buffer holds kHeaderSize bytes of room followed by
  // the message, and becomes the body. Reserving BodySize beforehand spares a reallocation.
  void WrapInPlace(std::string& buffer) const;

  // The message inside body. Raises EROInvalidEnvelope for a body without the header, with another
  // marker, cut short, with a ciphertext that is not whole blocks or shorter than the stated
  // length.
  std::string Unwrap(std::string_view body) const;
  // The same without a copy: body is deciphered where it lies and the message is the view
  // returned, valid while body lives unchanged.
  std::string_view UnwrapInPlace(std::string& body) const;
  // The message's last bytes, at most maxBytes, deciphered alone: in CBC a block needs only the
  // ciphertext block before it, so a large body's end is read without deciphering the rest.
  // Raises as Unwrap for a malformed body.
  std::string UnwrapTail(std::string_view body, std::size_t maxBytes) const;

  // True when body begins with the envelope header (how a server tells enveloped bodies apart).
  static bool IsEnveloped(std::string_view body);

 private:
  // Checks the header and returns where the ciphertext begins and the stated length.
  static std::size_t ReadHeader(std::string_view body, std::uint32_t& length);

  std::array<std::uint8_t, 32> FKey{};
};

}  // namespace kavex::platform::remoting
