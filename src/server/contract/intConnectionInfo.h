// RConnectionInfo, the connection settings record, and the view that edits it.
#pragma once

#include <string>

namespace kavex {

struct RConnectionInfo {
  std::string ServerIpAddress;  // empty: not configured
  std::string ServerPort;       // decimal text
  bool UseOSID = false;         // trusted login with the Windows identity
  std::string KavexUser;
  // Enciphered in TAppServer's own copy; plain text in every copy handed to a view.
  std::string KavexPassword;
  bool CreateFeesOnMailSend = false;  // true: sent mail is filed as a fee, else as a journal
  bool TraceOn = false;
  std::string DllBitness;  // as the installer recorded it; no view sets it

  bool operator==(const RConnectionInfo&) const = default;
};

// Views are owned by their forms: an interface reference never frees one, hence the protected
// destructor.
class IConnectionInfoEditable {
 public:
  // Shows the settings; the password arrives deciphered.
  virtual void SetValues(const RConnectionInfo& pValues) = 0;
  // The settings as edited, DllBitness left empty.
  virtual RConnectionInfo GetValues() = 0;

 protected:
  virtual ~IConnectionInfoEditable() = default;
};

}  // namespace kavex
