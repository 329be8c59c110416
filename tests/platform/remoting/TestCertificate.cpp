// Self-signed P-256 certificate with subject alternative names, through OpenSSL 3.
#include "TestCertificate.h"

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <cstdio>
#include <functional>
#include <memory>
#include <stdexcept>

namespace kavex::remoting_test {

namespace {

// A failing OpenSSL call becomes a std::runtime_error whose message names the step, for example
// "test certificate: sign".
void Check(bool ok, const char* what) {
  if (!ok) throw std::runtime_error(std::string("test certificate: ") + what);
}

void AddExtension(X509* cert, int nid, const char* value) {
  X509V3_CTX ctx;
  X509V3_set_ctx_nodb(&ctx);
  X509V3_set_ctx(&ctx, cert, cert, nullptr, nullptr, 0);
  X509_EXTENSION* ext = X509V3_EXT_conf_nid(nullptr, &ctx, nid, value);
  Check(ext != nullptr && X509_add_ext(cert, ext, -1) == 1, "extension");
  X509_EXTENSION_free(ext);
}

// The file is closed before the write result is checked, so a failed write throws without leaving
// the handle open. A partly written file may stay on disk.
void WritePem(const std::filesystem::path& path, const std::function<int(FILE*)>& write) {
  FILE* file = std::fopen(path.c_str(), "wb");
  Check(file != nullptr, "open output");
  const int ok = write(file);
  std::fclose(file);
  Check(ok == 1, "write PEM");
}

}  // namespace

// The public key, the names and the extensions are all set before X509_sign, because the signature
// covers them. The PEM files are written only after signing.
TestCertificate MakeSelfSignedCertificate(const std::filesystem::path& folder) {
  std::filesystem::create_directories(folder);
  // The unique_ptr deleters free the key and the certificate on every path, including when Check
  // throws.
  std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> key(EVP_EC_gen("P-256"), &EVP_PKEY_free);
  Check(key != nullptr, "key");
  std::unique_ptr<X509, decltype(&X509_free)> cert(X509_new(), &X509_free);
  Check(cert != nullptr, "certificate");
  X509_set_version(cert.get(), X509_VERSION_3);
  ASN1_INTEGER_set(X509_get_serialNumber(cert.get()), 1);
  // notBefore lies 60 seconds in the past to allow for a small clock difference. notAfter is
  // 24*60*60 = 86400 seconds ahead, one day.
  X509_gmtime_adj(X509_getm_notBefore(cert.get()), -60);
  X509_gmtime_adj(X509_getm_notAfter(cert.get()), 24 * 60 * 60);
  X509_set_pubkey(cert.get(), key.get());
  X509_NAME* name = X509_get_subject_name(cert.get());
  X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC,
                             reinterpret_cast<const unsigned char*>("127.0.0.1"), -1, -1, 0);
  // Issuer and subject are the same name, because the certificate signs itself.
  X509_set_issuer_name(cert.get(), name);
  // CA:TRUE lets a client load this same certificate as its CA file.
  AddExtension(cert.get(), NID_basic_constraints, "critical,CA:TRUE");
  AddExtension(cert.get(), NID_subject_alt_name, "IP:127.0.0.1,DNS:localhost");
  Check(X509_sign(cert.get(), key.get(), EVP_sha256()) > 0, "sign");

  TestCertificate result{folder / "cert.pem", folder / "key.pem"};
  WritePem(result.CertFile, [&](FILE* f) { return PEM_write_X509(f, cert.get()); });
  // The key is written unencrypted, with no cipher and no passphrase.
  WritePem(result.KeyFile, [&](FILE* f) {
    return PEM_write_PrivateKey(f, key.get(), nullptr, nullptr, 0, nullptr, nullptr);
  });
  return result;
}

}  // namespace kavex::remoting_test
