// Seeding the user's Worldox INI file, found through the Worldox COM server.
#pragma once

#include <memory>
#include <string>

#include "src/worldox/untSysWDforEmail.h"

namespace kavex::platform::automation {
class IOleObjectFactory;
}

namespace kavex {

class TSYSWorldoxCOM;

class TWDComEmailInterface final : public TWDEmailSeeding {
 public:
  // The COM server is created through the registry, or through aFactory (which must outlive this).
  TWDComEmailInterface();
  explicit TWDComEmailInterface(platform::automation::IOleObjectFactory& aFactory);
  ~TWDComEmailInterface() override;
  TWDComEmailInterface(const TWDComEmailInterface&) = delete;
  TWDComEmailInterface& operator=(const TWDComEmailInterface&) = delete;

  // Creates the COM server on first use (its creation error propagates), hands it the email and
  // document cabinets with their client and matter field numbers, and has it initialise.
  void SetMappings(const TWorldoxMapping& aWorldoxMapping) override;

 protected:
  // The COM server's UserIniFileName; raises EAccessViolation before SetMappings.
  std::string IniLocation() override;

 private:
  platform::automation::IOleObjectFactory* FFactory = nullptr;
  std::unique_ptr<TSYSWorldoxCOM> FSYSWorldoxCOM;
};

}  // namespace kavex
