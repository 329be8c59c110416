// System notifications: no session bus gives the fallback at once; a notification service gets
// them.
#include <fcntl.h>
#include <gio/gio.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/ui/SystemNotifier.h"

// The process's environment, passed unchanged to the spawned daemon.
extern char** environ;

namespace kavex::platform::ui {
namespace {

// A session bus of the test's own: dbus-daemon listening on a socket of its own under /tmp (a
// sandbox deep in a clone can be longer than a socket address allows).
class PrivateSessionBus {
 public:
  PrivateSessionBus() {
    int fds[2];
    // O_CLOEXEC keeps both pipe ends out of the daemon; the dup2 onto stdout makes a copy without
    // that flag, so only fd 1 survives exec.
    if (::pipe2(fds, O_CLOEXEC) != 0) throw std::runtime_error("pipe");
    // unix:dir lets the daemon choose a socket name inside /tmp.
    std::string listen = "--address=unix:dir=/tmp";
    // --nofork keeps pid_ the daemon's own, so kill and waitpid reach it; --print-address=1 writes
    // to fd 1, which is the pipe.
    std::vector<std::string> args = {"dbus-daemon", "--session",         "--nofork",
                                     "--nopidfile", "--print-address=1", listen};
    std::vector<char*> argv;
    // The char pointers point into args, which outlives the spawn call.
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
    // posix_spawnp searches PATH for the daemon and returns an error code instead of setting
    // errno.
    const int rc = ::posix_spawnp(&pid_, "dbus-daemon", &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(fds[1]);
    if (rc != 0) {
      ::close(fds[0]);
      throw std::runtime_error("dbus-daemon could not be started");
    }
    // The daemon prints its address once it listens.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    char c = 0;
    while (std::chrono::steady_clock::now() < deadline) {
      pollfd p{fds[0], POLLIN, 0};
      // Polls in 100 ms steps so the 20-second deadline is checked; a timeout or interrupted poll
      // just loops.
      if (::poll(&p, 1, 100) <= 0) continue;
      // A failed read or end of file breaks out with c not a newline, which the check below
      // rejects.
      if (::read(fds[0], &c, 1) != 1 || c == '\n') break;
      address_ += c;
    }
    ::close(fds[0]);
    // Only a complete, non-empty address line counts as a started daemon.
    if (c != '\n' || address_.empty()) throw std::runtime_error("dbus-daemon gave no address");
  }
  // Stops the daemon and reaps it so no zombie process is left.
  ~PrivateSessionBus() {
    ::kill(pid_, SIGTERM);
    int status = 0;
    ::waitpid(pid_, &status, 0);
  }
  const std::string& address() const { return address_; }

 private:
  pid_t pid_ = -1;
  std::string address_;
};

// A notification service (org.freedesktop.Notifications) on a bus, run by its own thread.
class FakeNotificationService {
 public:
  // The application name, summary and body of one Notify call.
  struct Received {
    std::string application, summary, body;
  };

  explicit FakeNotificationService(const std::string& address)
      : context_(g_main_context_new()), loop_(g_main_loop_new(context_, FALSE)) {
    // The service thread owns the bus connection and the main loop; the constructor waits below
    // until it has either failed or claimed the name.
    thread_ = std::thread([this, address] { run(address); });
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [this] { return state_ != State::Starting; });
    // On failure the thread has already returned, since it runs the loop only when ready, so the
    // join cannot hang.
    if (state_ != State::Ready) {
      lock.unlock();
      thread_.join();
      throw std::runtime_error("the notification service could not start");
    }
  }
  // Quitting the loop makes the thread unregister and close its connection before it is joined;
  // only then are the loop and context released.
  ~FakeNotificationService() {
    g_main_loop_quit(loop_);
    thread_.join();
    g_main_loop_unref(loop_);
    g_main_context_unref(context_);
  }
  // Returns a copy taken under the lock, since Notify calls arrive on the service thread.
  std::vector<Received> received() {
    std::lock_guard lock(mutex_);
    return received_;
  }

 private:
  enum class State { Starting, Ready, Failed };

  void run(const std::string& address) {
    // Making context_ the thread's default attaches the connection's sources to it, so calls are
    // dispatched by this thread's loop.
    g_main_context_push_thread_default(context_);
    // The flags authenticate as a client and register with the bus, which the name request below
    // needs.
    GDBusConnection* connection = g_dbus_connection_new_for_address_sync(
        address.c_str(),
        static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                          G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
        nullptr, nullptr, nullptr);
    GDBusNodeInfo* node = g_dbus_node_info_new_for_xml(kInterface, nullptr);
    guint registration = 0;
    bool ready = false;
    if (connection != nullptr && node != nullptr) {
      // Static because it must outlive the registration; only method calls are handled, with no
      // properties.
      static const GDBusInterfaceVTable vtable = {
          &FakeNotificationService::onCall, nullptr, nullptr, {}};
      // The object is registered before the name is requested, so calls sent once the name is
      // owned find it.
      registration =
          g_dbus_connection_register_object(connection, "/org/freedesktop/Notifications",
                                            node->interfaces[0], &vtable, this, nullptr, nullptr);
      // Flag 4 asks not to be queued behind another owner; the reply 1 checked below means this
      // connection became the primary owner.
      GVariant* reply = g_dbus_connection_call_sync(
          connection, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
          "RequestName", g_variant_new("(su)", "org.freedesktop.Notifications", 4u),
          G_VARIANT_TYPE("(u)"), G_DBUS_CALL_FLAGS_NONE, 5000, nullptr, nullptr);
      if (reply != nullptr) {
        guint32 result = 0;
        g_variant_get(reply, "(u)", &result);
        ready = registration != 0 && result == 1;
        g_variant_unref(reply);
      }
    }
    {
      std::lock_guard lock(mutex_);
      // The state is set under the lock and then signalled, so the waiting constructor cannot miss
      // the change.
      state_ = ready ? State::Ready : State::Failed;
    }
    changed_.notify_all();
    // Runs until the destructor quits the loop.
    if (ready) g_main_loop_run(loop_);
    if (registration != 0) g_dbus_connection_unregister_object(connection, registration);
    if (node != nullptr) g_dbus_node_info_unref(node);
    if (connection != nullptr) {
      g_dbus_connection_close_sync(connection, nullptr, nullptr);
      g_object_unref(connection);
    }
    g_main_context_pop_thread_default(context_);
  }

  static void onCall(GDBusConnection*, const gchar*, const gchar*, const gchar*,
                     const gchar* method, GVariant* parameters, GDBusMethodInvocation* invocation,
                     gpointer self) {
    // Dispatches by method name; interface and path are fixed by the registration.
    const std::string name = method;
    if (name == "GetServerInformation") {
      g_dbus_method_invocation_return_value(
          invocation, g_variant_new("(ssss)", "fake", "kavex tests", "1.0", "1.2"));
    } else if (name == "GetCapabilities") {
      // A null-terminated string array, as the ^as format requires.
      const gchar* caps[] = {"body", nullptr};
      g_dbus_method_invocation_return_value(invocation,
                                            g_variant_new("(^as)", const_cast<gchar**>(caps)));
    } else if (name == "Notify") {
      const gchar* application = nullptr;
      const gchar* summary = nullptr;
      const gchar* body = nullptr;
      // Notify's arguments 0, 3 and 4 are the application name, summary and body; &s borrows
      // strings inside parameters, which are copied before returning.
      g_variant_get_child(parameters, 0, "&s", &application);
      g_variant_get_child(parameters, 3, "&s", &summary);
      g_variant_get_child(parameters, 4, "&s", &body);
      auto* service = static_cast<FakeNotificationService*>(self);
      {
        std::lock_guard lock(service->mutex_);
        service->received_.push_back({application, summary, body});
      }
      // Every notification gets id 1, since this service never replaces or closes one.
      g_dbus_method_invocation_return_value(invocation, g_variant_new("(u)", 1u));
    } else {
      // Any other method, such as CloseNotification, gets an empty reply.
      g_dbus_method_invocation_return_value(invocation, nullptr);
    }
  }

  // Introspection data with the standard signatures, which GDBus uses to check incoming calls'
  // arguments.
  static constexpr const char* kInterface =
      "<node><interface name='org.freedesktop.Notifications'>"
      "<method name='GetServerInformation'><arg type='s' direction='out'/>"
      "<arg type='s' direction='out'/><arg type='s' direction='out'/>"
      "<arg type='s' direction='out'/></method>"
      "<method name='GetCapabilities'><arg type='as' direction='out'/></method>"
      "<method name='Notify'><arg type='s' direction='in'/><arg type='u' direction='in'/>"
      "<arg type='s' direction='in'/><arg type='s' direction='in'/><arg type='s' direction='in'/>"
      "<arg type='as' direction='in'/><arg type='a{sv}' direction='in'/>"
      "<arg type='i' direction='in'/><arg type='u' direction='out'/></method>"
      "<method name='CloseNotification'><arg type='u' direction='in'/></method>"
      "</interface></node>";

  GMainContext* context_;
  GMainLoop* loop_;
  std::thread thread_;
  std::mutex mutex_;
  std::condition_variable changed_;
  State state_ = State::Starting;
  std::vector<Received> received_;
};

struct BodyRow {
  const char* name;
  const char* text;
  const char* body;
  // Lets gtest print a row by its name in test output.
  friend void PrintTo(const BodyRow& row, std::ostream* os) { *os << row.name; }
};

class NotificationBodyTest : public ::testing::TestWithParam<BodyRow> {};

// The service reads the body as markup: a text is shown as it is, never read as markup.
TEST_P(NotificationBodyTest, escapesWhatMarkupReads) {
  EXPECT_EQ(NotificationBody(GetParam().text), GetParam().body);
}

// Ampersands and angle brackets are escaped, an existing entity included; quotes and non-ASCII
// bytes pass through unchanged.
INSTANTIATE_TEST_SUITE_P(Rows, NotificationBodyTest,
                         ::testing::Values(BodyRow{"plain", "Login Failed", "Login Failed"},
                                           BodyRow{"ampersand", "A & B", "A &amp; B"},
                                           BodyRow{"reference_kept_as_text", "&lt;", "&amp;lt;"},
                                           BodyRow{"tags", "<b>x</b><img src=\"y\">",
                                                   "&lt;b&gt;x&lt;/b&gt;&lt;img src=\"y\"&gt;"},
                                           BodyRow{"quotes_and_accents", "'\"\xC3\xA9",
                                                   "'\"\xC3\xA9"},
                                           BodyRow{"empty", "", ""}));

// Both variables are cleared, so the notifier finds no bus configured and fails at once.
TEST(SystemNotifierTest, withoutASessionBusNoNotificationIsCreated) {
  ::unsetenv("DBUS_SESSION_BUS_ADDRESS");
  ::unsetenv("XDG_RUNTIME_DIR");
  EXPECT_FALSE(SystemNotifier::sessionBusConfigured());
  EXPECT_FALSE(SystemNotifier().show("Kavex Plenwise", "Login Failed"));
}

// A socket path in the temporary folder where nothing listens: the bus counts as configured, but
// connecting fails and show must return false.
TEST(SystemNotifierTest, anUnreachableSessionBusGivesTheFallback) {
  const char* tmp = std::getenv("TMPDIR");
  const std::string missing =
      std::string("unix:path=") + (tmp != nullptr ? tmp : "/tmp") + "/no-bus-here";
  ::setenv("DBUS_SESSION_BUS_ADDRESS", missing.c_str(), 1);
  EXPECT_TRUE(SystemNotifier::sessionBusConfigured());
  EXPECT_FALSE(SystemNotifier().show("Kavex Plenwise", "Login Failed"));
  ::unsetenv("DBUS_SESSION_BUS_ADDRESS");
}

// Shows one notification through a private bus; 0 when the service got exactly it.
int notifyThroughPrivateBus() {
  // Any exception from starting the bus or the service becomes exit code 1 with its message on
  // stderr.
  try {
    PrivateSessionBus bus;
    ::setenv("DBUS_SESSION_BUS_ADDRESS", bus.address().c_str(), 1);
    // Started after the variable is set and before show, so the notifier's session connection
    // finds the service already owning its name.
    FakeNotificationService service(bus.address());
    const std::string text = "Login Failed - Exception: <b>no</b> & <a href='x'>";
    const std::string body =
        "Login Failed - Exception: &lt;b&gt;no&lt;/b&gt; &amp; &lt;a href='x'&gt;";
    if (!SystemNotifier().show("Kavex Plenwise", text)) {
      std::fprintf(stderr, "no notification was shown\n");
      return 1;
    }
    const auto received = service.received();
    // Exactly one notification, with the title as both application and summary and the text
    // escaped as markup.
    if (received.size() != 1 || received[0].application != "Kavex Plenwise" ||
        received[0].summary != "Kavex Plenwise" || received[0].body != body) {
      std::fprintf(stderr, "the service received %zu notifications, the first \"%s\" \"%s\"\n",
                   received.size(), received.empty() ? "" : received[0].summary.c_str(),
                   received.empty() ? "" : received[0].body.c_str());
      return 1;
    }
    // The process's session connection must outlive the bus without ending the process.
    if (GDBusConnection* session = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr)) {
      // Without this, closing the shared connection when the bus stops at the end of scope would
      // end the process before it returns 0.
      g_dbus_connection_set_exit_on_close(session, FALSE);
      g_object_unref(session);
    }
    return 0;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s\n", e.what());
    return 1;
  }
}

// In a process of its own: GLib keeps one session-bus connection per process.
TEST(SystemNotifierTest, aNotificationServiceOnTheSessionBusReceivesTitleAndText) {
  // The threadsafe style re-runs the test binary for this test alone, since the process already
  // has threads.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // _Exit skips destructors and exit handlers, so only the returned code decides the result.
  EXPECT_EXIT(std::_Exit(notifyThroughPrivateBus()), ::testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace kavex::platform::ui
