// The email data is shown as the add-in uploads it: the message file in the add-in's own text
// encoding. Data that is not such a file is described, never a reason to stop.
#include "tools/kavex-appserver/JournalReport.h"

#include <iomanip>
#include <ostream>

#include "platform/windows/system/LocaleFormat.h"
#include "runtime/DateTimeFormat.h"
#include "runtime/Exceptions.h"
#include "src/shared/StreamText.h"
#include "tools/kavex-appserver/EMailStore.h"
#include "tools/kavex-appserver/MsgFileSubject.h"
#include "tools/kavex-appserver/Store.h"

namespace kavex::appserver {
namespace {

// Lines after the first line up under it.
std::string Indented(const std::string& pText) {
  std::string text;
  for (std::size_t at = 0; at < pText.size(); ++at) {
    // Each "\r\n" becomes "\n", while a lone '\r' is kept.
    if (pText[at] == '\r' && at + 1 < pText.size() && pText[at + 1] == '\n') continue;
    text += pText[at];
    // The 16 spaces match the label width, so "a\r\nb" becomes "a\n" followed by 16 spaces and
    // "b".
    if (pText[at] == '\n') text += std::string(16, ' ');
  }
  return text;
}

std::string DescribeParent(TAppServerStore& pStore, const DTJournal& pJournal) {
  const std::string oid = std::to_string(pJournal.ParentOID);
  switch (pJournal.ParentType) {
    case ETObjectType_Case:
      // Cases are looked up with the journal's PersonOID as well as the parent's OID. A record
      // that is not found falls back to the bare kind and OID.
      if (auto found = pStore.Case(pJournal.PersonOID, pJournal.ParentOID))
        return "case " + oid + ", " + found->ClientCode + "-" + found->MatterCode + " " +
               found->Name;
      return "case " + oid;
    case ETObjectType_Contact:
      if (auto found = pStore.Contact(pJournal.ParentOID))
        return "contact " + oid + ", " + found->Name;
      return "contact " + oid;
    case ETObjectType_Event:
      return "event " + oid;
    default:
      // Other parent types are shown by their numeric value.
      return "object " + oid + " of type " + std::to_string(static_cast<int>(pJournal.ParentType));
  }
}

// A compound file is whole 512-byte sectors, so the zero bytes the encoding's short last group
// adds past the last sector are fill, not file.
std::size_t MessageFileSize(const std::string& pBytes) {
  // A remainder past the last 512-byte multiple is dropped only when it is at most two bytes and
  // all zero. 1026 bytes ending in two zeros gives 1024, while 1027 bytes stay 1027.
  const std::size_t past = pBytes.size() % 512;
  if (past > 2 || pBytes.find_first_not_of('\0', pBytes.size() - past) != std::string::npos)
    return pBytes.size();
  return pBytes.size() - past;
}

void WriteData(std::ostream& pOut, const TBOEMailStore& pEMailStore, const std::string& pDataFile) {
  // An empty data file name means the journal has no stored data.
  if (pDataFile.empty()) {
    pOut << "  data:         none\n";
    return;
  }
  std::string stored;
  // A read failure is written into the report instead of ending it.
  try {
    stored = pEMailStore.Load(pDataFile);
  } catch (const std::exception& error) {
    pOut << "  data:         cannot be read: " << error.what() << "\n";
    return;
  }
  // The count is of characters in the stored text, before any decoding.
  pOut << "  data:         " << stored.size() << " characters stored in " << pDataFile << "\n";
  std::string bytes;
  try {
    // Only EConvertError is reported here; any other exception leaves the report.
    bytes = DecodeStreamText(stored);
  } catch (const EConvertError&) {
    pOut << "  message file: none, the data is not in the add-in's email encoding\n";
    return;
  }
  // An empty result means the decoded bytes are not a message file.
  if (const auto subject = MsgFileSubject(bytes)) {
    pOut << "  message file: " << MessageFileSize(bytes) << " bytes, subject \"" << *subject
         << "\"\n";
  } else {
    pOut << "  message file: none, the " << bytes.size()
         << " decoded bytes are not an Outlook message file\n";
  }
}

void WriteJournal(std::ostream& pOut, TAppServerStore& pStore, const TBOEMailStore& pEMailStore,
                  std::int32_t pOID) {
  std::string dataFile;
  // Journal fills dataFile through its out-parameter.
  const auto journal = pStore.Journal(pOID, dataFile);
  if (!journal) throw EServerError("there is no journal " + std::to_string(pOID));
  pOut << "Journal " << journal->OID << "\n"
       << "  parent:       " << DescribeParent(pStore, *journal) << "\n"
       << "  date:         "
       << FormatDateTime("yyyy-mm-dd hh:nn:ss", journal->JournalDateTime,
                         platform::windows::GetFormatSettings())
       << "\n"
       << "  description:  " << Indented(journal->Notes) << "\n"
       << "  party:        " << Indented(journal->Party) << "\n"
       << "  hours:        " << std::fixed << std::setprecision(2) << journal->TimeAsHours << "\n";
  WriteData(pOut, pEMailStore, dataFile);
}

}  // namespace

void WriteJournalReport(std::ostream& pOut, TAppServerStore& pStore,
                        const TBOEMailStore& pEMailStore, const TJournalSelection& pSelection) {
  // When an OID is given, After is ignored.
  if (pSelection.OID) {
    WriteJournal(pOut, pStore, pEMailStore, *pSelection.OID);
    return;
  }
  const std::vector<std::int32_t> journals = pStore.JournalOIDs(pSelection.After);
  // An empty list still produces one line, so the output is never blank.
  if (journals.empty()) pOut << "No journals.\n";
  for (std::int32_t oid : journals) WriteJournal(pOut, pStore, pEMailStore, oid);
}

}  // namespace kavex::appserver
