/*
 * Serves HTTP/1.1 on loopback for tests. The constructor opens a listener and starts an accepting
 * thread in Serve, and Serve starts one thread per connection in ServeConnection. ServeConnection
 * parses requests with ReadTestRequest, looks up the handler stored under "METHOD path" with
 * FMutex held, and replies through Answer. Each wait polls in 50 ms steps and checks FStopping.
 * The destructor sets FStopping and then joins the accepting thread, the connection threads, and
 * finally closes the listener. Routes can be added while the server runs, because the route map is
 * only used under the mutex.
 */
#include "TestHttpServer.h"

#include <cctype>
#include <chrono>
#include <cstdlib>
#include <utility>

namespace kavex::remoting_test {
namespace {

// tolower receives an unsigned char, so bytes above 127 are not passed as negative values, which
// would be undefined behaviour.
std::string Lower(std::string text) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

// A status without an entry here gets the word "Status"; for example, 401 becomes "HTTP/1.1 401
// Status".
const char* Reason(int status) {
  switch (status) {
    case 200:
      return "OK";
    case 204:
      return "No Content";
    case 302:
      return "Found";
    case 404:
      return "Not Found";
    case 500:
      return "Internal Server Error";
    case 502:
      return "Bad Gateway";
    default:
      return "Status";
  }
}

}  // namespace

// Repeats until pending holds a head ended by a blank line plus Content-Length bytes of body, and
// reads up to 16 KiB more each time it does not. Bytes after the body stay in pending for the next
// call, so several requests on one kept-alive connection are split correctly.
bool ReadTestRequest(TSocket connection, const std::atomic<bool>& stopping, std::string& pending,
                     TTestRequest& request) {
  char chunk[16 * 1024];
  for (;;) {
    const std::size_t head = pending.find("\r\n\r\n");
    if (head != std::string::npos) {
      request = {};
      // Method is the text before the first space of the request line, and Path runs to the next
      // space; for example, "GET /a HTTP/1.1" gives "GET" and "/a".
      std::size_t lineEnd = pending.find("\r\n");
      const std::string first = pending.substr(0, lineEnd);
      const std::size_t space = first.find(' ');
      request.Method = first.substr(0, space);
      request.Path = first.substr(space + 1, first.find(' ', space + 1) - space - 1);
      // Each header line runs from just after one CRLF to the next. The loop stops once lineEnd
      // reaches head, the CRLF that begins the blank line.
      while (lineEnd < head) {
        const std::size_t next = pending.find("\r\n", lineEnd + 2);
        const std::string line = pending.substr(lineEnd + 2, next - lineEnd - 2);
        const std::size_t colon = line.find(':');
        if (colon != std::string::npos) {
          std::size_t value = colon + 1;
          while (value < line.size() && line[value] == ' ') ++value;
          // Names are stored in lower case so lookups ignore case. When a name repeats, the last
          // value wins, and leading spaces of the value are dropped.
          request.Headers[Lower(line.substr(0, colon))] = line.substr(value);
        }
        lineEnd = next;
      }
      // A missing header gives an empty string, which strtoul reads as 0, so such a request has no
      // body.
      const std::size_t length =
          std::strtoul(request.Header("content-length").c_str(), nullptr, 10);
      // For example, with head at 20 and a length of 5, pending needs 29 bytes. Until then the
      // loop reads more and parses the head again on the next round.
      if (pending.size() >= head + 4 + length) {
        request.Body = pending.substr(head + 4, length);
        pending.erase(0, head + 4 + length);
        return true;
      }
    }
    // The stop flag is checked only after no complete request was found, so a request that is
    // already buffered is still returned.
    if (stopping) return false;
    if (!WaitReadable(connection, 50)) continue;
    const long got = ReceiveSome(connection, chunk, sizeof chunk);
    // A result of 0 means the peer closed and a negative one means an error; both end the
    // connection.
    if (got <= 0) return false;
    pending.append(chunk, static_cast<std::size_t>(got));
  }
}

std::string TTestRequest::Header(const std::string& lowerCaseName) const {
  const auto found = Headers.find(lowerCaseName);
  return found != Headers.end() ? found->second : std::string();
}

// ListenOnLoopback fills FPort before the thread starts, so Port and BaseURL are valid as soon as
// the constructor returns.
TestHttpServer::TestHttpServer() {
  FListener = ListenOnLoopback(FPort);
  FThread = std::thread([this] { Serve(); });
}

// Joining FThread first ensures that nothing appends to FConnections while it is walked. Each
// connection thread ends once its read loop or trickle loop sees FStopping.
TestHttpServer::~TestHttpServer() {
  FStopping = true;
  FThread.join();
  for (std::thread& connection : FConnections) connection.join();
  CloseSocket(FListener);
}

void TestHttpServer::Route(const std::string& method, const std::string& path, Handler handler) {
  std::lock_guard lock(FMutex);
  // A second route with the same method and path replaces the first handler.
  FRoutes[method + " " + path] = std::move(handler);
}

std::string TestHttpServer::BaseURL() const { return "http://127.0.0.1:" + std::to_string(FPort); }

void TestHttpServer::Serve() {
  while (!FStopping) {
    if (!WaitReadable(FListener, 50)) continue;
    int peerPort = 0;
    const TSocket connection = AcceptConnection(FListener, peerPort);
    if (connection == kNoSocket) continue;
    // The socket and the port are captured by value, and the thread closes its socket itself when
    // it is done.
    FConnections.emplace_back([this, connection, peerPort] {
      ServeConnection(connection, peerPort);
      CloseSocket(connection);
    });
  }
}

void TestHttpServer::ServeConnection(TSocket connection, int peerPort) {
  std::string pending;
  TTestRequest request;
  while (ReadTestRequest(connection, FStopping, pending, request)) {
    request.RemotePort = peerPort;
    Handler handler;
    {
      std::lock_guard lock(FMutex);
      const auto found = FRoutes.find(request.Method + " " + request.Path);
      if (found != FRoutes.end()) handler = found->second;
    }
    TTestResponse response;
    if (handler) {
      handler(request, response);
    } else {
      response.Status = 404;
      response.Body = "not found";
    }
    if (!Answer(connection, response)) return;
    // "close" is compared without regard to case. Without it, the loop waits for the next request
    // on the same socket.
    if (Lower(request.Header("connection")) == "close") return;
  }
}

// A plain answer sends its head and whole body together under Content-Length. A trickling answer
// sends its head and then one piece every 20 ms until the server stops or a send fails, so it
// always returns false and ends the connection.
bool TestHttpServer::Answer(TSocket connection, const TTestResponse& response) {
  std::string head = "HTTP/1.1 " + std::to_string(response.Status) + " " + Reason(response.Status) +
                     "\r\nContent-Type: " + response.ContentType + "\r\n";
  if (!response.Location.empty()) head += "Location: " + response.Location + "\r\n";
  using TTrickle = TTestResponse::TTrickle;
  switch (response.Trickle) {
    case TTrickle::None:
      return SendAll(connection, head + "Content-Length: " + std::to_string(response.Body.size()) +
                                     "\r\n\r\n" + response.Body);
    case TTrickle::Endless:
      head += "Transfer-Encoding: chunked\r\n\r\n";
      break;
    case TTrickle::Announced:
      head += "Content-Length: " + std::to_string(response.AnnouncedBytes) + "\r\n\r\n";
      break;
  }
  if (!SendAll(connection, head)) return false;
  // In chunked mode each piece is a chunk of size 1 holding "x"; otherwise each piece is a single
  // bare "x".
  const std::string piece = response.Trickle == TTrickle::Endless ? "1\r\nx\r\n" : "x";
  while (!FStopping) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));  // the server's pace
    if (!SendAll(connection, piece)) return false;
  }
  return false;
}

}  // namespace kavex::remoting_test
