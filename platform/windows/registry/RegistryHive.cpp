// The in-memory tree of one hive.
#include "platform/windows/registry/RegistryHive.h"

#include <algorithm>
#include <utility>

#include "platform/windows/registry/WindowsNames.h"

namespace kavex::platform::windows {

std::string_view RootName(RegistryRoot root) {
  return root == RegistryRoot::CurrentUser ? "HKEY_CURRENT_USER" : "HKEY_LOCAL_MACHINE";
}

// name_ is declared first, so it is already filled when upperName_ is computed from it.
RegistryKeyNode::RegistryKeyNode(std::string name)
    : name_(std::move(name)), upperName_(UpperCaseName(name_)) {}

size_t RegistryKeyNode::LowerBound(const std::string& upperName) const {
  // children_ is kept sorted by upperName_. The binary search returns the first child not below
  // upperName, which is the insertion point when no child matches.
  const auto it = std::lower_bound(
      children_.begin(), children_.end(), upperName,
      [](const RegistryKeyNode& child, const std::string& key) { return child.upperName_ < key; });
  return static_cast<size_t>(it - children_.begin());
}

const RegistryKeyNode* RegistryKeyNode::FindChild(std::string_view name) const {
  const std::string upper = UpperCaseName(name);
  const size_t at = LowerBound(upper);
  // The search ignores letter case, so "software" finds a child named "Software".
  return (at < children_.size() && children_[at].upperName_ == upper) ? &children_[at] : nullptr;
}

RegistryKeyNode* RegistryKeyNode::FindChild(std::string_view name) {
  // Reuses the const search. Casting the const away is valid because *this is not const here.
  return const_cast<RegistryKeyNode*>(std::as_const(*this).FindChild(name));
}

RegistryKeyNode& RegistryKeyNode::AddChild(std::string_view name) {
  const std::string upper = UpperCaseName(name);
  const size_t at = LowerBound(upper);
  // An existing child is returned as it is, keeping the letter case it was first given.
  if (at < children_.size() && children_[at].upperName_ == upper) return children_[at];
  // Inserting at the lower bound keeps children_ sorted. Inserting may move the vector's elements,
  // so references into children_ taken earlier can dangle.
  return *children_.insert(children_.begin() + static_cast<std::ptrdiff_t>(at),
                           RegistryKeyNode(std::string(name)));
}

bool RegistryKeyNode::RemoveChild(std::string_view name) {
  const std::string upper = UpperCaseName(name);
  const size_t at = LowerBound(upper);
  if (at >= children_.size() || children_[at].upperName_ != upper) return false;
  children_.erase(children_.begin() + static_cast<std::ptrdiff_t>(at));
  return true;
}

const RegistryValue* RegistryKeyNode::FindValue(std::string_view name) const {
  const std::string upper = UpperCaseName(name);
  // Values stay in first-write order rather than sorted, so they are found by a linear scan.
  for (const NamedValue& entry : values_) {
    if (entry.upperName == upper) return &entry.value;
  }
  return nullptr;
}

void RegistryKeyNode::SetValue(std::string_view name, RegistryValue value) {
  std::string upper = UpperCaseName(name);
  for (NamedValue& entry : values_) {
    // Replacing in place keeps both the first spelling of the name and its position in the list.
    if (entry.upperName == upper) {
      entry.value = std::move(value);
      return;
    }
  }
  values_.push_back(NamedValue{std::string(name), std::move(upper), std::move(value)});
}

bool RegistryKeyNode::RemoveValue(std::string_view name) {
  const std::string upper = UpperCaseName(name);
  const auto it = std::find_if(values_.begin(), values_.end(),
                               [&](const NamedValue& entry) { return entry.upperName == upper; });
  if (it == values_.end()) return false;
  values_.erase(it);
  return true;
}

const RegistryKeyNode* RegistryKeyNode::Find(const std::vector<std::string>& path) const {
  const RegistryKeyNode* node = this;
  // An empty path skips the loop and returns this node.
  for (const std::string& name : path) {
    node = node->FindChild(name);
    if (node == nullptr) return nullptr;
  }
  return node;
}

RegistryKeyNode* RegistryKeyNode::Find(const std::vector<std::string>& path) {
  return const_cast<RegistryKeyNode*>(std::as_const(*this).Find(path));
}

RegistryKeyNode& RegistryKeyNode::Create(const std::vector<std::string>& path) {
  RegistryKeyNode* node = this;
  // Each missing level along the path is created and existing levels are reused, so Create({"A",
  // "B"}) on an empty key makes A, then B under it.
  for (const std::string& name : path) node = &node->AddChild(name);
  return *node;
}

bool RegistryKeyNode::operator==(const RegistryKeyNode& other) const {
  // Names are compared exactly, so "Key" and "KEY" differ, and children are compared recursively
  // through vector equality.
  if (name_ != other.name_ || children_ != other.children_) return false;
  if (values_.size() != other.values_.size()) return false;
  // Values are compared position by position, so the same values written in another order make the
  // keys unequal. upperName is skipped because it follows from name.
  for (size_t i = 0; i < values_.size(); ++i) {
    if (values_[i].name != other.values_[i].name || values_[i].value != other.values_[i].value) {
      return false;
    }
  }
  return true;
}

bool IsValidValueName(std::string_view name) {
  // Rejects bytes below 0x20 except tab. Bytes of 0x80 and above, as in multibyte UTF-8, pass
  // because of the unsigned cast.
  return std::none_of(name.begin(), name.end(),
                      [](char c) { return static_cast<unsigned char>(c) < 0x20 && c != '\t'; });
}

bool IsValidKeyName(std::string_view name) {
  // A key name must also be non-empty and may not contain a backslash, since backslashes separate
  // path names.
  return !name.empty() && IsValidValueName(name) && name.find('\\') == std::string_view::npos;
}

std::optional<std::vector<std::string>> SplitKeyPath(std::string_view path) {
  std::vector<std::string> names;
  // Only one trailing backslash is dropped: "A\" gives {"A"}, but "A\\" keeps "A\", whose empty
  // last name fails.
  if (!path.empty() && path.back() == '\\') path.remove_suffix(1);
  // After that step, both "" and "\" give the empty path, which is the root.
  if (path.empty()) return names;
  size_t start = 0;
  while (true) {
    const size_t end = path.find('\\', start);
    // When no backslash follows, end - start wraps to a huge count and substr takes the rest of
    // the path.
    const std::string_view name = path.substr(start, end - start);
    // A leading or doubled backslash produces an empty name, which makes the whole path invalid.
    if (!IsValidKeyName(name)) return std::nullopt;
    names.emplace_back(name);
    if (end == std::string_view::npos) break;
    start = end + 1;
  }
  return names;
}

}  // namespace kavex::platform::windows
