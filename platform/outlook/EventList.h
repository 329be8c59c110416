// An Outlook event as a list of handlers that any number of sinks connect to and disconnect from.
#pragma once

#include <cstddef>
#include <functional>
#include <map>
#include <memory>
#include <vector>

namespace kavex::platform::outlook {

template <class... Args>
class EventList {
 public:
  using Handler = std::function<void(Args...)>;
  using Connection = std::size_t;

  // Handlers run in the order they connected.
  Connection Connect(Handler handler) {
    const Connection id = next_++;
    handlers_.emplace(id, std::make_shared<Handler>(std::move(handler)));
    return id;
  }
  void Disconnect(Connection id) { handlers_.erase(id); }
  std::size_t Count() const { return handlers_.size(); }

  // A handler may connect or disconnect during a raise: one disconnected meanwhile is not called,
  // one connected meanwhile waits for the next raise. An exception from a handler ends the raise
  // and reaches the raiser, as an event sink's failure reaches Outlook's caller.
  void Raise(Args... args) const {
    std::vector<std::pair<Connection, std::shared_ptr<Handler>>> snapshot(handlers_.begin(),
                                                                          handlers_.end());
    for (const auto& [id, handler] : snapshot) {
      if (handlers_.count(id) != 0) (*handler)(args...);
    }
  }

 private:
  std::map<Connection, std::shared_ptr<Handler>> handlers_;
  Connection next_ = 1;
};

}  // namespace kavex::platform::outlook
