// The in-memory mail's recipients, and reading recipient text as a user types it.
#include <algorithm>

#include "platform/outlook/MemoryModel.h"
#include "platform/outlook/OleError.h"
#include "platform/outlook/Recipients.h"

namespace kavex::platform::outlook::memory {

namespace {

// Strips spaces, tabs, CR and LF from both ends only. Empty or all-blank input gives an empty
// string.
std::string trim(const std::string& text) {
  const auto isBlank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
  std::size_t begin = 0;
  std::size_t end = text.size();
  while (begin < end && isBlank(text[begin])) ++begin;
  while (end > begin && isBlank(text[end - 1])) --end;
  return text.substr(begin, end - begin);
}

// Drops one pair of surrounding double quotes and trims what was inside them. Text quoted at one
// end only, or a lone quote character, comes back unchanged.
std::string unquote(const std::string& text) {
  if (text.size() >= 2 && text.front() == '"' && text.back() == '"') {
    return trim(text.substr(1, text.size() - 2));
  }
  return text;
}

// A handle that holds the shared item and a recipient Id rather than a position. It keeps pointing
// at the same recipient after others are added or removed, and it raises ObjectDeleted once that
// recipient is gone.
class MemoryRecipient final : public Recipient {
 public:
  MemoryRecipient(std::shared_ptr<ItemCore> core, std::uint64_t id)
      : core_(std::move(core)), id_(id) {}

  int Type() override { return data().Type; }
  void SetType(int Type) override {
    // Only types from olOriginator through olBCC are accepted. The check comes before any edit, so
    // a bad type leaves the item untouched.
    if (Type < olOriginator || Type > olBCC) {
      throw EOleException("The recipient type " + std::to_string(Type) + " is not valid.",
                          hresult::InvalidArg);
    }
    // Checked against the current data first, so a removed recipient raises ObjectDeleted instead
    // of the end iterator from find being dereferenced.
    data();
    find(core_->Edit())->Type = Type;
  }
  std::string Name() override { return data().Name; }
  std::string Address() override { return data().Address; }
  std::shared_ptr<outlook::PropertyAccessor> PropertyAccessor() override {
    // Raises ObjectDeleted for a removed recipient before any accessor is made for its Id.
    data();
    return MakeRecipientPropertyAccessor(core_, id_);
  }

 private:
  // Linear search by Id. Ids are unique because Add takes each one from NextRecipientId and then
  // increments it.
  std::vector<RecipientData>::iterator find(ItemData& item) const {
    return std::find_if(item.Recipients.begin(), item.Recipients.end(),
                        [this](const RecipientData& r) { return r.Id == id_; });
  }
  const RecipientData& data() const {
    const auto found = find(core_->Data);
    if (found == core_->Data.Recipients.end()) {
      throw EOleException("The recipient has been removed.", hresult::ObjectDeleted);
    }
    return *found;
  }

  std::shared_ptr<ItemCore> core_;
  std::uint64_t id_;
};

class MemoryRecipients final : public Recipients {
 public:
  explicit MemoryRecipients(std::shared_ptr<ItemCore> core) : core_(std::move(core)) {}

  int Count() override { return static_cast<int>(core_->Data.Recipients.size()); }

  // Index is 1-based. The new handle is bound to the recipient's Id, not to the index.
  std::shared_ptr<Recipient> Item(int Index) override {
    return std::make_shared<MemoryRecipient>(core_, at(Index).Id);
  }

  std::shared_ptr<Recipient> Add(const std::string& Name) override {
    // Text of the form 'name <address>' gives both parts, and every recipient added here starts as
    // olTo. Blank text gives neither part and is refused.
    RecipientData recipient = ParseRecipient(Name, olTo);
    if (recipient.Name.empty() && recipient.Address.empty()) {
      throw EOleException("A recipient needs a name or an address.", hresult::InvalidArg);
    }
    ItemData& data = core_->Edit();
    // Ids only grow, so a removed recipient's Id is never handed out again and its old handles
    // stay dead.
    recipient.Id = data.NextRecipientId++;
    data.Recipients.push_back(recipient);
    return std::make_shared<MemoryRecipient>(core_, recipient.Id);
  }

  void Remove(int Index) override {
    const std::uint64_t id = at(Index).Id;
    // Removes by the Id read at that index, after at() has checked the range.
    std::erase_if(core_->Edit().Recipients, [id](const RecipientData& r) { return r.Id == id; });
  }

 private:
  const RecipientData& at(int Index) const {
    const auto& recipients = core_->Data.Recipients;
    // Valid indexes are 1 to Count(). Zero, negatives and anything past the end go to
    // ThrowBadIndex.
    if (Index < 1 || Index > static_cast<int>(recipients.size())) ThrowBadIndex();
    return recipients[static_cast<std::size_t>(Index - 1)];
  }

  std::shared_ptr<ItemCore> core_;
};

}  // namespace

std::shared_ptr<Recipients> MakeRecipients(std::shared_ptr<ItemCore> core) {
  return std::make_shared<MemoryRecipients>(std::move(core));
}

RecipientData ParseRecipient(const std::string& text, int type) {
  RecipientData recipient;
  recipient.Type = type;
  const std::string entry = trim(text);
  // The last '<' and the last '>' are used. Only when '>' comes after '<' is the entry read as
  // 'name <address>'; otherwise the whole entry is a name.
  const std::size_t open = entry.rfind('<');
  const std::size_t close = entry.rfind('>');
  if (open != std::string::npos && close != std::string::npos && close > open) {
    recipient.Address = trim(entry.substr(open + 1, close - open - 1));
    recipient.Name = unquote(trim(entry.substr(0, open)));
    // With nothing before the brackets, the address doubles as the name: '<addr>' yields Name and
    // Address both 'addr'.
    if (recipient.Name.empty()) recipient.Name = recipient.Address;
  } else {
    recipient.Name = unquote(entry);
    // A bare address resolves to itself; a bare name stays unresolved, without an address.
    if (recipient.Name.find('@') != std::string::npos) recipient.Address = recipient.Name;
  }
  return recipient;
}

// Splits on ';' or ',' only outside quotes and angle brackets. A quote inside brackets does not
// toggle quoting, and '<' or '>' inside quotes do not open or close brackets.
std::vector<RecipientData> ParseRecipientList(const std::string& text, int type) {
  std::vector<RecipientData> recipients;
  std::string current;
  bool quoted = false;
  bool angled = false;
  // Drops entries that parse to neither a name nor an address, such as the blank between two
  // adjacent separators.
  const auto flush = [&] {
    RecipientData recipient = ParseRecipient(current, type);
    if (!recipient.Name.empty() || !recipient.Address.empty()) recipients.push_back(recipient);
    current.clear();
  };
  for (char c : text) {
    if (c == '"' && !angled) quoted = !quoted;
    if (c == '<' && !quoted) angled = true;
    if (c == '>' && !quoted) angled = false;
    if ((c == ';' || c == ',') && !quoted && !angled) {
      flush();
    } else {
      current.push_back(c);
    }
  }
  // The text after the last separator is flushed too. For example, '"Doe, J" <addr>; B' gives two
  // recipients, because the comma sits inside quotes.
  flush();
  return recipients;
}

}  // namespace kavex::platform::outlook::memory
