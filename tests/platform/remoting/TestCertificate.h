// A throw-away self-signed certificate for 127.0.0.1 and localhost, made with OpenSSL for a test.
#pragma once

#include <filesystem>

namespace kavex::remoting_test {

struct TestCertificate {
  std::filesystem::path CertFile;  // PEM, also usable as the client's CA file
  std::filesystem::path KeyFile;   // PEM private key
};

// Writes cert.pem and key.pem into folder (created when missing). Valid from a minute ago for a
// day.
TestCertificate MakeSelfSignedCertificate(const std::filesystem::path& folder);

}  // namespace kavex::remoting_test
