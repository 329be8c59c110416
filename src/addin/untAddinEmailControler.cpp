// TAddinEmailControler: the mail made current for one operation, its notes, its message file.
#include "src/addin/untAddinEmailControler.h"

#include <charconv>
#include <filesystem>
#include <fstream>
#include <system_error>

#include "platform/outlook/OutlookItem.h"
#include "platform/windows/files/PrivateFile.h"
#include "platform/windows/system/Guid.h"
#include "platform/windows/system/TempPath.h"
#include "runtime/Exceptions.h"
#include "src/addin/untAddinHooks.h"
#include "src/itemdata/untSYSIMailItemWrapper.h"
#include "src/itemdata/untSysOfficePropertyAccess.h"
#include "src/shared/StreamText.h"

namespace kavex {

namespace outlook = platform::outlook;
namespace windows = platform::windows;

namespace {

// A temporary message file is named "msg", then 32 hex digits from a new GUID, then ".tmp";
// IsTemporaryMsgFileName accepts exactly that shape, so these constants and its digit count must
// change together.
constexpr std::string_view kMsgFilePrefix = "msg";
constexpr std::string_view kMsgFileExtension = ".tmp";
// 1048576 bytes, which is 1 MiB per read.
constexpr std::size_t kCopyBlock = 1048576;

// Each call makes a new GUID, so two saves in the system temp directory get different names.
std::filesystem::path NewTemporaryMsgFile() {
  windows::SystemGuidGenerator guids;
  return std::filesystem::path(windows::GetTempPath()) /
         (std::string(kMsgFilePrefix) + windows::GUIDToHexDigits(guids.NewGuid()) +
          std::string(kMsgFileExtension));
}

// The whole file, copied in blocks of 1 MiB.
std::string ReadWholeFile(const std::filesystem::path& path) {
  std::ifstream file(path, std::ios::binary);
  if (!file) throw Exception("Cannot open file \"" + path.string() + "\".");
  std::string bytes;
  std::error_code sizeError;
  // The size only reserves memory; if it cannot be read, the loop still reads the whole file, just
  // with more reallocations.
  const auto size = std::filesystem::file_size(path, sizeError);
  if (!sizeError) bytes.reserve(static_cast<std::size_t>(size));
  std::string block(kCopyBlock, '\0');
  // The last read stops at end of file and sets failbit, which ends the loop; gcount still gives
  // the bytes of that partial block, so nothing is lost.
  while (file) {
    file.read(block.data(), static_cast<std::streamsize>(block.size()));
    bytes.append(block.data(), static_cast<std::size_t>(file.gcount()));
  }
  // Only bad() counts as a failure, because the eof and fail flags from the short final read are
  // expected.
  if (file.bad()) throw Exception("Cannot read file \"" + path.string() + "\".");
  return bytes;
}

// The case id text stored on a mail as a number, 0 when it is none.
std::int32_t OIDOrZero(const std::string& text) {
  // Examples: "42" and "+42" give 42, while "", "+", "42x" and "99999999999" give 0. The last one
  // is out of range for int32. "-5" gives -5, because from_chars accepts a minus sign.
  std::int32_t value = 0;
  const char* first = text.data();
  const char* last = first + text.size();
  if (first != last && *first == '+') ++first;
  const auto [end, error] = std::from_chars(first, last, value);
  return error == std::errc() && end == last && first != last ? value : 0;
}

}  // namespace

// Example: "msg" plus 32 digits plus ".tmp" is 39 characters. Lowercase hex digits are rejected.
bool IsTemporaryMsgFileName(std::string_view pFileName) {
  constexpr std::size_t kDigits = 32;
  if (pFileName.size() != kMsgFilePrefix.size() + kDigits + kMsgFileExtension.size() ||
      !pFileName.starts_with(kMsgFilePrefix) || !pFileName.ends_with(kMsgFileExtension)) {
    return false;
  }
  for (char c : pFileName.substr(kMsgFilePrefix.size(), kDigits)) {
    if (!((c >= '0' && c <= '9') || (c >= 'A' && c <= 'F'))) return false;
  }
  return true;
}

// Makes a mail current for one public operation and clears it when the operation ends, also on
// an error.
class TAddinEmailControler::TCurrentMail {
 public:
  // If SetMailItem throws here, the destructor never runs, so nothing is cleared.
  TCurrentMail(TAddinEmailControler& aOwner, const std::shared_ptr<outlook::OutlookItem>& aItem)
      : FOwner(aOwner) {
    FOwner.SetMailItem(aItem);
  }
  ~TCurrentMail() { FOwner.SetMailItem(nullptr); }
  TCurrentMail(const TCurrentMail&) = delete;
  TCurrentMail& operator=(const TCurrentMail&) = delete;

 private:
  TAddinEmailControler& FOwner;
};

TAddinEmailControler::TAddinEmailControler(std::shared_ptr<outlook::Application> pOutlook)
    : FOutlook(std::move(pOutlook)), FOffProps(std::make_unique<TOfficePropertyAccess>()) {}

TAddinEmailControler::~TAddinEmailControler() = default;

// A null item clears the mail and its wrapper. A non-mail item throws EIntfCastError before any
// member changes, so the previous mail stays current.
void TAddinEmailControler::SetMailItem(const std::shared_ptr<outlook::OutlookItem>& item) {
  std::shared_ptr<outlook::MailItem> mail;
  if (item) {
    mail = std::dynamic_pointer_cast<outlook::MailItem>(item);
    if (!mail) throw EIntfCastError();
  }
  FMailItem = mail;
  FMIWrapper.reset();
  if (mail) FMIWrapper = TSYSIMailItemWrapper::CreateFrom_MailItem(mail);
}

std::string TAddinEmailControler::GetNotes() {
  return FMIWrapper ? FMIWrapper->NotesForJournal() : std::string();
}

// Returns empty when no mail is current.
std::string TAddinEmailControler::GetMsgData() {
  if (!FMIWrapper) return {};
  const std::filesystem::path file = NewTemporaryMsgFile();
  // Made new and the user's alone before the mail is written into it, so nobody else can read
  // the mail or put a file of theirs in its place.
  windows::CreatePrivateFile(file);
  // Declared after the file is created, so the file is removed on every exit, including when
  // saving or reading throws. If creating the file fails, nothing is removed.
  struct TRemove {
    const std::filesystem::path& Path;
    ~TRemove() {
      std::error_code ignored;
      std::filesystem::remove(Path, ignored);
    }
  } remove{file};
  FMIWrapper->SaveAsMsgFile(file.string());
  return EncodeStreamText(ReadWholeFile(file));
}

std::int32_t TAddinEmailControler::CreateSentEmailJournalForCaseNoData(
    const std::shared_ptr<outlook::OutlookItem>& pMailItem, std::int32_t pCaseOID,
    std::int32_t pTime, const std::string& pJournalInfo, const std::string& pRecipInfo,
    const std::string& lPossibleParty) {
  // With no dialog hook registered, returns 0 without making the mail current.
  const auto& dialog = AddinDialogHooks().CreateSentEmailJournal;
  if (!dialog) return 0;
  // The mail must be current so GetNotes can read its notes. It is cleared again when the dialog
  // returns or throws.
  TCurrentMail current(*this, pMailItem);
  return dialog(pCaseOID, GetNotes(), pTime, pJournalInfo, pRecipInfo, lPossibleParty);
}

std::int32_t TAddinEmailControler::CreateSentEmailJournalForContactNoData(
    const std::shared_ptr<outlook::OutlookItem>& pMailItem, std::int32_t pContactOID,
    std::int32_t pTime, const std::string& pJournalInfo, const std::string& pRecipInfo,
    const std::string& lPossibleParty) {
  const auto& dialog = AddinDialogHooks().CreateSentEmailJournalForContact;
  if (!dialog) return 0;
  TCurrentMail current(*this, pMailItem);
  return dialog(pContactOID, GetNotes(), pTime, pJournalInfo, pRecipInfo, lPossibleParty);
}

std::int32_t TAddinEmailControler::CreateNewEmailJournal(
    const std::shared_ptr<outlook::OutlookItem>& pMailItem, std::int32_t pCaseOID,
    std::int32_t pTime) {
  const auto& dialog = AddinDialogHooks().CreateIncomingEmailJournal;
  if (!dialog) return 0;
  TCurrentMail current(*this, pMailItem);
  // The notes and the message file are both read while the mail is current, before the dialog
  // opens.
  const std::string notes = GetNotes();
  const std::string data = GetMsgData();
  return dialog(pCaseOID, notes, data, pTime);
}

std::int32_t TAddinEmailControler::CreateFeeForEmail(
    const std::shared_ptr<outlook::OutlookItem>& pMailItem, std::int32_t pTime) {
  // Unlike the journal methods, the mail becomes current before the hook is checked, so a non-mail
  // item throws even when no dialog is registered.
  TCurrentMail current(*this, pMailItem);
  std::int32_t caseOID = 0;
  if (FMailItem) {
    const std::unique_ptr<TSYSIMailItemWrapper> reader =
        TSYSIMailItemWrapper::CreateFrom_MailItem(FMailItem);
    // A second wrapper reads the case id. Text that is not a plain number gives case OID 0.
    caseOID = OIDOrZero(reader->GetKavexCaseOID());
  }
  const auto& dialog = AddinDialogHooks().CreateFeeForEmail;
  if (!dialog) return 0;
  return dialog(caseOID, GetNotes(), pTime);
}

// Returns the mail as encoded message-file data, or empty when pMailItem is null.
std::string TAddinEmailControler::GetDataFromEmail(
    const std::shared_ptr<outlook::OutlookItem>& pMailItem) {
  TCurrentMail current(*this, pMailItem);
  return GetMsgData();
}

}  // namespace kavex
