// The Worldox INI entry of a sent email, its writing, and the API library form of finding the file.
#include "src/worldox/untSysWDforEmail.h"

#include <algorithm>
#include <array>

#include "platform/windows/ini/IniFile.h"
#include "platform/windows/system/Library.h"
#include "platform/windows/system/LocaleFormat.h"
#include "runtime/AnsiText.h"
#include "runtime/DateTime.h"
#include "runtime/Exceptions.h"
#include "runtime/Utf16.h"
#include "src/diagnostics/Format.h"

namespace kavex {

namespace {

// Turns one recipient of a sent email into a line of the user's Worldox INI file and writes it
// there. WDSmtpEmailEntry and WDX400EmailEntry split the address, call FieldsValue for the mapped
// profile fields, and pick the section and key. WriteWDEmailEntry then replaces any key of the
// same name in the matching section. TWDEmailSeeding ties these together: its SeedWithInfo methods
// ask the subclass where the INI file is, build the entry from the mapping given earlier to
// SetMappings, and write it. TWDEmailInterface supplies that location by loading the Worldox API
// library, opening a session on first use, and asking for the INI folder and file name.
constexpr std::string_view UnitName = "untSysWDforEmail";
constexpr std::size_t MaxDomainLength = 200;
constexpr std::int32_t InfoIniFolder = 9;
constexpr std::int32_t InfoIniFileName = 5;
constexpr std::size_t InfoBufferSize = 150;

// The cast makes bytes 0x80 and above count as text; as signed chars they would be negative, fall
// below ' ' and be trimmed.
bool IsBlank(char c) { return static_cast<unsigned char>(c) <= ' '; }

// Leading and trailing spaces, control characters and zero bytes go.
std::string_view Trimmed(std::string_view aText) {
  while (!aText.empty() && IsBlank(aText.front())) aText.remove_prefix(1);
  while (!aText.empty() && IsBlank(aText.back())) aText.remove_suffix(1);
  return aText;
}

// Only ASCII a to z are folded; other bytes, including the high bytes of code-page 1252 text, stay
// as they are, so comparisons built on this ignore case for ASCII letters only.
std::string Upper(std::string_view aText) {
  std::string result(aText);
  std::transform(result.begin(), result.end(), result.begin(),
                 [](char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c; });
  return result;
}

// The text before the first delimiter; aText keeps what follows it, or empties without one.
std::string_view Fetch(std::string_view& aText, std::string_view aDelimiter) {
  // Example: aText "/O=ORG/OU=SITE" with delimiter "/" first returns the empty text before the
  // leading slash and leaves "O=ORG/OU=SITE"; a second call returns "O=ORG" and leaves "OU=SITE".
  const auto at = aText.find(aDelimiter);
  if (at == std::string_view::npos) {
    const std::string_view all = aText;
    aText = {};
    return all;
  }
  const std::string_view before = aText.substr(0, at);
  aText.remove_prefix(at + aDelimiter.size());
  return before;
}

// Steps 1 to 3 of the entry: the mapped field values, the profile and the recipient type.
std::string FieldsValue(const TWorldoxMapping& aMapping, const std::string& aTypeCode,
                        std::string_view aClientCode, std::string_view aMatterCode,
                        std::string_view aPersonID) {
  std::string value;
  // Fields run from 1 to WorldoxFieldCount, and a field whose mapped value is empty is left out,
  // so numbers can skip: values only for fields 1 and 3 give "1>A\3>C\".
  for (int n = 1; n <= WorldoxFieldCount; ++n) {
    const std::string v = aMapping.ValueForField(n, aClientCode, aMatterCode, aPersonID);
    if (!v.empty()) value += std::to_string(n) + ">" + v + "\\";
  }
  // The profile is written one higher than ProfileNumber, and widening to 64 bits first keeps the
  // +1 from overflowing a narrower type. With profile 2 and a To recipient the tail reads
  // "PG>3\FL>1\".
  value += "PG>" + std::to_string(std::int64_t{aMapping.ProfileNumber()} + 1) + "\\";
  value += "FL>" + aTypeCode + "\\";
  return value;
}

}  // namespace

// Any type other than To, Cc and Bcc gives the empty code, which still reaches the key as "local\"
// and the value as "FL>\".
std::string WDRecipientTypeCode(TRecipientType aRecipType) {
  switch (aRecipType) {
    case rtTo:
      return "1";
    case rtCC:
      return "2";
    case rtBcc:
      return "3";
    default:
      return "";
  }
}

TWDSmtpAddress SplitWDSmtpAddress(std::string_view aEmailAddr) {
  const auto at = aEmailAddr.find('@');
  // Without an "@" the whole address becomes the domain and the local part is empty.
  if (at == std::string_view::npos) return {"", Utf16Left(aEmailAddr, MaxDomainLength)};
  return {std::string(aEmailAddr.substr(0, at)), Utf16Left(aEmailAddr.substr(at), MaxDomainLength)};
}

TWDX400Address SplitWDX400Address(std::string_view aEmailAddr) {
  std::string_view rest = aEmailAddr;
  // Drops the text before the first "/", which is empty for an address that starts with one.
  Fetch(rest, "/");
  const std::string_view org = Fetch(rest, "/");
  // After the last "/CN=" marker; the whole rest when it holds none.
  const auto marker = rest.rfind("/CN=");
  const std::string_view cn = marker == std::string_view::npos
                                  ? rest
                                  : rest.substr(marker + std::string_view("/CN=").size());
  // For "/O=ORG/OU=SITE/CN=RECIPIENTS/CN=NAME": org is "O=ORG", the rest is
  // "OU=SITE/CN=RECIPIENTS/CN=NAME", and the last marker leaves "NAME". The result is {"/O=ORG",
  // "NAME"}.
  return {"/" + std::string(org), std::string(cn)};
}

TWDEmailEntry WDSmtpEmailEntry(const TWorldoxMapping& aMapping, std::string_view Name,
                               std::string_view EmailAddr, TRecipientType RecipType,
                               std::string_view ClientCode, std::string_view MatterCode,
                               std::string_view PersonID) {
  const std::string type = WDRecipientTypeCode(RecipType);
  const TWDSmtpAddress address = SplitWDSmtpAddress(EmailAddr);
  std::string value = FieldsValue(aMapping, type, ClientCode, MatterCode, PersonID);
  value += "CN>" + std::string(Name) + " (" + address.Local + address.Domain + ")\\";
  return {"EmailCodes " + address.Domain, address.Local + "\\" + type, std::move(value)};
}

TWDEmailEntry WDX400EmailEntry(const TWorldoxMapping& aMapping, std::string_view EmailAddr,
                               TRecipientType RecipType, std::string_view ClientCode,
                               std::string_view MatterCode, std::string_view PersonID) {
  const std::string type = WDRecipientTypeCode(RecipType);
  const TWDX400Address address = SplitWDX400Address(EmailAddr);
  std::string value = FieldsValue(aMapping, type, ClientCode, MatterCode, PersonID);
  // The X.400 form carries no display name; the common name is both the CN field and the start of
  // the key. A Cc recipient gives key "NAME\2" in section "EmailCodes /O=ORG".
  value += "CN>" + address.CommonName + "\\";
  return {"EmailCodes " + address.SectionSuffix, address.CommonName + "\\" + type,
          std::move(value)};
}

void WriteWDEmailEntry(const std::filesystem::path& aIniFile, const TWDEmailEntry& aEntry) {
  // Worldox reads its INI file as Windows' ANSI INI calls write it: in code page 1252.
  const std::string ansiSection = Utf8ToAnsi(aEntry.Section);
  const std::string ansiKey = Utf8ToAnsi(aEntry.Key);
  // Sections and keys are compared in their ANSI form, the form the file itself holds.
  platform::windows::TIniFile ini(aIniFile);
  const std::string section = Upper(ansiSection);
  const std::string key = Upper(ansiKey);
  // Matching uses the upper-cased names because the INI calls treat names without case. Deleting
  // every key that folds to the same text keeps "JO\1" and "jo\1" from standing side by side.
  for (const std::string& name : ini.ReadSections()) {
    if (Upper(name) != section) continue;
    // The INI file finds the first section of this name in any letter case: this one.
    for (const std::string& existing : ini.ReadSection(name))
      if (Upper(existing) == key) ini.DeleteKey(name, existing);
    break;
  }
  // The write uses the entry's own spelling of section and key, and runs after any older key of
  // either spelling is gone.
  ini.WriteString(ansiSection, ansiKey, Utf8ToAnsi(aEntry.Value));
}

std::filesystem::path WDIniFilePath(std::string_view aLocation) {
  std::string path(aLocation);
  std::replace(path.begin(), path.end(), '\\', '/');
  return std::filesystem::path(path);
}

void TWDEmailSeeding::SetMappings(const TWorldoxMapping& aWorldoxMapping) {
  FWorldxMapping = &aWorldoxMapping;
}

const TWorldoxMapping& TWDEmailSeeding::Mapping() const {
  if (FWorldxMapping == nullptr) throw EAccessViolation("No Worldox mapping was set");
  return *FWorldxMapping;
}

void TWDEmailSeeding::SeedWithInfo(std::string_view Name, std::string_view EmailAddr,
                                   TRecipientType RecipType, std::string_view ClientCode,
                                   std::string_view MatterCode, std::string_view PersonID) {
  // The location is asked for before the mapping is checked, so the library session opens even
  // when Mapping then raises. A blank location still builds the entry; only Seed skips the write.
  const std::string location = IniLocation();
  Seed(WDSmtpEmailEntry(Mapping(), Name, EmailAddr, RecipType, ClientCode, MatterCode, PersonID),
       location);
}

void TWDEmailSeeding::SeedWithInfoForX400(std::string_view Name, std::string_view EmailAddr,
                                          TRecipientType RecipType, std::string_view ClientCode,
                                          std::string_view MatterCode, std::string_view PersonID) {
  const std::string location = IniLocation();
  Seed(WDX400EmailEntry(Mapping(), EmailAddr, RecipType, ClientCode, MatterCode, PersonID),
       location);
}

void TWDEmailSeeding::Seed(const TWDEmailEntry& aEntry, const std::string& aLocation) {
  // A location that is empty or holds only spaces and control characters means Worldox names no
  // INI file, and the entry is dropped without an error.
  if (Trimmed(aLocation).empty()) return;
  WriteWDEmailEntry(WDIniFilePath(aLocation), aEntry);
}

TWDEmailInterface::TWDEmailInterface() {
  // The loader only has to last through Load; FDLLHandle owns the library it returns for the
  // object's whole life.
  platform::windows::DynamicLibraryLoader loader;
  Load(loader);
}

TWDEmailInterface::TWDEmailInterface(platform::windows::ILibraryLoader& aLoader) { Load(aLoader); }

TWDEmailInterface::~TWDEmailInterface() = default;

void TWDEmailInterface::Load(platform::windows::ILibraryLoader& aLoader) {
  try {
    // Only a load failure becomes the plain Exception with the text callers report; errors of
    // other kinds pass through unchanged.
    FDLLHandle = aLoader.LoadLibrary("WDAPI32.DLL");
  } catch (const platform::windows::LibraryLoadError&) {
    throw Exception("Unable to load WORLDOX dll.");
  }
  FWDAPILoaded = true;
  // Both exports are required, and a missing one fails the assertion with an empty message and the
  // unit name.
  FWDAPIInit = FDLLHandle->GetProc<TWDAPIInit>("WDAPI_Init");
  Assert(FWDAPIInit != nullptr, "", UnitName);
  FWDAPIGetUserInfo = FDLLHandle->GetProc<TWDAPIGetUserInfo>("WDAPI_GetUserInfo");
  Assert(FWDAPIGetUserInfo != nullptr, "", UnitName);
}

void TWDEmailInterface::EnsureSession() {
  if (FSessionHandle > 100) return;
  // Init receives the current time as text in the user's locale format, converted to ANSI. The
  // handle it returns is kept, and while it stays at 100 or below each later query calls Init
  // again.
  const std::string now = Utf8ToAnsi(FloatToStr(Now(), platform::windows::GetFormatSettings()));
  FSessionHandle = FWDAPIInit(now.c_str());
}

bool TWDEmailInterface::GetUserInfo(std::int32_t aInfoCode, std::string& aText) {
  EnsureSession();
  // One byte more than announced keeps the text terminated whatever the library does.
  std::array<char, InfoBufferSize + 1> buffer{};
  // Only a return of exactly 1 counts as success; on any other value aText is left as it was.
  if (FWDAPIGetUserInfo(FSessionHandle, aInfoCode, buffer.data(),
                        static_cast<std::int32_t>(InfoBufferSize)) != 1)
    return false;
  // The answer ends at the first zero byte, and the surrounding blanks go before the ANSI bytes
  // are turned into UTF-8.
  aText = AnsiToUtf8(Trimmed(std::string_view(buffer.data())));
  return true;
}

std::string TWDEmailInterface::GetIniLocation() {
  std::string folder;
  // Without a folder nothing is returned, and the file name is never asked for.
  if (!GetUserInfo(InfoIniFolder, folder)) return "";
  std::string fileName;
  if (!GetUserInfo(InfoIniFileName, fileName)) return folder;
  return folder + "\\" + fileName;
}

}  // namespace kavex
