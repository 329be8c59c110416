// TCodeSiteManager's switches and trace files, the wrapper, and the module-level objects.
#include "src/diagnostics/untSYSCodeSite.h"

#include <filesystem>
#include <iostream>
#include <memory>

#include "platform/windows/system/CommandLine.h"
#include "runtime/Utf16.h"

namespace kavex {
namespace {

// Count characters from index (1-based), in UTF-16 units as the system counts them.
std::string Copy(std::string_view text, std::size_t index, std::size_t count) {
  // Takes count UTF-16 units starting at the 1-based index and returns them as UTF-8, so a
  // non-ASCII character counts as one unit (two for a surrogate pair). An index past the end gives
  // an empty string, and substr shortens a count that runs past the end. Example:
  // Copy("-TS=abc:file", 5, 3) is "abc" and Copy("-TS=abc:file", 9, 250) is "file".
  const std::u16string units = Utf8ToUtf16(text);
  if (index < 1 || index > units.size()) return {};
  return Utf16ToUtf8(std::u16string_view(units).substr(index - 1, count));
}

// Only the bytes a to z change, so the bytes of multi-byte UTF-8 characters stay as they are.
std::string UpperAscii(std::string text) {
  for (char& c : text) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return text;
}

// Paths from and to UTF-8 text whatever the system's narrow encoding is.
std::filesystem::path PathOf(const std::string& text) {
  // The bytes are copied into a u8string unchanged, so the path is read as UTF-8 rather than in
  // the narrow code page.
  return std::filesystem::path(std::u8string(text.begin(), text.end()));
}

std::string TextOf(const std::filesystem::path& path) {
  // The reverse of PathOf: the UTF-8 form of the path, copied byte for byte back into a
  // std::string.
  const std::u8string text = path.u8string();
  return std::string(text.begin(), text.end());
}

// A function-local static, so the slot exists from its first use and the manager inside it lives
// until it is reset or replaced.
std::unique_ptr<TCodeSiteManager>& ManagerSlot() {
  static std::unique_ptr<TCodeSiteManager> manager;
  return manager;
}

// Holds the shared wrapper; it stays empty until CodeSiteWrapper first runs.
std::unique_ptr<TCodeSiteWrapper>& WrapperSlot() {
  static std::unique_ptr<TCodeSiteWrapper> wrapper;
  return wrapper;
}

}  // namespace

// Delegates to the kit's own manager, which FKit then refers to rather than owns.
TCodeSiteManager::TCodeSiteManager() : TCodeSiteManager(platform::logkit::CodeSiteManager()) {}

TCodeSiteManager::TCodeSiteManager(platform::logkit::Manager& aKit) : FKit(aKit) {}

void TCodeSiteManager::CheckParam(std::string_view Value) {
  // The key is the first four units upper-cased, so "-ta|c:\log" matches "-TA|" and the name is
  // "c:\log" from unit 5. A value shorter than four units gives a shorter key, which matches
  // nothing.
  const std::string key = UpperAscii(Copy(Value, 1, 4));
  if (key == "-TA|" || key == "-TA=" || key == "/TA=" || key == "/TA|") {
    TraceToFile(Copy(Value, 5, 250), true);
    // Enables the kit once more after TraceToFile has returned; it is only reached when
    // TraceToFile did not throw.
    FKit.SetEnabled(true);
  } else if (key == "-TO|" || key == "/TO=" || key == "/TO|" || key == "-TO=") {
    TraceToFile(Copy(Value, 5, 250), false);
    FKit.SetEnabled(true);
  } else if (key == "-TS=") {
    // Unit 8, between the code and the file name, is skipped whatever it holds.
    FSpecialOpCode = Copy(Value, 5, 3);
    FSpecialOpFileName = Copy(Value, 9, 250);
  }
}

void TCodeSiteManager::TraceToFile(std::string_view TraceFile, bool Append) {
  const std::u16string units = Utf8ToUtf16(TraceFile);
  std::string name(TraceFile);
  // The extension test only looks for a dot in the fourth unit from the end. "trace.log" is kept
  // as it is, "trace" becomes "trace.csl", and "a.b", being shorter than four units, becomes
  // "a.b.csl".
  if (units.size() < 4 || units[units.size() - 4] != u'.') name += ".csl";
  // Resolved against the current folder now, so a later folder change does not move the trace
  // file.
  const std::filesystem::path path = std::filesystem::absolute(PathOf(name));
  platform::logkit::Destination& destination = FKit.DefaultDestination();
  if (!Append) {
    // The kit keeps an open file open; close it so the new trace really starts empty.
    if (destination.LogFileFullPath() == path) destination.SetLogFile({});
    std::error_code error;
    // symlink_status does not follow a link, so a link is removed itself rather than its target.
    // The error_code overloads keep a missing file or a refused delete from throwing here.
    const auto status = std::filesystem::symlink_status(path, error);
    // Only a file is deleted: a folder of that name stays and the kit reports it cannot write.
    if (std::filesystem::is_regular_file(status) || std::filesystem::is_symlink(status)) {
      std::filesystem::remove(path, error);
    }
  }
  platform::logkit::LogFileOptions options;
  options.Active = true;
  // Folder and file name are handed over as UTF-8 text, split from the absolute path.
  options.FilePath = TextOf(path.parent_path());
  options.FileName = TextOf(path.filename());
  options.Append = Append;
  destination.SetLogFile(options);
  destination.SetViewerActive(false);
  FKit.SetEnabled(true);
}

void TCodeSiteManager::BeginSpecialOpTrace() {
  // A trace switch that is already on wins: the special-operation file is used only when no "-TA"
  // or "-TO" switch turned tracing on.
  if (!FKit.Enabled() && !FSpecialOpCode.empty() && !FSpecialOpFileName.empty()) {
    TraceToFile(FSpecialOpFileName, true);
  }
}

TCodeSiteWrapper::TCodeSiteWrapper() : TCodeSiteWrapper(platform::logkit::CodeSiteManager()) {}

TCodeSiteWrapper::TCodeSiteWrapper(platform::logkit::Manager& aKit)
    : platform::logkit::Logger(aKit) {}

void TCodeSiteWrapper::EnterMethodEx(std::string_view MethodName, std::string_view FormatStr,
                                     std::initializer_list<TVarRec> Values) {
  // The entry is marked before formatting, so a bad pattern leaves the entry marked and sends no
  // message.
  EnterMethod(MethodName);
  Send(Format(FormatStr, Values));
}

void InitializeCodeSiteUnit() { InitializeCodeSiteUnit(platform::windows::HostCommandLine()); }

void InitializeCodeSiteUnit(const platform::windows::CommandLine& aCommandLine) {
  auto manager = std::make_unique<TCodeSiteManager>();
  // Tracing starts off, so only a switch that succeeds turns it on.
  manager->SetTraceActive(false);
  // Parameters are read from index 1 up to ParamCount. A later switch of the same kind replaces
  // the file an earlier one set.
  for (int i = 1; i <= aCommandLine.ParamCount(); ++i) {
    const std::string parameter = aCommandLine.ParamStr(i);
    try {
      // Only std::exception is caught; the other parameters are still checked after a failure.
      manager->CheckParam(parameter);
    } catch (const std::exception& e) {
      // Loading the add-in goes on without that trace file.
      std::cerr << "Kavex add-in: the trace switch \"" << parameter
                << "\" was not applied: " << e.what() << std::endl;
    }
  }
  // The manager is published only after every switch was checked, so GetCodeSiteManager returns
  // the old manager, or nullptr, until then. A previous manager is destroyed here.
  ManagerSlot() = std::move(manager);
}

void FinalizeCodeSiteUnit() {
  // The wrapper goes first, then the manager. A later CodeSiteWrapper call makes a new wrapper.
  WrapperSlot().reset();
  ManagerSlot().reset();
}

TCodeSiteManager* GetCodeSiteManager() { return ManagerSlot().get(); }

TCodeSiteWrapper& CodeSiteWrapper() {
  std::unique_ptr<TCodeSiteWrapper>& wrapper = WrapperSlot();
  // The wrapper is built and set up on the first call only; later calls return the same object.
  if (!wrapper) {
    wrapper = std::make_unique<TCodeSiteWrapper>();
    wrapper->SetCategory("KV");
    wrapper->SetCategoryColor(0xFF8080);
    wrapper->SetEnabled(true);
  }
  return *wrapper;
}

}  // namespace kavex
