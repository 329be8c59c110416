// The view that loads the phase-task list.
#pragma once

#include <cstdint>
#include <string>

namespace kavex {

class IPhaseTaskLoadable {
 public:
  virtual void AddItem(const std::string& pCode, const std::string& pPhase,
                       const std::string& pTask, const std::string& pDesc, std::int32_t pOID,
                       bool pActivityRequired) = 0;

 protected:
  virtual ~IPhaseTaskLoadable() = default;
};

}  // namespace kavex
