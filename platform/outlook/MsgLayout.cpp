// The streams and storages of an Outlook message file: MAPI property streams, one storage per
// recipient and the named-property mapping.
#include "platform/outlook/MsgLayout.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <utility>
#include <vector>

#include "platform/outlook/MsgNameId.h"
#include "platform/outlook/OleError.h"
#include "platform/outlook/SchemaName.h"
#include "runtime/AnsiText.h"
#include "runtime/Utf16.h"

namespace kavex::platform::outlook {

namespace {

// Access flags written with every property entry.
constexpr std::uint32_t kReadableWritable = 0x2 | 0x4;
constexpr std::uint32_t kStoreUnicodeOk = 0x00040000;
constexpr std::uint32_t kMapiMailUser = 6;

// Little-endian, low byte first: 0x11223344 appends 44 33 22 11.
void putU32(std::string& out, std::uint32_t value) {
  for (int shift = 0; shift < 32; shift += 8) out.push_back(static_cast<char>(value >> shift));
}

// Same order over eight bytes, so a 32-bit value here is followed by four zero bytes.
void putU64(std::string& out, std::uint64_t value) {
  for (int shift = 0; shift < 64; shift += 8) out.push_back(static_cast<char>(value >> shift));
}

// Names a value stream by its tag in eight upper-case hex digits: tag 0x12345678 gives
// "__substg1.0_12345678".
std::string substgName(std::uint32_t tag) {
  char name[32];
  std::snprintf(name, sizeof name, "__substg1.0_%08X", static_cast<unsigned>(tag));
  return name;
}

// The property entries of one object and the value streams of its variable-size properties.
class PropertyList {
 public:
  explicit PropertyList(MsgStrings strings) : strings_(strings) {}

  // Empty strings are left out, as Outlook leaves them out, unless kept (named properties, whose
  // presence matters even when empty).
  void String(std::uint16_t id, const std::string& utf8, bool keepEmpty = false) {
    if (utf8.empty() && !keepEmpty) return;
    // Chooses the string type and encoding from the file kind. The extra 2 or 1 goes into the size
    // field that variable writes.
    if (strings_ == MsgStrings::Unicode) {
      variable(id, PT_UNICODE_TYPE, Utf8ToUtf16LE(utf8), 2);
    } else {
      variable(id, PT_STRING8_TYPE, Utf8ToAnsi(utf8), 1);
    }
  }
  void Binary(std::uint16_t id, std::string bytes) {
    variable(id, PT_BINARY_TYPE, std::move(bytes), 0);
  }
  // Fixed-size values fill the entry's 8 value bytes, with the 32-bit value in the low four and
  // zeros above.
  void Long(std::uint16_t id, std::uint32_t value) {
    std::string bytes;
    putU64(bytes, value);
    fixed(id, PT_LONG_TYPE, bytes);
  }
  void Boolean(std::uint16_t id, bool value) {
    std::string bytes;
    putU64(bytes, value ? 1 : 0);
    fixed(id, PT_BOOLEAN_TYPE, bytes);
  }
  void Double(std::uint16_t id, double value) {
    // Copies the double's bit pattern byte for byte rather than converting it to an integer.
    std::uint64_t bits = 0;
    static_assert(sizeof bits == sizeof value);
    std::memcpy(&bits, &value, sizeof bits);
    std::string bytes;
    putU64(bytes, bits);
    fixed(id, PT_DOUBLE_TYPE, bytes);
  }
  void Time(std::uint16_t id, const std::optional<std::uint64_t>& fileTime) {
    // An unset time writes no entry at all.
    if (!fileTime) return;
    std::string bytes;
    putU64(bytes, *fileTime);
    fixed(id, PT_SYSTIME_TYPE, bytes);
  }

  // The "__properties_version1.0" stream after the given header.
  std::string PropertyStream(std::string header) const {
    // Entries are sorted by tag, so the order of calls does not matter. Each entry is 16 bytes:
    // tag, kReadableWritable, then its 8 value bytes.
    std::vector<const Entry*> sorted;
    for (const Entry& entry : entries_) sorted.push_back(&entry);
    std::sort(sorted.begin(), sorted.end(),
              [](const Entry* a, const Entry* b) { return a->tag < b->tag; });
    for (const Entry* entry : sorted) {
      putU32(header, entry->tag);
      putU32(header, kReadableWritable);
      header += entry->value;
    }
    return header;
  }
  const std::vector<std::pair<std::string, std::string>>& Streams() const { return streams_; }

 private:
  struct Entry {
    std::uint32_t tag;
    std::string value;  // the 8 bytes of the entry after tag and flags
  };
  // Property id in the high 16 bits and type in the low 16, so id 0x0037 gives 0x0037 followed by
  // the type.
  static std::uint32_t tagOf(std::uint16_t id, std::uint16_t type) {
    return (static_cast<std::uint32_t>(id) << 16) | type;
  }
  void fixed(std::uint16_t id, std::uint16_t type, std::string eightBytes) {
    entries_.push_back({tagOf(id, type), std::move(eightBytes)});
  }
  // Variable values keep only a size in the entry: the byte length plus extra, then four zero
  // bytes. The bytes go to their own stream, so a 10-byte UTF-16 value records 12.
  void variable(std::uint16_t id, std::uint16_t type, std::string bytes, std::uint32_t extra) {
    std::string sizeField;
    putU32(sizeField, static_cast<std::uint32_t>(bytes.size()) + extra);
    putU32(sizeField, 0);
    entries_.push_back({tagOf(id, type), std::move(sizeField)});
    streams_.emplace_back(substgName(tagOf(id, type)), std::move(bytes));
  }

  MsgStrings strings_;
  std::vector<Entry> entries_;
  std::vector<std::pair<std::string, std::string>> streams_;
};

// Names of one recipient type in list order, separated by "; ". With none, the result is an empty
// string, which String then leaves out.
std::string joinNames(const MsgMessage& message, int type) {
  std::string names;
  for (const MsgRecipient& recipient : message.Recipients) {
    if (recipient.Type != type) continue;
    if (!names.empty()) names += "; ";
    names += recipient.Name;
  }
  return names;
}

// One storage per recipient. The row is both a property and the storage name's suffix, so row 10
// gives "__recip_version1.0_#0000000A".
MsgStorage recipientStorage(const MsgRecipient& recipient, std::uint32_t row, MsgStrings strings) {
  PropertyList props(strings);
  props.Long(0x3000, row);
  props.String(0x3001, recipient.Name);
  props.String(0x5FF6, recipient.Name);
  props.String(0x3002, "SMTP");
  props.String(0x3003, recipient.Address);
  // Written only when the address contains '@'.
  if (recipient.Address.find('@') != std::string::npos) props.String(0x39FE, recipient.Address);
  props.Long(0x0C15, static_cast<std::uint32_t>(recipient.Type));
  props.Long(0x0FFE, kMapiMailUser);
  props.Long(0x3900, 0);
  char name[40];
  std::snprintf(name, sizeof name, "__recip_version1.0_#%08X", static_cast<unsigned>(row));
  // The value streams come first and the property stream is appended last. A recipient's header is
  // 8 zero bytes.
  MsgStorage storage{name, props.Streams(), {}};
  storage.Streams.emplace_back("__properties_version1.0",
                               props.PropertyStream(std::string(8, '\0')));
  return storage;
}

}  // namespace

MsgStorage BuildMsgLayout(const MsgMessage& message, MsgStrings strings) {
  PropertyList props(strings);
  const bool unicode = strings == MsgStrings::Unicode;
  props.String(0x001A, message.MessageClass);
  props.String(0x0037, message.Subject);
  props.String(0x0E1D, message.Subject);
  props.String(0x1000, message.Body);
  if (!message.HTMLBody.empty()) {
    // HTML goes in as binary, so the 8-bit file converts it here rather than through String.
    props.Binary(0x1013, unicode ? message.HTMLBody : Utf8ToAnsi(message.HTMLBody));
  }
  // The sender properties are written only when there is a name or an address. String still drops
  // whichever of the two is empty.
  if (!message.SenderEmailAddress.empty() || !message.SenderName.empty()) {
    for (std::uint16_t base : {std::uint16_t{0x0C1A}, std::uint16_t{0x0042}}) {
      props.String(base, message.SenderName);
    }
    props.String(0x0C1E, "SMTP");
    props.String(0x0C1F, message.SenderEmailAddress);
    props.String(0x0064, "SMTP");
    props.String(0x0065, message.SenderEmailAddress);
  }
  // Display lists built from recipients of types 1, 2 and 3.
  props.String(0x0E04, joinNames(message, 1));
  props.String(0x0E03, joinNames(message, 2));
  props.String(0x0E02, joinNames(message, 3));
  props.Time(0x0039, message.ClientSubmitTime);
  props.Time(0x0E06, message.DeliveryTime);
  props.Time(0x3007, message.CreationTime);
  props.Time(0x3008, message.LastModificationTime);
  props.Long(0x0E07, message.MessageFlags);
  if (unicode) {
    props.Long(0x340D, kStoreUnicodeOk);
    props.Long(0x3FDE, 65001);  // PR_INTERNET_CPID of the HTML bytes: UTF-8
  } else {
    props.Long(0x3FDE, 1252);
    props.Long(0x3FFD, 1252);
  }

  // Holds the keys in id order: the n-th kept named property gets id 0x8000 + n and position n in
  // the name-id streams, which is how the two match. Skipped values take no id, so with an empty
  // second value the third gets 0x8001.
  std::vector<NamedPropertyKey> names;
  for (const MsgNamedProperty& named : message.NamedProperties) {
    if (named.Value.IsEmpty() || named.Value.IsError()) continue;
    // At most 0x7FFF names, so ids stay within 0x8000 to 0xFFFE.
    if (names.size() >= 0x7FFF) {
      throw EOleException("Too many named properties for one message.", hresult::CannotSave);
    }
    const auto id = static_cast<std::uint16_t>(0x8000 + names.size());
    switch (named.Value.kind()) {
      case Variant::Kind::Text:
        // Text is kept even when empty, so its name still maps to an id.
        props.String(id, named.Value.ToText(), true);
        break;
      case Variant::Kind::Integer:
        props.Long(id, static_cast<std::uint32_t>(named.Value.ToInteger()));
        break;
      case Variant::Kind::Double:
        props.Double(id, named.Value.ToDouble());
        break;
      case Variant::Kind::Boolean:
        props.Boolean(id, named.Value.ToBoolean());
        break;
      default:
        // Other kinds are skipped before push_back, so they take no id either.
        continue;
    }
    names.push_back({named.PropertySet, named.Name});
  }

  MsgStorage root{"", props.Streams(), {}};
  // The root header is 32 bytes: 8 zero bytes, next recipient id, next attachment id, recipient
  // count, attachment count, then 8 zero bytes. Attachments are always zero here.
  std::string header(8, '\0');
  const auto recipients = static_cast<std::uint32_t>(message.Recipients.size());
  putU32(header, recipients);  // next recipient id
  putU32(header, 0);           // next attachment id
  putU32(header, recipients);
  putU32(header, 0);
  header.append(8, '\0');
  root.Streams.emplace_back("__properties_version1.0", props.PropertyStream(header));
  // Rows run from 0 in list order, matching the count written in the header.
  for (std::uint32_t row = 0; row < recipients; ++row) {
    root.Children.push_back(recipientStorage(message.Recipients[row], row, strings));
  }
  // The name-id storage comes after every recipient storage. It holds the streams from
  // BuildNameIdStreams in that map's name order.
  MsgStorage nameId{"__nameid_version1.0", {}, {}};
  for (auto& [name, bytes] : BuildNameIdStreams(names)) nameId.Streams.emplace_back(name, bytes);
  root.Children.push_back(std::move(nameId));
  return root;
}

}  // namespace kavex::platform::outlook
