// INI files on disk: read on every call, replaced atomically on every change.
#include "platform/windows/ini/IniFile.h"

#include <mutex>

#include "platform/windows/files/FileText.h"

namespace kavex::platform::windows {
namespace {

// Shared by every TIniFile in the process, so writes to different files also wait for one another;
// reads take no lock.
std::mutex gWriteMutex;  // one writer at a time in this process

}  // namespace

TIniFile::TIniFile(std::filesystem::path fileName) : fileName_(std::move(fileName)) {}

// Parses the whole file on each call; an absent text from ReadFileText parses as an empty
// document, and file errors are rethrown as EIniFileError.
IniDocument TIniFile::Load() const {
  try {
    return IniDocument::Parse(ReadFileText(fileName_).value_or(std::string()));
  } catch (const EFileTextError& error) {
    throw EIniFileError(std::string("INI file: ") + error.what());
  }
}

void TIniFile::Save(const IniDocument& document) const {
  try {
    ReplaceFileText(fileName_, document.Text());
  } catch (const EFileTextError& error) {
    throw EIniFileError(std::string("INI file: ") + error.what());
  }
}

std::string TIniFile::ReadString(std::string_view section, std::string_view key,
                                 std::string_view defaultValue) const {
  return Load().Read(section, key).value_or(std::string(defaultValue));
}

// The lock spans load, change and save, so two threads cannot both load the old text and lose a
// change; a refused entry throws from Write before Save, leaving the file as it was.
void TIniFile::WriteString(std::string_view section, std::string_view key, std::string_view value) {
  std::lock_guard lock(gWriteMutex);
  IniDocument document = Load();
  document.Write(section, key, value);
  Save(document);
}

std::vector<std::string> TIniFile::ReadSections() const { return Load().SectionNames(); }

std::vector<std::string> TIniFile::ReadSection(std::string_view section) const {
  return Load().KeyNames(section);
}

bool TIniFile::SectionExists(std::string_view section) const {
  return Load().SectionExists(section);
}

bool TIniFile::ValueExists(std::string_view section, std::string_view key) const {
  return Load().Read(section, key).has_value();
}

// Saves only when a line was removed, so an unknown key or section never rewrites or creates the
// file.
void TIniFile::DeleteKey(std::string_view section, std::string_view key) {
  std::lock_guard lock(gWriteMutex);
  IniDocument document = Load();
  if (document.DeleteKey(section, key)) Save(document);
}

void TIniFile::EraseSection(std::string_view section) {
  std::lock_guard lock(gWriteMutex);
  IniDocument document = Load();
  if (document.EraseSection(section)) Save(document);
}

}  // namespace kavex::platform::windows
