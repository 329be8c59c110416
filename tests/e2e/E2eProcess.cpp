// Process helpers of the multi-process tests: posix_spawn, waitpid with a limit, output files.
#include "tests/e2e/E2eProcess.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

extern char** environ;

namespace kavex::e2e {

namespace {

// Starts argv[0] by path, with standard input from /dev/null and standard output and error
// truncated into the two files. The child gets the test's environment, with extraEnv's entries in
// place of any of the same name. Throws when the spawn fails.
pid_t Spawn(const std::vector<std::string>& argv, const std::filesystem::path& outFile,
            const std::filesystem::path& errFile, const std::vector<std::string>& extraEnv) {
  // posix_spawn wants char* words, so the strings are copied into buffers that outlive the call.
  std::vector<std::string> words = argv;
  std::vector<char*> args;
  for (std::string& word : words) args.push_back(word.data());
  args.push_back(nullptr);
  std::vector<std::string> envWords;
  // An extra entry replaces the test's own of the same name.
  const auto overridden = [&](const std::string& entry) {
    for (const std::string& extra : extraEnv) {
      const std::size_t eq = extra.find('=');
      // The names are compared with their '='. For "HOME=/x" the first five characters must be
      // "HOME=", so "HOMEDIR=..." is kept.
      if (entry.compare(0, eq + 1, extra, 0, eq + 1) == 0) return true;
    }
    return false;
  };
  for (char** entry = environ; *entry != nullptr; ++entry) {
    if (!overridden(*entry)) envWords.emplace_back(*entry);
  }
  envWords.insert(envWords.end(), extraEnv.begin(), extraEnv.end());
  std::vector<char*> env;
  for (std::string& word : envWords) env.push_back(word.data());
  env.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, outFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                   0600);
  posix_spawn_file_actions_addopen(&actions, 2, errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                   0600);
  pid_t pid = -1;
  const int failed = ::posix_spawn(&pid, args[0], &actions, nullptr, args.data(), env.data());
  posix_spawn_file_actions_destroy(&actions);
  if (failed != 0) throw std::runtime_error("cannot start " + argv.at(0));
  return pid;
}

int ExitCodeOf(int status) {
  // A process ended by a signal reads as 128 plus the signal's number, so SIGKILL (9) gives 137.
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

}  // namespace

std::filesystem::path ScratchFolder(const std::string& name) {
  const char* tmp = std::getenv("TMPDIR");
  const auto folder = std::filesystem::path(tmp != nullptr ? tmp : "/tmp") / "e2e" / name;
  // Whatever an earlier run left is removed, so each case starts with an empty folder.
  std::filesystem::remove_all(folder);
  std::filesystem::create_directories(folder);
  return folder;
}

TRunResult RunProgram(const std::vector<std::string>& argv, const std::filesystem::path& folder,
                      const std::vector<std::string>& extraEnv, std::chrono::seconds limit) {
  const auto outFile = folder / "stdout.txt";
  const auto errFile = folder / "stderr.txt";
  const pid_t pid = Spawn(argv, outFile, errFile, extraEnv);
  int status = 0;
  // Polled without blocking every 20 ms. Past the limit the child is killed and reaped, so status
  // holds the kill and the exit code is 137.
  const bool ended = WaitUntil([&] { return ::waitpid(pid, &status, WNOHANG) == pid; },
                               std::chrono::duration_cast<std::chrono::milliseconds>(limit));
  TRunResult result;
  if (!ended) {
    ::kill(pid, SIGKILL);
    ::waitpid(pid, &status, 0);
  }
  result.ExitCode = ExitCodeOf(status);
  result.Out = ReadFile(outFile);
  result.Err = ReadFile(errFile);
  return result;
}

TBackgroundProcess::TBackgroundProcess(const std::vector<std::string>& argv,
                                       const std::filesystem::path& outFile)
    : FOutFile(outFile) {
  // Standard error goes beside the output, in the same name with ".err" added.
  FPid = Spawn(argv, outFile, outFile.string() + ".err", {});
}

TBackgroundProcess::~TBackgroundProcess() { Stop(); }

bool TBackgroundProcess::Signal(int signal) const { return FPid > 0 && ::kill(FPid, signal) == 0; }

std::string TBackgroundProcess::Stop() {
  if (FPid > 0) {
    ::kill(FPid, SIGTERM);
    int status = 0;
    // The process gets SIGTERM first and WaitUntil's default limit to end before it is killed.
    // FPid set to -1 afterwards lets the destructor's Stop only read the file again.
    if (!WaitUntil([&] { return ::waitpid(FPid, &status, WNOHANG) == FPid; })) {
      ::kill(FPid, SIGKILL);
      ::waitpid(FPid, &status, 0);
    }
    FPid = -1;
  }
  return ReadFile(FOutFile);
}

bool WaitUntil(const std::function<bool()>& condition, std::chrono::milliseconds limit) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  for (;;) {
    // The condition is tried before the deadline is checked, so a zero limit still tries it once.
    if (condition()) return true;
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}

std::string ReadFile(const std::filesystem::path& file) {
  // Read as bytes, so "\r\n" stays as written. A missing file gives an empty string.
  std::ifstream in(file, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

std::string MissingInOrder(const std::string& text, const std::vector<std::string>& fragments) {
  // Each fragment is searched from the end of the last match. In "a b a", the fragments {"b", "a"}
  // are all found, while {"b", "b"} returns "b". The result is empty when every fragment is found
  // in order.
  std::size_t at = 0;
  for (const std::string& fragment : fragments) {
    const std::size_t found = text.find(fragment, at);
    if (found == std::string::npos) return fragment;
    at = found + fragment.size();
  }
  return {};
}

}  // namespace kavex::e2e
