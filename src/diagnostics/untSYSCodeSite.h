// Trace files chosen by switches of the host's command line, and the add-in's own logging-kit
// logger with typed sends.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

#include "platform/logkit/LogKit.h"
#include "src/diagnostics/Format.h"

namespace kavex::platform::windows {
class CommandLine;
}

namespace kavex {

class TCodeSiteManager {
 public:
  TCodeSiteManager();
  // On a kit manager of the caller's (tests); the manager must outlive this object.
  explicit TCodeSiteManager(platform::logkit::Manager& aKit);
  TCodeSiteManager(const TCodeSiteManager&) = delete;
  TCodeSiteManager& operator=(const TCodeSiteManager&) = delete;

  // By the first four characters (letter case ignored): "-TA|", "-TA=", "/TA=", "/TA|" trace to
  // the file named by characters 5 to 254, appending; "-TO|", "-TO=", "/TO=", "/TO|" the same,
  // starting a new file; "-TS=" keeps characters 5 to 7 as the special-operation code and 9 to
  // 258 as its file. Anything else changes nothing. Characters count in UTF-16 units.
  void CheckParam(std::string_view Value);
  // Traces to the file: ".csl" is appended unless the fourth character from the end is "."; a
  // relative name is taken from the current folder; without Append an existing file is deleted
  // first. The kit's default destination then writes to that file, not to the live viewer, and
  // the trace switch is on. A file that cannot be written raises std::runtime_error and leaves
  // the destination as it was.
  void TraceToFile(std::string_view TraceFile, bool Append);
  // Traces to the special-operation file (appending) while the trace switch is off and a "-TS="
  // switch gave a code and a file.
  void BeginSpecialOpTrace();

  const std::string& SpecialOpCode() const { return FSpecialOpCode; }
  const std::string& SpecialOpFileName() const { return FSpecialOpFileName; }
  bool TraceActive() const { return FKit.Enabled(); }
  void SetTraceActive(bool value) { FKit.SetEnabled(value); }

 private:
  platform::logkit::Manager& FKit;
  std::string FSpecialOpFileName;
  std::string FSpecialOpCode;
};

// A logging-kit logger of the add-in's own; the typed sends (SendInteger, SendString,
// SendBoolean, SendObject) are the kit's.
class TCodeSiteWrapper : public platform::logkit::Logger {
 public:
  TCodeSiteWrapper();
  explicit TCodeSiteWrapper(platform::logkit::Manager& aKit);

  // Marks the entry of MethodName, then sends FormatStr formatted with Values as a plain message.
  // A pattern that does not fit its values raises EConvertError after the entry was marked.
  void EnterMethodEx(std::string_view MethodName, std::string_view FormatStr,
                     std::initializer_list<TVarRec> Values);
};

// What happens when the add-in library is loaded: the module-level TCodeSiteManager is made, turns
// the trace switch off and checks every parameter of the host's command line in order. A switch
// whose file cannot be used is reported on the standard error stream and skipped. Calling it again
// replaces the manager.
void InitializeCodeSiteUnit();
void InitializeCodeSiteUnit(const platform::windows::CommandLine& aCommandLine);
// What happens when the library is unloaded: the shared wrapper and the manager are freed.
void FinalizeCodeSiteUnit();
// The module-level manager; nullptr outside InitializeCodeSiteUnit .. FinalizeCodeSiteUnit.
TCodeSiteManager* GetCodeSiteManager();

// The shared wrapper, made on first use (category "KV", category colour 0xFF8080, enabled).
TCodeSiteWrapper& CodeSiteWrapper();

}  // namespace kavex
