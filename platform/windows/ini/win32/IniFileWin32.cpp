// INI files through Windows' private-profile functions. Our texts are the file's bytes, ANSI text
// in code page 1252 as on Linux; the wide functions get them as characters and Windows writes them
// in its ANSI code page, which is 1252 where the firms work.
#include <windows.h>

#include <string>

#include "platform/windows/ini/IniFile.h"
#include "platform/windows/registry/WindowsNames.h"
#include "platform/windows/win32/WideText.h"
#include "runtime/AnsiText.h"
#include "runtime/Utf8Path.h"

namespace kavex::platform::windows {
namespace {

std::wstring WideFromAnsi(std::string_view ansi) { return WideText(AnsiToUtf8(ansi)); }
std::string AnsiFromWide(std::wstring_view wide) { return Utf8ToAnsi(Utf8Text(wide)); }

// The NUL-separated list a private-profile function writes into a buffer; the functions report a
// full buffer by returning its size less two, so the buffer grows until the answer is shorter.
template <typename Fetch>
std::wstring FetchText(Fetch fetch) {
  std::wstring buffer(1024, L'\0');
  for (;;) {
    const DWORD length = fetch(buffer.data(), static_cast<DWORD>(buffer.size()));
    if (length + 2 < buffer.size()) return buffer.substr(0, length);
    buffer.assign(buffer.size() * 2, L'\0');
  }
}

std::vector<std::string> SplitList(const std::wstring& list) {
  std::vector<std::string> names;
  size_t start = 0;
  while (start < list.size()) {
    size_t end = list.find(L'\0', start);
    if (end == std::wstring::npos) end = list.size();
    if (end > start)
      names.push_back(AnsiFromWide(std::wstring_view(list).substr(start, end - start)));
    start = end + 1;
  }
  return names;
}

bool Contains(const std::vector<std::string>& names, std::string_view name) {
  for (const std::string& entry : names) {
    if (SameName(entry, name)) return true;
  }
  return false;
}

// Writes, or deletes with a null key or value; raises EIniFileError when Windows refuses.
void WriteProfile(const std::filesystem::path& file, const wchar_t* section, const wchar_t* key,
                  const wchar_t* value) {
  if (WritePrivateProfileStringW(section, key, value, WidePath(file).c_str())) return;
  throw EIniFileError("INI file: cannot write " + Utf8FromPath(file) + " (Windows error " +
                      std::to_string(GetLastError()) + ")");
}

}  // namespace

TIniFile::TIniFile(std::filesystem::path fileName) : fileName_(std::move(fileName)) {}

std::string TIniFile::ReadString(std::string_view section, std::string_view key,
                                 std::string_view defaultValue) const {
  const std::wstring wideSection = WideFromAnsi(section);
  const std::wstring wideKey = WideFromAnsi(key);
  const std::wstring wideDefault = WideFromAnsi(defaultValue);
  const std::wstring path = WidePath(fileName_);
  const std::wstring text = FetchText([&](wchar_t* buffer, DWORD size) {
    return GetPrivateProfileStringW(wideSection.c_str(), wideKey.c_str(), wideDefault.c_str(),
                                    buffer, size, path.c_str());
  });
  return AnsiFromWide(text);
}

void TIniFile::WriteString(std::string_view section, std::string_view key, std::string_view value) {
  IniDocument::CheckEntry(section, key, value);
  WriteProfile(fileName_, WideFromAnsi(section).c_str(), WideFromAnsi(key).c_str(),
               WideFromAnsi(value).c_str());
}

std::vector<std::string> TIniFile::ReadSections() const {
  const std::wstring path = WidePath(fileName_);
  return SplitList(FetchText([&](wchar_t* buffer, DWORD size) {
    return GetPrivateProfileSectionNamesW(buffer, size, path.c_str());
  }));
}

std::vector<std::string> TIniFile::ReadSection(std::string_view section) const {
  const std::wstring wideSection = WideFromAnsi(section);
  const std::wstring path = WidePath(fileName_);
  return SplitList(FetchText([&](wchar_t* buffer, DWORD size) {
    return GetPrivateProfileStringW(wideSection.c_str(), nullptr, L"", buffer, size, path.c_str());
  }));
}

bool TIniFile::SectionExists(std::string_view section) const {
  return Contains(ReadSections(), section);
}

bool TIniFile::ValueExists(std::string_view section, std::string_view key) const {
  return Contains(ReadSection(section), key);
}

void TIniFile::DeleteKey(std::string_view section, std::string_view key) {
  if (!ValueExists(section, key)) return;  // leaves a missing file missing
  WriteProfile(fileName_, WideFromAnsi(section).c_str(), WideFromAnsi(key).c_str(), nullptr);
}

void TIniFile::EraseSection(std::string_view section) {
  if (!SectionExists(section)) return;
  WriteProfile(fileName_, WideFromAnsi(section).c_str(), nullptr, nullptr);
}

}  // namespace kavex::platform::windows
