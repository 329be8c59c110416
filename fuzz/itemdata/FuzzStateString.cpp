// Fuzzes the comma-list reader and the state-string setters of journal parents and recipients.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/Exceptions.h"
#include "src/itemdata/CommaList.h"
#include "src/itemdata/untSYSJournalInfo.h"
#include "src/itemdata/untSYSRecipient.h"
#include "src/itemdata/untSYSSettingManager.h"

namespace {

// Whatever was read writes out to text that reads back the same.
void CheckCommaListRoundTrip(std::string_view text) {
  const std::vector<std::string> items = kavex::ReadCommaList(text);
  bool hasNul = false;
  for (const std::string& item : items) hasNul = hasNul || item.find('\0') != std::string::npos;
  if (!hasNul && kavex::ReadCommaList(kavex::WriteCommaList(items)) != items) std::abort();
}

template <class T>
void SetStateAndWriteBack(std::string_view text) {
  T target;
  try {
    target.SetState(text);
  } catch (const kavex::EConvertError&) {
    // Refused text is fine; whatever was read before the faulty item must still write out.
  }
  T again;
  again.SetState(target.State());
  if (again.State() != target.State()) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  CheckCommaListRoundTrip(text);

  kavex::TSYSSettingStorageList list;
  list.SetAsString(text);
  kavex::TSYSSettingStorageList again;
  again.SetAsString(list.AsString());
  if (again.AsString() != list.AsString()) std::abort();

  SetStateAndWriteBack<kavex::TSYSJournalInfo>(text);
  SetStateAndWriteBack<kavex::TSYSRecipient>(text);
  SetStateAndWriteBack<kavex::TSYSJournalInfoList>(text);
  SetStateAndWriteBack<kavex::TSYSRecipients>(text);
  return 0;
}
