// kavex-appserver: serve, secrets init, settings-code, user, firm, journals.
#include <CLI/CLI.hpp>

#include <pthread.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>
#include <atomic>
#include <chrono>
#include <csignal>
#include <iostream>
#include <thread>

#include "platform/windows/system/LocaleFormat.h"
#include "tools/kavex-appserver/EMailStore.h"
#include "tools/kavex-appserver/HttpServer.h"
#include "tools/kavex-appserver/JournalReport.h"
#include "tools/kavex-appserver/Secrets.h"
#include "tools/kavex-appserver/SettingsCode.h"
#include "tools/kavex-appserver/Store.h"

namespace {

using namespace kavex::appserver;

// Serves until SIGINT or SIGTERM, then stops the server so the process ends normally.
int Serve(const TServeOptions& options) {
  // The mask is set on this thread before the server or the watcher exists, so every thread they
  // start inherits it; SIGINT and SIGTERM then stay pending until the watcher's sigwait takes them
  // instead of ending the process by default.
  sigset_t signals;
  sigemptyset(&signals);
  sigaddset(&signals, SIGINT);
  sigaddset(&signals, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &signals, nullptr);  // before any thread starts

  // The secrets are read once here and handed to the server when it is built.
  TAppHttpServer server(options, ReadSecrets());
  std::cout << "listening on " << server.BaseURL() << std::endl;
  // Shared with the watcher: true while Listen runs, and the watcher keeps calling Stop for as
  // long as it stays true.
  std::atomic<bool> listening{true};
  // The lambda captures this frame by reference; that holds because the thread is joined before
  // Serve returns.
  std::thread watcher([&] {
    int signal = 0;
    // Blocks until one of the two blocked signals is pending; which one arrived is not used, since
    // either stops the server the same way.
    sigwait(&signals, &signal);
    // A stop that comes before the server has begun to accept is lost (a signal right after the
    // "listening on" line): ask again until Listen has returned.
    while (listening) {
      server.Stop();
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
  });
  // Blocks the main thread until the server has stopped.
  server.Listen();
  // Cleared before the watcher is woken, so its loop ends after at most one more Stop and a 10 ms
  // sleep, whether it was started by a real signal or by the wake-up below.
  listening = false;
  // Listen may end without a signal (stop from elsewhere); wake the watcher then.
  pthread_kill(watcher.native_handle(), SIGTERM);
  // Joined before returning, because the watcher's captures refer to this function's locals.
  watcher.join();
  return 0;
}

// Drops one trailing carriage return so CRLF input gives the same text as LF input; at end of
// input the result is empty.
std::string ReadLine(std::istream& in) {
  std::string line;
  std::getline(in, line);
  if (!line.empty() && line.back() == '\r') line.pop_back();
  return line;
}

// A password typed at a terminal is not echoed; from a pipe it is read as it comes.
std::string ReadPassword() {
  termios saved{};
  // Only when standard input is a terminal whose settings can be read are they changed and later
  // restored; from a pipe or file there is no prompt.
  const bool terminal = ::isatty(STDIN_FILENO) == 1 && ::tcgetattr(STDIN_FILENO, &saved) == 0;
  if (terminal) {
    termios quiet = saved;
    // Only ECHO is cleared: line mode stays on, so getline still receives a whole line once Enter
    // is pressed.
    quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
    ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &quiet);
    // The prompt goes to standard error, so standard output carries only the command's own output,
    // such as the settings code.
    std::cerr << "Password: " << std::flush;
  }
  std::string password = ReadLine(std::cin);
  if (terminal) {
    ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &saved);
    std::cerr << std::endl;
  }
  return password;
}

}  // namespace

int main(int argc, char** argv) {
  // The database (password hashes) and the email data are the user's alone.
  ::umask(077);
  CLI::App app{"Kavex application server stand-in"};
  // Exactly one subcommand must be given; a bare invocation is rejected by the parser.
  app.require_subcommand(1);

  TServeOptions serve;
  std::string fault;
  // Taken in seconds as a double and turned into milliseconds after parsing: the default 1800
  // gives 1800000 ms, and 0.5 gives 500 ms.
  double sessionIdleSeconds = 1800;
  auto* serveCmd = app.add_subcommand("serve", "Serve /V7JSON on 127.0.0.1");
  serveCmd->add_option("--port", serve.Port, "port, 0 picks a free one")
      ->check(CLI::Range(0, 65535));
  serveCmd->add_option("--db", serve.Database, "SQLite database, created and seeded when new")
      ->required();
  serveCmd->add_option("--data-dir", serve.DataDir, "folder of the email journal data");
  serveCmd->add_option("--tls-cert", serve.CertFile, "PEM certificate: serve HTTPS");
  serveCmd->add_option("--tls-key", serve.KeyFile, "PEM private key of the certificate");
  serveCmd->add_option("--session-idle", sessionIdleSeconds, "seconds a session may stay idle")
      ->check(CLI::NonNegativeNumber);
  serveCmd->add_option("--api-version", serve.APIVersion, "what GetAPIVersion answers");
  // -1 means the option was not given and the policy keeps its defaults; any value of 0 or more
  // sets the per-name and per-address limits to the same number.
  int freeFailedLogins = -1;
  serveCmd->add_option("--free-failed-logins", freeFailedLogins,
                       "failed logins in a row, per user name and per address, before the next "
                       "ones are slowed (default 3 per name, 10 per address)");
  serveCmd->add_option("--fault", fault,
                       "delay:MS, http500, garbage, wrong-envelope or drop-sessions");
  serveCmd->add_option("--fault-file", serve.FaultFile,
                       "a file that, when present, is removed and its fault (not drop-sessions) "
                       "holds for the one request that took it");

  auto* secretsCmd = app.add_subcommand("secrets", "The shared secrets in the registry");
  secretsCmd->require_subcommand(1);
  auto* secretsInit = secretsCmd->add_subcommand("init", "Generate the missing secrets");

  TEndpointSettings code;
  bool passwordFromStdin = false;
  auto* codeCmd = app.add_subcommand("settings-code", "Print an endpoint settings code");
  codeCmd->add_option("--user", code.User)->required();
  // A password on a command line is seen by every user of the machine: standard input only.
  codeCmd->add_flag("--password-stdin", passwordFromStdin, "read the password from standard input");
  codeCmd->add_option("--host", code.Host)->required();
  codeCmd->add_option("--port", code.Port)->required();
  codeCmd->add_option("--expires", code.Expires, "date and time in the user's locale format")
      ->required();

  std::filesystem::path userDb;
  std::string userName, osLogin;
  bool setPassword = false;
  auto* userCmd = app.add_subcommand("user", "Set a person's password or OS login name");
  userCmd->add_option("--db", userDb)->required();
  userCmd->add_option("--user", userName)->required();
  userCmd->add_flag("--password-stdin", setPassword, "read the new password from standard input");
  // An empty value counts as not given, so this command cannot set an empty OS login.
  userCmd->add_option("--os-login", osLogin, "login name for the trusted login");

  std::filesystem::path firmDb;
  std::string documentManagement;
  auto* firmCmd = app.add_subcommand("firm", "Change the firm's settings");
  firmCmd->add_option("--db", firmDb)->required();
  firmCmd
      ->add_option("--document-management", documentManagement, "none, worldox, netdocs or other")
      ->required();

  std::filesystem::path journalsDb, journalsDataDir;
  TJournalSelection journals;
  bool newestOID = false;
  auto* journalsCmd =
      app.add_subcommand("journals", "Print the journals held, with their email data read back");
  // An existing database only: reading must not create and seed one.
  journalsCmd->add_option("--db", journalsDb)->required()->check(CLI::ExistingFile);
  journalsCmd->add_option("--data-dir", journalsDataDir, "folder of the email journal data");
  auto* oidOption = journalsCmd->add_option("--oid", journals.OID, "this journal alone")
                        ->check(CLI::PositiveNumber);
  auto* afterOption =
      journalsCmd->add_option("--after", journals.After, "the journals with a greater OID")
          ->excludes(oidOption);
  journalsCmd
      ->add_flag("--newest-oid", newestOID, "print the newest journal's OID alone, 0 for none")
      ->excludes(oidOption)
      ->excludes(afterOption);

  // On a parse error or --help this returns from main with CLI11's exit code, before the try block
  // below.
  CLI11_PARSE(app, argc, argv);
  try {
    if (*serveCmd) {
      // Parsed inside the try, so a malformed --fault value is reported on standard error and the
      // exit code is 1.
      serve.Fault = ParseFault(fault);
      if (freeFailedLogins >= 0)
        serve.LoginPolicy.FreeFailuresPerName = serve.LoginPolicy.FreeFailuresPerAddress =
            freeFailedLogins;
      // The cast truncates toward zero, so 0.0005 seconds becomes 0 ms.
      serve.SessionIdle =
          std::chrono::milliseconds(static_cast<long long>(sessionIdleSeconds * 1000));
      return Serve(serve);
    }
    if (*secretsInit) {
      // Prints one line for each secret InitSecrets reports as generated; secrets that already
      // exist print nothing.
      for (const std::string& name : InitSecrets()) std::cout << "generated " << name << "\n";
      return 0;
    }
    if (*codeCmd) {
      if (passwordFromStdin) code.Password = ReadPassword();
      // The endpoint settings key is read from the secrets on every run of this command.
      std::cout << MakeEndpointSettingsCode(code, ReadSecrets().EndpointSettingsKey,
                                            kavex::platform::windows::GetFormatSettings())
                << std::endl;
      return 0;
    }
    if (*firmCmd) {
      // A temporary store is enough here: its constructor opens the file, or creates and seeds it
      // when it is new, and it closes again at the end of the statement.
      TAppServerStore(firmDb).SetDocumentManagement(documentManagement);
      return 0;
    }
    if (*journalsCmd) {
      TAppServerStore store(journalsDb);
      if (newestOID) {
        // Ascending OIDs after 0, so the last one is the newest: {3, 7, 12} prints 12, and an
        // empty database prints 0.
        const std::vector<std::int32_t> all = store.JournalOIDs(0);
        std::cout << (all.empty() ? 0 : all.back()) << std::endl;
        return 0;
      }
      // The email data folder is worked out from the database path and --data-dir, which may be
      // empty.
      WriteJournalReport(std::cout, store,
                         TBOEMailStore(EMailDataFolder(journalsDb, journalsDataDir)), journals);
      std::cout << std::flush;
      return 0;
    }
    if (*userCmd) {
      // Checked before the store is opened, so a call that changes nothing does not create or seed
      // a database.
      if (!setPassword && osLogin.empty()) throw std::invalid_argument("nothing to change");
      TAppServerStore store(userDb);
      // The password is set before the OS login; if SetPassword throws, the OS login is left
      // unchanged.
      if (setPassword) store.SetPassword(userName, ReadPassword());
      if (!osLogin.empty()) store.SetOSLogin(userName, osLogin);
      return 0;
    }
  } catch (const std::exception& e) {
    std::cerr << "kavex-appserver: " << e.what() << std::endl;
    return 1;
  }
  return 0;
}
