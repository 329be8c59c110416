// A logger for tests of the code that holds an ILogInterface: it records every call.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "src/diagnostics/untLogger.h"

namespace kavex {

class TFakeLog final : public ILogInterface {
 public:
  struct TCall {
    enum class TKind { Log, En, Ex } Kind;
    std::string Msg;
    friend bool operator==(const TCall&, const TCall&) = default;
  };

  void Log(std::string_view pMsg) override {
    FCalls.push_back({TCall::TKind::Log, std::string(pMsg)});
  }
  void En(std::string_view pMsg) override {
    FCalls.push_back({TCall::TKind::En, std::string(pMsg)});
  }
  void Ex(std::string_view pMsg) override {
    FCalls.push_back({TCall::TKind::Ex, std::string(pMsg)});
  }
  void SetActive(bool pActive) override { FActive = pActive; }
  bool GetActive() override { return FActive; }
  // The recorded calls as "Log|", "En|" or "Ex|" and the message, each followed by CR LF.
  std::string Contents() override;

  const std::vector<TCall>& Calls() const { return FCalls; }
  // The messages of the Log calls, in order.
  std::vector<std::string> Messages() const;
  void Clear() { FCalls.clear(); }

 private:
  std::vector<TCall> FCalls;
  bool FActive = false;
};

}  // namespace kavex
