// The block coding of base64 by OpenSSL's EVP_EncodeBlock and EVP_DecodeBlock.
#include <openssl/evp.h>

#include "runtime/Base64Blocks.h"
#include "runtime/Exceptions.h"

namespace kavex::base64_blocks {

void EncodeSlice(const char* bytes, std::size_t size, char* out) {
  EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out),
                  reinterpret_cast<const unsigned char*>(bytes), static_cast<int>(size));
}

// The block decoder writes the padding as zero bytes, which the caller drops.
void DecodeSlice(const char* text, std::size_t size, std::size_t /*padding*/, char* out) {
  const int n =
      EVP_DecodeBlock(reinterpret_cast<unsigned char*>(out),
                      reinterpret_cast<const unsigned char*>(text), static_cast<int>(size));
  if (n < 0) throw EConvertError("Invalid base64 text");
}

}  // namespace kavex::base64_blocks
