// A process's message endpoint and its reading thread.
#include "platform/windows/desktop/EndpointServer.h"

#include <poll.h>
#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "platform/windows/desktop/DesktopError.h"

namespace kavex::platform::windows::desktop {

namespace {

// Upper bound on how long Reply waits for room in the sender's socket. After 1000 ms without room,
// the answer is given up and the sender is left waiting.
constexpr int kReplyWaitMs = 1000;

}  // namespace

// Sends a header-only Reply frame on a non-blocking socket, resuming after partial sends. The
// write_ lock keeps replies from different threads on the same connection from interleaving their
// bytes.
void Connection::Reply(LRESULT result, DWORD status) {
  FrameHeader header;
  header.kind = FrameKind::Reply;
  header.lParam = result;
  header.status = status;
  const FrameBytes bytes = EncodeHeader(header);
  const std::lock_guard lock(write_);
  std::size_t sent = 0;
  while (sent < bytes.size()) {
    const ssize_t n =
        ::send(fd_.Get(), bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL | MSG_DONTWAIT);
    if (n >= 0) {
      sent += static_cast<std::size_t>(n);
      continue;
    }
    if (errno == EINTR) continue;
    if (errno != EAGAIN) return;  // the sender went away
    // A sender waits for one answer at a time, so its socket has room; wait briefly all the same.
    pollfd writable{fd_.Get(), POLLOUT, 0};
    // A poll that times out or fails returns without sending the rest of the frame.
    if (::poll(&writable, 1, kReplyWaitMs) <= 0) return;
  }
}

// Per-connection read state kept across wakes, because the socket is non-blocking and a frame can
// arrive in pieces. Header bytes gather until headerFill reaches kFrameHeaderSize. The decoded
// header then sizes data, which fills up to dataFill.
struct EndpointServer::Incoming {
  std::shared_ptr<Connection> connection;
  FrameBytes headerBytes{};
  std::size_t headerFill = 0;
  std::optional<FrameHeader> header;
  std::vector<std::byte> data;
  std::size_t dataFill = 0;
};

// The epoll tags tell the sources apart in Run: nullptr for the listener, this for the stop
// signal, and an Incoming* for each connection. If epoll or the eventfd cannot be made, the socket
// file ListenEndpoint created is removed before throwing. The thread starts last, once every
// member is ready.
EndpointServer::EndpointServer(const DesktopFolder& folder, std::string name, FrameHandler handler)
    : folder_(folder), name_(std::move(name)), handler_(std::move(handler)) {
  listener_ = ListenEndpoint(folder_, name_);
  epoll_.Reset(::epoll_create1(EPOLL_CLOEXEC));
  stop_.Reset(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK));
  if (!epoll_.Valid() || !stop_.Valid()) {
    folder_.Remove(name_);
    throw DesktopError(std::string("cannot start the message endpoint: ") + std::strerror(errno));
  }
  epoll_event event{};
  event.events = EPOLLIN;
  event.data.ptr = nullptr;  // the listener
  ::epoll_ctl(epoll_.Get(), EPOLL_CTL_ADD, listener_.Get(), &event);
  event.data.ptr = this;  // the stop signal
  ::epoll_ctl(epoll_.Get(), EPOLL_CTL_ADD, stop_.Get(), &event);
  thread_ = std::thread([this] { Run(); });
}

// Writing 1 to the eventfd makes it readable, so Run sees the this tag and returns. Only after
// join is the socket file removed.
EndpointServer::~EndpointServer() {
  const std::uint64_t one = 1;
  [[maybe_unused]] const ssize_t n = ::write(stop_.Get(), &one, sizeof one);
  thread_.join();
  try {
    folder_.Remove(name_);
  } catch (const DesktopError&) {
    // A leftover socket file is cleaned by the next process that finds it.
  }
}

void EndpointServer::Run() {
  epoll_event events[32];
  for (;;) {
    // Waits without a time limit for up to 32 events per wake. A failure other than EINTR ends the
    // thread.
    const int count = ::epoll_wait(epoll_.Get(), events, 32, -1);
    if (count < 0) {
      if (errno == EINTR) continue;
      return;
    }
    for (int i = 0; i < count; ++i) {
      void* tag = events[i].data.ptr;
      // The stop signal ends the thread at once, even when other events remain in the same batch.
      if (tag == this) return;
      if (tag == nullptr) {
        Accept();
        continue;
      }
      auto* incoming = static_cast<Incoming*>(tag);
      if (!ReadFrom(*incoming)) {
        ::epoll_ctl(epoll_.Get(), EPOLL_CTL_DEL, incoming->connection->Fd(), nullptr);
        std::erase_if(incoming_, [incoming](const auto& item) { return item.get() == incoming; });
      }
    }
  }
}

// Accepts in a loop until accept4 fails (EAGAIN once the backlog is empty), so one listener wake
// drains every waiting connection.
void EndpointServer::Accept() {
  for (;;) {
    UniqueFd fd(::accept4(listener_.Get(), nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK));
    if (!fd.Valid()) return;  // nothing more waiting (or a transient failure: try at next wake)
    const auto peer = PeerOf(fd.Get());
    // A rejected peer's descriptor closes when fd goes out of scope at continue.
    if (!peer || peer->uid != ::geteuid()) continue;  // only the desktop's own user may talk
    auto incoming = std::make_unique<Incoming>();
    incoming->connection = std::make_shared<Connection>(std::move(fd));
    epoll_event event{};
    event.events = EPOLLIN;
    event.data.ptr = incoming.get();
    // If registration fails, incoming is destroyed here, which closes the connection.
    if (::epoll_ctl(epoll_.Get(), EPOLL_CTL_ADD, incoming->connection->Fd(), &event) == 0) {
      incoming_.push_back(std::move(incoming));
    }
  }
}

// Reads and dispatches as many whole frames as the socket holds. Returns true only when recv would
// block (EAGAIN), keeping any partial frame for the next wake. It returns false on end of stream,
// any other error, an undecodable or Reply header, or a throwing handler.
bool EndpointServer::ReadFrom(Incoming& incoming) {
  const int fd = incoming.connection->Fd();
  for (;;) {
    std::byte* target;
    std::size_t wanted;
    if (!incoming.header) {
      target = incoming.headerBytes.data() + incoming.headerFill;
      wanted = kFrameHeaderSize - incoming.headerFill;
    } else {
      target = incoming.data.data() + incoming.dataFill;
      wanted = incoming.data.size() - incoming.dataFill;
    }
    if (wanted > 0) {
      const ssize_t n = ::recv(fd, target, wanted, 0);
      if (n == 0) return false;
      if (n < 0) {
        if (errno == EINTR) continue;
        return errno == EAGAIN;
      }
      if (!incoming.header) {
        incoming.headerFill += static_cast<std::size_t>(n);
        if (incoming.headerFill < kFrameHeaderSize) continue;
        incoming.header = DecodeHeader(incoming.headerBytes);
        // Replies only travel toward senders, so a Reply arriving here ends the connection.
        if (!incoming.header || incoming.header->kind == FrameKind::Reply) return false;
        // A header with cbData 100 gives 100 zero bytes, filled by one or more recvs. With cbData
        // 0, the frame is dispatched at once without another recv.
        incoming.data.assign(incoming.header->cbData, std::byte{0});
        incoming.dataFill = 0;
        if (!incoming.data.empty()) continue;
      } else {
        incoming.dataFill += static_cast<std::size_t>(n);
        if (incoming.dataFill < incoming.data.size()) continue;
      }
    }
    // A whole frame.
    const FrameHeader header = *incoming.header;
    // The header state is cleared before the handler runs, so the next recv starts a new frame.
    incoming.header.reset();
    incoming.headerFill = 0;
    try {
      handler_(incoming.connection, header, std::move(incoming.data));
    } catch (...) {
      return false;  // no memory for the frame: the sender sees its window gone
    }
    // data was moved into the handler; it is reset to empty until the next header sizes it.
    incoming.data = {};
  }
}

}  // namespace kavex::platform::windows::desktop
