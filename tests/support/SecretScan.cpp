// The forms of a secret and the search through files and texts.
#include "tests/support/SecretScan.h"

#include <algorithm>
#include <fstream>
#include <iterator>

#include "runtime/Base64.h"
#include "runtime/Utf16.h"

namespace kavex::test_support {
namespace {

namespace fs = std::filesystem;

// Each byte becomes two characters from the 16-digit table, high nibble first; for example byte
// 0x4A with the upper-case table gives "4A".
std::string Hex(std::string_view bytes, const char* digits) {
  std::string text;
  for (unsigned char b : bytes) {
    text += digits[b >> 4];
    text += digits[b & 15];
  }
  return text;
}

// The characters of the encoding of (shift bytes, value) that depend on the value's bits alone.
std::string Base64Core(std::string_view value, std::size_t shift,
                       std::string (*encode)(std::string_view)) {
  // Prefixing shift zero bytes places the value at offset shift within a 3-byte group, as it could
  // sit in a longer stream.
  const std::string bytes = std::string(shift, '\0') + std::string(value);
  const std::string encoded = encode(bytes);
  // Character i covers bits 6i to 6i+5, so this is the first character free of prefix bits: shift
  // 1 gives (8+5)/6 = 2, because character 1 mixes two prefix bits with six value bits.
  const std::size_t first = (8 * shift + 5) / 6;
  // Characters after this one mix in the following bytes or padding. For "abc" at shift 1 there
  // are 4 bytes, so end is 32/6 = 5 and the core is characters 2 to 4.
  const std::size_t end = 8 * bytes.size() / 6;
  // A value too short to fill any whole character yields empty: one byte at shift 1 gives first =
  // end = 2.
  return end > first ? encoded.substr(first, end - first) : std::string();
}

// Binary mode keeps the bytes as stored, with no newline translation, so the search sees exactly
// what was written.
std::string ReadAll(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Works out every secret's forms once, at construction, so each text scanned is only searched, and
// gathers findings across all calls to Scan.
class TScanner {
 public:
  explicit TScanner(const std::vector<TSecret>& secrets) {
    for (const TSecret& secret : secrets)
      FForms.push_back({secret.Name, SecretForms(secret.Value)});
  }

  // A secret is reported at most once per place, under the first form in SecretForms order that
  // matches.
  void Scan(const std::string& where, std::string_view text) {
    for (const auto& [name, forms] : FForms) {
      for (const auto& [form, bytes] : forms) {
        if (text.find(bytes) == std::string_view::npos) continue;
        Findings.push_back({where, name, form});
        break;  // one form is enough to name the place
      }
    }
  }

  std::vector<TSecretFinding> Findings;

 private:
  // Each secret's name paired with its list of (form name, bytes).
  std::vector<std::pair<std::string, std::vector<std::pair<std::string, std::string>>>> FForms;
};

}  // namespace

// Keeps forms in the order built, so when two forms share bytes the earlier name wins; for an
// all-digit value the two hex forms are identical and only one stays.
std::vector<std::pair<std::string, std::string>> SecretForms(std::string_view value) {
  std::vector<std::pair<std::string, std::string>> forms{
      {"plain", std::string(value)},
      {"hex", Hex(value, "0123456789ABCDEF")},
      {"hex", Hex(value, "0123456789abcdef")},
  };
  // Shifts 0, 1 and 2 cover every position a value can start at modulo a 3-byte group.
  for (std::size_t shift = 0; shift < 3; ++shift) {
    forms.emplace_back("base64", Base64Core(value, shift, &Base64Encode));
    forms.emplace_back("base64url", Base64Core(value, shift, &Base64UrlEncode));
  }
  forms.emplace_back("utf-16le", Utf8ToUtf16LE(value));
  // A form that is empty would match everything; the same bytes twice are searched once.
  std::vector<std::pair<std::string, std::string>> distinct;
  for (auto& form : forms) {
    const bool seen = std::any_of(distinct.begin(), distinct.end(),
                                  [&](const auto& other) { return other.second == form.second; });
    if (!form.second.empty() && !seen) distinct.push_back(std::move(form));
  }
  return distinct;
}

TSecretScanResult ScanForSecrets(const TSecretScan& scan) {
  TScanner scanner(scan.Secrets);
  TSecretScanResult result;
  for (const fs::path& folder : scan.Folders) {
    // symlink_status keeps a folder that is a link, or is missing, from being followed; it is
    // skipped instead.
    if (!fs::is_directory(fs::symlink_status(folder))) continue;
    std::vector<fs::path> files;
    for (const fs::directory_entry& entry :
         fs::recursive_directory_iterator(folder, fs::directory_options::skip_permission_denied)) {
      // With the error code, an entry that cannot be examined is left out instead of throwing.
      std::error_code ec;
      if (fs::is_regular_file(entry.symlink_status(ec))) files.push_back(entry.path());
    }
    // Sorting makes the order of findings and of Files independent of the directory's listing
    // order.
    std::sort(files.begin(), files.end());
    for (const fs::path& file : files) {
      // Excluded may be empty, and an excluded file is neither scanned nor listed in Files.
      if (scan.Excluded && scan.Excluded(file)) continue;
      scanner.Scan(file.string(), ReadAll(file));
      result.Files.push_back(file);
    }
  }
  // Texts are scanned after every folder, so their findings come last.
  for (const auto& [label, text] : scan.Texts) scanner.Scan(label, text);
  result.Findings = std::move(scanner.Findings);
  return result;
}

// No findings give an empty string.
std::string Describe(const std::vector<TSecretFinding>& findings) {
  std::string text;
  for (const TSecretFinding& finding : findings)
    text += finding.Where + ": " + finding.Secret + " (" + finding.Form + ")\n";
  return text;
}

}  // namespace kavex::test_support
