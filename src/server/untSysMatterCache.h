// The facade's case cache: cases as last fetched, kept for the add-in's life.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace kavex {

struct DTCase;

// One case. Its texts are kept as the ANSI code page holds them: UTF-8 again, but every character
// code page 1252 lacks has become '?'.
class TCachedCase {
 public:
  TCachedCase() = default;
  // The eight fields of the server's record, texts passed through the ANSI code page.
  explicit TCachedCase(const DTCase& pCase);

  const std::string& Name() const { return fName; }
  const std::string& ClientCode() const { return fClientCode; }
  const std::string& Nickname() const { return fNickname; }
  std::int32_t ClientOID() const { return fClientOID; }
  const std::string& Description() const { return fDescription; }
  std::int32_t OID() const { return fOID; }
  const std::string& MatterCode() const { return fMatterCode; }
  const std::string& ClientName() const { return fClientName; }

 private:
  std::string fName;
  std::string fClientCode;
  std::string fNickname;
  std::int32_t fClientOID = 0;
  std::string fDescription;
  std::int32_t fOID = 0;
  std::string fMatterCode;
  std::string fClientName;
};

// Owns its entries; no limit, no expiry, no removal.
class TCachedCaseList {
 public:
  TCachedCase& Add(std::unique_ptr<TCachedCase> pCase);
  // The first entry in insertion order with that OID; null when there is none.
  TCachedCase* FindCaseByOID(std::int32_t CaseOID) const;
  std::size_t Count() const { return FItems.size(); }
  TCachedCase& Item(std::size_t pIndex) const { return *FItems.at(pIndex); }

 private:
  std::vector<std::unique_ptr<TCachedCase>> FItems;
};

}  // namespace kavex
