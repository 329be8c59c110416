// The add-in's logger: every message to the logging kit and, when switched on, as tracer lines kept
// in memory and sent to the tracer viewer window.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/windows/desktop/WinTypes.h"
#include "runtime/DateTime.h"

namespace kavex::platform::logkit {
class Manager;
}

namespace kavex {

// The logger as task panes, dialogs and the property accessor hold it. They never free it: its
// lifetime belongs to the add-in module alone.
class ILogInterface {
 public:
  virtual void Log(std::string_view pMsg) = 0;
  virtual void En(std::string_view pMsg) = 0;
  virtual void Ex(std::string_view pMsg) = 0;
  // The trace switch (the logging kit's global enable flag).
  virtual void SetActive(bool pActive) = 0;
  virtual bool GetActive() = 0;
  // Every tracer line kept so far, each followed by CR LF.
  virtual std::string Contents() = 0;

 protected:
  virtual ~ILogInterface() = default;
};

// The title of the window tracer lines go to: "Debug Receiver" when the add-in is loaded, "Kavex
// Tracer" once a TLogger has been made.
std::string TracerTargetTitle();

// The add-in's application window, handed to the tracer window as WM_COPYDATA's wParam (0: none).
void SetTracerApplicationWindow(platform::windows::HWND hwnd);

class TLogger final : public ILogInterface {
 public:
  enum class TTracerKind { Plain, Enter, Exit };
  // Where the local time of tracer lines comes from.
  using TClock = std::function<TDateTime()>;

  // Sets the tracer target title to "Kavex Tracer", the trace switch off, then reads TraceOn (the
  // trace switch) and KavexTracer (the tracer copy) from
  // HKEY_CURRENT_USER\Software\Kavex\KavexOffice; missing values or values that are not Boolean
  // leave them off. A damaged registry file leaves both off and is logged (so dropped, as every
  // line is while tracing is off).
  TLogger();
  // On a kit manager of the caller's (tests); the manager must outlive the logger.
  explicit TLogger(platform::logkit::Manager& aKit);
  ~TLogger() override;
  TLogger(const TLogger&) = delete;
  TLogger& operator=(const TLogger&) = delete;

  void Log(std::string_view pMsg) override;
  void En(std::string_view pMsg) override;
  void Ex(std::string_view pMsg) override;
  // Writes "Logger Active set to True" for either value (dropped by the kit when switched off).
  void SetActive(bool pActive) override;
  bool GetActive() override;
  std::string Contents() override;

  const std::string& Prefix() const { return FPrefix; }
  void SetPrefix(std::string aPrefix) { FPrefix = std::move(aPrefix); }
  bool UseKavexTracer() const { return FUseKavexTracer; }
  int IndentLevel() const { return FIndentLevel; }
  void SetClock(TClock aClock) { FClock = std::move(aClock); }

 private:
  void WriteTracerLine(TTracerKind aKind, std::string_view pMsg);

  platform::logkit::Manager& FKit;
  std::string FPrefix;
  bool FUseKavexTracer = false;
  int FIndentLevel = 0;
  std::vector<std::string> FListOfLines;
  TClock FClock;
};

}  // namespace kavex
