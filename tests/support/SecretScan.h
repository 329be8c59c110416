// Looking for secrets in what programs wrote: every file under some folders, and texts.
#pragma once

#include <filesystem>
#include <functional>
#include <ostream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace kavex::test_support {

struct TSecret {
  std::string Name;   // how a finding names it, never its value
  std::string Value;  // the bytes
};

// One secret found: where (a file's path or a text's label), which secret, in which form.
struct TSecretFinding {
  std::string Where;
  std::string Secret;
  std::string Form;
  bool operator==(const TSecretFinding&) const = default;
  friend void PrintTo(const TSecretFinding& finding, std::ostream* os) {
    *os << finding.Where << ": " << finding.Secret << " (" << finding.Form << ")";
  }
};

// The byte strings a secret can take in output, each with the name of its form: "plain",
// "hex" (upper and lower case), "base64" and "base64url" (the part fixed by the secret alone, at
// each of the three alignments it can have inside a longer stream), "utf-16le".
std::vector<std::pair<std::string, std::string>> SecretForms(std::string_view value);

struct TSecretScan {
  std::vector<TSecret> Secrets;
  std::vector<std::filesystem::path> Folders;  // every regular file below, links not followed
  // Label and text: what is held in no file (a login log, a message shown).
  std::vector<std::pair<std::string, std::string>> Texts;
  // Files that legitimately hold a secret; answers true to leave one out.
  std::function<bool(const std::filesystem::path&)> Excluded;
};

struct TSecretScanResult {
  std::vector<TSecretFinding> Findings;      // each place and secret once, its first form found
  std::vector<std::filesystem::path> Files;  // every file read
};

TSecretScanResult ScanForSecrets(const TSecretScan& scan);

// One line per finding: "<where>: <secret> (<form>)".
std::string Describe(const std::vector<TSecretFinding>& findings);

}  // namespace kavex::test_support
