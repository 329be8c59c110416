// The views that show a case and load the case list.
#pragma once

#include <cstdint>
#include <string>

namespace kavex {

class ICaseInfoShowable {
 public:
  virtual std::int32_t GetCaseOID() = 0;  // 0 or below: none
  // All four empty when there is no case.
  virtual void SetCaseInfo(const std::string& pCliCode, const std::string& pMatCode,
                           const std::string& pCliName, const std::string& pMatName) = 0;

 protected:
  virtual ~ICaseInfoShowable() = default;
};

// The lists GetCaseListType chooses between.
inline constexpr std::uint8_t kCaseListMyCases = 0;
inline constexpr std::uint8_t kCaseListRecentCases = 1;
inline constexpr std::uint8_t kCaseListSearchCases = 2;

class ICasesLoadable {
 public:
  virtual std::uint8_t GetCaseListType() = 0;  // 0 My Cases (default), 1 Recent, 2 Search
  virtual std::string GetCaseSearchString() = 0;
  virtual void AddCaseItem(const std::string& pClientCode, const std::string& pCaseCode,
                           const std::string& pClientName, const std::string& pCaseName,
                           std::int32_t pCaseOID, const std::string& pNickname) = 0;

 protected:
  virtual ~ICasesLoadable() = default;
};

}  // namespace kavex
