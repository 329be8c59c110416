// The COM form of Worldox email seeding: the cabinets put on the COM server, its user INI file.
#include "src/worldox/untSysWDComforEmail.h"

#include <cstdint>

#include "platform/automation/Dispatch.h"
#include "runtime/AnsiText.h"
#include "runtime/Exceptions.h"
#include "src/worldox/untSYSWorldoxCOM.h"

namespace kavex {

// FFactory stays null, so SetMappings creates the server through the registry.
TWDComEmailInterface::TWDComEmailInterface() = default;

TWDComEmailInterface::TWDComEmailInterface(platform::automation::IOleObjectFactory& aFactory)
    : FFactory(&aFactory) {}

TWDComEmailInterface::~TWDComEmailInterface() = default;

void TWDComEmailInterface::SetMappings(const TWorldoxMapping& aWorldoxMapping) {
  // The base class takes the mapping first, so it keeps that mapping even when creating the server
  // below raises.
  TWDEmailSeeding::SetMappings(aWorldoxMapping);
  // The server is created once; later calls reuse it and only resend the properties and DoInit.
  if (!FSYSWorldoxCOM) {
    FSYSWorldoxCOM = FFactory != nullptr ? std::make_unique<TSYSWorldoxCOM>(*FFactory)
                                         : std::make_unique<TSYSWorldoxCOM>();
  }
  const std::int32_t profile = aWorldoxMapping.ProfileNumber();
  // FieldNumForType gives -1 when no field holds the type, and that -1 is what the server
  // receives.
  const std::int32_t client = aWorldoxMapping.FieldNumForType(wftClient);
  const std::int32_t matter = aWorldoxMapping.FieldNumForType(wftMatter);
  platform::automation::IDispatch& server = FSYSWorldoxCOM->Server();
  using platform::automation::PutProperty;
  PutProperty(server, "DocCabinetNumber", profile);
  PutProperty(server, "DocCabinetFieldNumberClientCode", client);
  PutProperty(server, "DocCabinetFieldNumberMatterCode", matter);
  // The email cabinet gets the same profile and field numbers as the document cabinet.
  PutProperty(server, "EmailCabinetNumber", profile);
  PutProperty(server, "EmailCabinetFieldNumberClientCode", client);
  PutProperty(server, "EmailCabinetFieldNumberMatterCode", matter);
  // DoInit is called only after all six properties are set.
  platform::automation::CallMethod(server, "DoInit", {});
}

std::string TWDComEmailInterface::IniLocation() {
  if (!FSYSWorldoxCOM) throw EAccessViolation("The Worldox COM server was not created");
  // UserIniFileName answers ANSI text; it is turned back into UTF-8 here.
  return AnsiToUtf8(FSYSWorldoxCOM->UserIniFileName());
}

}  // namespace kavex
