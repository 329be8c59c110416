// An owning list of records with typed item access and, for records with a state string, the
// state-string list of them all.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/Exceptions.h"
#include "src/itemdata/CommaList.h"

namespace kavex {

template <class T>
class TSYSObjectList {
 public:
  TSYSObjectList() = default;
  TSYSObjectList(const TSYSObjectList&) = delete;
  TSYSObjectList& operator=(const TSYSObjectList&) = delete;
  TSYSObjectList(TSYSObjectList&&) = default;
  TSYSObjectList& operator=(TSYSObjectList&&) = default;
  virtual ~TSYSObjectList() = default;

  int Count() const { return static_cast<int>(FItems.size()); }

  // Raise EListError unless 0 <= aIndex < Count.
  T& GetItem(int aIndex) { return *FItems[Checked(aIndex)]; }
  const T& GetItem(int aIndex) const { return *FItems[Checked(aIndex)]; }
  // Replaces (and frees) the item at the position.
  void SetItem(int aIndex, T aItem) {
    FItems[Checked(aIndex)] = std::make_unique<T>(std::move(aItem));
  }

  int Add(T aItem) {
    FItems.push_back(std::make_unique<T>(std::move(aItem)));
    return Count() - 1;
  }
  void Delete(int aIndex) {
    FItems.erase(FItems.begin() + static_cast<std::ptrdiff_t>(Checked(aIndex)));
  }
  void Clear() { FItems.clear(); }

  // The comma list of the items' state strings, in list order.
  std::string State() const {
    std::vector<std::string> states;
    states.reserve(FItems.size());
    for (const auto& item : FItems) states.push_back(item->State());
    return WriteCommaList(states);
  }

  // Empties the list and adds one item per piece of the comma list, each given the piece as its
  // state. A piece the item refuses stops the reading there: that item is not added, the items
  // before it stay, and the error reaches the caller.
  void SetState(std::string_view aState) {
    const std::vector<std::string> pieces = ReadCommaList(aState);
    FItems.clear();
    for (const std::string& piece : pieces) {
      auto item = std::make_unique<T>();
      item->SetState(piece);
      FItems.push_back(std::move(item));
    }
  }

 private:
  std::size_t Checked(int aIndex) const {
    if (aIndex < 0 || aIndex >= Count()) throw EListError(aIndex);
    return static_cast<std::size_t>(aIndex);
  }

  std::vector<std::unique_ptr<T>> FItems;
};

}  // namespace kavex
