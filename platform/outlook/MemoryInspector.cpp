// The in-memory inspector (an item's window) and its command bars.
#include <algorithm>
#include <cctype>

#include "platform/outlook/Inspector.h"
#include "platform/outlook/MemoryModel.h"
#include "platform/outlook/OleError.h"

namespace kavex::platform::outlook::memory {

namespace {

// Compares ignoring ASCII letter case. Strings of different lengths never match.
bool sameName(const std::string& a, const std::string& b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
    return std::tolower(static_cast<unsigned char>(x)) ==
           std::tolower(static_cast<unsigned char>(y));
  });
}

// The record is shared by the bars list and by every CommandBar wrapper. Deleted lets wrappers
// handed out earlier raise ObjectDeleted once the record has left the list.
struct BarRecord {
  std::string Name;
  bool Deleted = false;
};

class MemoryCommandBars;

// A new wrapper is made on each lookup, so two lookups of one bar give different objects over the
// same record.
class MemoryCommandBar final : public CommandBar {
 public:
  MemoryCommandBar(std::shared_ptr<BarRecord> record, std::weak_ptr<MemoryCommandBars> owner)
      : record_(std::move(record)), owner_(std::move(owner)) {}
  std::string Name() override { return record().Name; }
  void Delete() override;

 private:
  // Every member of a wrapper goes through this check, so a deleted bar raises ObjectDeleted for
  // its name as well as for Delete.
  const BarRecord& record() const {
    if (record_->Deleted) {
      throw EOleException("The command bar \"" + record_->Name + "\" has been deleted.",
                          hresult::ObjectDeleted);
    }
    return *record_;
  }
  std::shared_ptr<BarRecord> record_;
  // The owner is held weakly, so a bar kept after its list is gone can still be deleted; only the
  // removal from the list is then skipped.
  std::weak_ptr<MemoryCommandBars> owner_;
};

class MemoryCommandBars final : public CommandBars,
                                public std::enable_shared_from_this<MemoryCommandBars> {
 public:
  // The built-in bars are added in this order, so Item(1) is "Menu Bar" and a new bar added with
  // Add becomes Item(4).
  MemoryCommandBars() {
    for (const char* name : {"Menu Bar", "Standard", "Formatting"}) {
      bars_.push_back(std::make_shared<BarRecord>(BarRecord{name}));
    }
  }

  int Count() override { return static_cast<int>(bars_.size()); }

  std::shared_ptr<CommandBar> Item(int Index) override {
    if (Index < 1 || Index > Count()) ThrowBadIndex();
    return wrap(bars_[static_cast<std::size_t>(Index - 1)]);
  }

  std::shared_ptr<CommandBar> Item(const std::string& Name) override {
    for (const auto& bar : bars_) {
      if (sameName(bar->Name, Name)) return wrap(bar);
    }
    throw EOleException("There is no command bar named \"" + Name + "\".", hresult::InvalidArg);
  }

  // A name must be non-empty and unique ignoring case. For example, Add("standard") fails because
  // "Standard" exists. A new bar goes at the end, so its index is the new Count().
  std::shared_ptr<CommandBar> Add(const std::string& Name) override {
    if (Name.empty()) throw EOleException("A command bar needs a name.", hresult::InvalidArg);
    for (const auto& bar : bars_) {
      if (sameName(bar->Name, Name)) {
        throw EOleException("A command bar named \"" + Name + "\" already exists.",
                            hresult::InvalidArg);
      }
    }
    bars_.push_back(std::make_shared<BarRecord>(BarRecord{Name}));
    return wrap(bars_.back());
  }

  // std::erase compares pointers, so it removes exactly this record even if another bar's name
  // matches it.
  void Remove(const std::shared_ptr<BarRecord>& record) { std::erase(bars_, record); }

 private:
  // weak_from_this requires the list to be owned by a shared_ptr, which the inspector's
  // make_shared provides.
  std::shared_ptr<CommandBar> wrap(const std::shared_ptr<BarRecord>& record) {
    return std::make_shared<MemoryCommandBar>(record, weak_from_this());
  }
  std::vector<std::shared_ptr<BarRecord>> bars_;
};

// record() is called first for its check, so deleting a bar twice raises ObjectDeleted. The record
// is marked deleted before it is removed, so every wrapper already sees the change.
void MemoryCommandBar::Delete() {
  record();
  record_->Deleted = true;
  if (auto owner = owner_.lock()) owner->Remove(record_);
}

}  // namespace

// The inspector holds its item and mailbox weakly. shown_ and closed_ move it one way only: not
// yet shown, then shown, then closed for good.
class MemoryInspector final : public Inspector,
                              public std::enable_shared_from_this<MemoryInspector> {
 public:
  MemoryInspector(std::weak_ptr<ItemCore> item, std::weak_ptr<Mailbox> mailbox)
      : item_(std::move(item)),
        mailbox_(std::move(mailbox)),
        bars_(std::make_shared<MemoryCommandBars>()) {}

  // item() raises Disconnected when the window is closed or its item is gone.
  std::shared_ptr<OutlookItem> CurrentItem() override { return ItemObject(item()); }

  std::shared_ptr<outlook::CommandBars> CommandBars() override {
    check();
    return bars_;
  }

  // The first Display lists the window in Shown and raises NewInspector before activating it. A
  // later Display only activates the window.
  void Display() override {
    auto core = item();
    auto box = mailbox();
    if (!shown_) {
      shown_ = true;
      // The window is pushed to the back before NewInspector is raised, so ActiveInspector already
      // answers this window inside the handlers.
      box->Shown.push_back({shared_from_this(), core});
      box->NewInspector.Raise(shared_from_this());
      if (closed_) return;  // a handler closed the window again
    }
    activate(*box);
  }

  // A window never shown goes through Display, so NewInspector is raised before InspectorActivate.
  void Activate() override {
    check();
    if (!shown_) {
      Display();
      return;
    }
    activate(*mailbox());
  }

  // An unknown mode raises before anything changes. If Save or Discard raises, CloseWindow is
  // never reached and the window stays open.
  void Close(int SaveMode) override {
    auto core = item();
    if (SaveMode == olSave) {
      mailbox()->Save(core);
    } else if (SaveMode == olDiscard) {
      mailbox()->Discard(core);
    } else {
      throw EOleException("Close takes olSave or olDiscard; the host asks the user itself.",
                          hresult::InvalidArg);
    }
    CloseWindow();
  }

  // Raises InspectorClose while the window is still listed, then takes it away for good.
  void CloseWindow() {
    // A second close does nothing, so InspectorClose is raised at most once per window.
    if (closed_) return;
    // self keeps this inspector alive while the handlers and the erase from Shown drop other
    // references to it.
    const auto self = shared_from_this();
    auto box = mailbox_.lock();
    // forget runs on both the normal path and the exception path, so a handler that raises still
    // leaves the window closed and unlisted before the exception moves on.
    const auto forget = [&] {
      closed_ = true;
      if (box) {
        std::erase_if(box->Shown,
                      [&](const Mailbox::ShownInspector& s) { return s.Window == self; });
      }
      // The item's reference is cleared only while it still points at this window.
      if (auto core = item_.lock(); core && core->Inspector == self) core->Inspector.reset();
    };
    try {
      // Only a window that was shown raises InspectorClose; one never displayed closes without an
      // event.
      if (box && shown_) box->InspectorClose.Raise(self);
    } catch (...) {
      forget();
      throw;
    }
    forget();
  }

 private:
  void check() const {
    if (closed_) ThrowDisconnected();
  }
  std::shared_ptr<ItemCore> item() const {
    check();
    auto core = item_.lock();
    if (!core) ThrowDisconnected();
    return core;
  }
  std::shared_ptr<Mailbox> mailbox() const {
    check();
    auto box = mailbox_.lock();
    if (!box) ThrowDisconnected();
    return box;
  }
  // The rotate moves this entry to the end and keeps the others in order: activating A in [A, B,
  // C] gives [B, C, A]. InspectorActivate is raised even when the window was already last.
  void activate(Mailbox& box) {
    const auto self = shared_from_this();
    auto& shown = box.Shown;
    const auto found =
        std::find_if(shown.begin(), shown.end(),
                     [&](const Mailbox::ShownInspector& s) { return s.Window == self; });
    if (found != shown.end()) std::rotate(found, found + 1, shown.end());
    box.InspectorActivate.Raise(self);
  }

  std::weak_ptr<ItemCore> item_;
  std::weak_ptr<Mailbox> mailbox_;
  std::shared_ptr<MemoryCommandBars> bars_;
  bool shown_ = false;
  bool closed_ = false;
};

std::shared_ptr<MemoryInspector> MakeInspector(const std::shared_ptr<ItemCore>& core,
                                               std::weak_ptr<Mailbox> mailbox) {
  return std::make_shared<MemoryInspector>(core, std::move(mailbox));
}

std::shared_ptr<Inspector> AsInspector(const std::shared_ptr<MemoryInspector>& inspector) {
  return inspector;
}

void CloseInspector(const std::shared_ptr<MemoryInspector>& inspector) {
  // The copy keeps the inspector alive, since CloseWindow may reset the item's reference, which
  // the caller's argument may be.
  const std::shared_ptr<MemoryInspector> keep = inspector;  // the item may drop its reference
  keep->CloseWindow();
}

}  // namespace kavex::platform::outlook::memory
