// Seeding the user's Worldox INI file with a sent email's profile fields; the Worldox API form.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include "src/itemdata/untSYSRecipient.h"
#include "src/worldox/untSYSWorldoxClasses.h"

namespace kavex::platform::windows {
class ILibrary;
class ILibraryLoader;
}  // namespace kavex::platform::windows

namespace kavex {

// What seeds Worldox with a recipient's profile fields; held by a shared pointer for one seeding.
class IWorldoxEmailMethods {
 public:
  virtual ~IWorldoxEmailMethods() = default;
  // The mapping is not owned and must outlive the seeding.
  virtual void SetMappings(const TWorldoxMapping& aWorldoxMapping) = 0;
  virtual void SeedWithInfo(std::string_view Name, std::string_view EmailAddr,
                            TRecipientType RecipType, std::string_view ClientCode,
                            std::string_view MatterCode, std::string_view PersonID) = 0;
  // As SeedWithInfo for an X.400 address (/O=ORG/OU=SITE/CN=RECIPIENTS/CN=NAME); Name is unused.
  virtual void SeedWithInfoForX400(std::string_view Name, std::string_view EmailAddr,
                                   TRecipientType RecipType, std::string_view ClientCode,
                                   std::string_view MatterCode, std::string_view PersonID) = 0;
};

// "1", "2", "3" for To, Cc and Bcc; the empty text for every other type.
std::string WDRecipientTypeCode(TRecipientType aRecipType);

struct TWDSmtpAddress {
  std::string Local;   // before the first "@"; empty without one
  std::string Domain;  // from the first "@" on (the whole address without one), 200 characters
};
TWDSmtpAddress SplitWDSmtpAddress(std::string_view aEmailAddr);

struct TWDX400Address {
  std::string SectionSuffix;  // "/" and the part after the first "/" (O=ORG)
  std::string CommonName;     // after the last "/CN=" (the rest when there is none)
};
TWDX400Address SplitWDX400Address(std::string_view aEmailAddr);

// One line of the Worldox INI file: "[Section]" and "Key=Value".
struct TWDEmailEntry {
  std::string Section;
  std::string Key;
  std::string Value;
  friend bool operator==(const TWDEmailEntry&, const TWDEmailEntry&) = default;
};

TWDEmailEntry WDSmtpEmailEntry(const TWorldoxMapping& aMapping, std::string_view Name,
                               std::string_view EmailAddr, TRecipientType RecipType,
                               std::string_view ClientCode, std::string_view MatterCode,
                               std::string_view PersonID);
TWDEmailEntry WDX400EmailEntry(const TWorldoxMapping& aMapping, std::string_view EmailAddr,
                               TRecipientType RecipType, std::string_view ClientCode,
                               std::string_view MatterCode, std::string_view PersonID);

// Removes the entry's key in every letter case from the first section named like the entry's
// (without case), then writes the entry. The entry's UTF-8 texts are written in code page 1252
// ("?" for what it cannot hold). INI errors raise EIniFileError.
void WriteWDEmailEntry(const std::filesystem::path& aIniFile, const TWDEmailEntry& aEntry);

// The file a Worldox location text names: "\" separates folders, as on Windows.
std::filesystem::path WDIniFilePath(std::string_view aLocation);

// The seeding shared by both forms; a form only says where the user's Worldox INI file is.
class TWDEmailSeeding : public IWorldoxEmailMethods {
 public:
  void SetMappings(const TWorldoxMapping& aWorldoxMapping) override;
  void SeedWithInfo(std::string_view Name, std::string_view EmailAddr, TRecipientType RecipType,
                    std::string_view ClientCode, std::string_view MatterCode,
                    std::string_view PersonID) override;
  void SeedWithInfoForX400(std::string_view Name, std::string_view EmailAddr,
                           TRecipientType RecipType, std::string_view ClientCode,
                           std::string_view MatterCode, std::string_view PersonID) override;

 protected:
  // The INI file's full name (UTF-8 text); blank when there is none.
  virtual std::string IniLocation() = 0;
  // Raises EAccessViolation before SetMappings.
  const TWorldoxMapping& Mapping() const;

 private:
  void Seed(const TWDEmailEntry& aEntry, const std::string& aLocation);

  const TWorldoxMapping* FWorldxMapping = nullptr;
};

// The API library form: reaches Worldox through "WDAPI32.DLL".
class TWDEmailInterface final : public TWDEmailSeeding {
 public:
  // Loads the library by the normal search; "Unable to load WORLDOX dll." when it cannot, an
  // assertion failure naming untSysWDforEmail when an export is missing.
  TWDEmailInterface();
  explicit TWDEmailInterface(platform::windows::ILibraryLoader& aLoader);
  ~TWDEmailInterface() override;
  TWDEmailInterface(const TWDEmailInterface&) = delete;
  TWDEmailInterface& operator=(const TWDEmailInterface&) = delete;

  // "<folder>\<file name>" of the user's Worldox INI file, the folder alone when the file name is
  // not given, empty when the folder is not.
  std::string GetIniLocation();

 protected:
  std::string IniLocation() override { return GetIniLocation(); }

 private:
  using TWDAPIInit = std::uint32_t (*)(const char*);
  using TWDAPIGetUserInfo = std::int32_t (*)(std::uint32_t, std::int32_t, char*, std::int32_t);

  void Load(platform::windows::ILibraryLoader& aLoader);
  void EnsureSession();
  // False when the library reports failure; else aText is its trimmed answer.
  bool GetUserInfo(std::int32_t aInfoCode, std::string& aText);

  std::unique_ptr<platform::windows::ILibrary> FDLLHandle;
  bool FWDAPILoaded = false;
  std::uint32_t FSessionHandle = 0;  // 100 or below: no session yet
  TWDAPIInit FWDAPIInit = nullptr;
  TWDAPIGetUserInfo FWDAPIGetUserInfo = nullptr;
};

}  // namespace kavex
