// Windows of one process: classes, creation, titles, finding by title, destruction.
#include <gtest/gtest.h>

#include <stdexcept>
#include <thread>

#include "DesktopTestSupport.h"
#include "platform/windows/desktop/Desktop.h"

namespace kavex::platform::windows {
namespace {

using testing::TestWindow;

TEST(Window, FindWindowMatchesTheExactTitleAndAnyOrTheGivenClass) {
  // One title is a prefix of the other, so these checks show that matching is exact, not by
  // prefix.
  TestWindow window("Vimbo Ze Software CopyData: #21");
  TestWindow other("Vimbo Ze Software CopyData: #2");

  EXPECT_EQ(FindWindow(nullptr, "Vimbo Ze Software CopyData: #21"), window.hwnd());
  // An empty class name matches any class, like a null one.
  EXPECT_EQ(FindWindow("", "Vimbo Ze Software CopyData: #2"), other.hwnd());
  EXPECT_EQ(FindWindow(window.className().c_str(), "Vimbo Ze Software CopyData: #21"),
            window.hwnd());
  // Class names and titles compare without case.
  std::string shouted = window.className();
  // The cast to unsigned char keeps std::toupper defined for bytes above 127.
  for (char& c : shouted) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  EXPECT_EQ(FindWindow(shouted.c_str(), "Vimbo Ze Software CopyData: #21"), window.hwnd());
  EXPECT_EQ(FindWindow(nullptr, "vimbo ze software copydata: #21"), window.hwnd());
  // A trailing space finds nothing: case is ignored, but spaces are not.
  EXPECT_EQ(FindWindow(nullptr, "Vimbo Ze Software CopyData: #2 "), 0u);
  // Both the class and the title must match, so another class with this title gives no window.
  EXPECT_EQ(FindWindow(other.className().c_str(), "Vimbo Ze Software CopyData: #21"), 0u);
  // A null title matches any title within the given class.
  EXPECT_EQ(FindWindow(window.className().c_str(), nullptr), window.hwnd());
}

TEST(Window, FindWindowGivesTheNewestOfWindowsWithTheSameTitle) {
  TestWindow older("Same Title");
  TestWindow newer("Same Title");
  EXPECT_NE(older.hwnd(), newer.hwnd());
  // With two windows of the same title, the one made later is found.
  EXPECT_EQ(FindWindow(nullptr, "Same Title"), newer.hwnd());
}

TEST(Window, SetWindowTextChangesWhatFindWindowFinds) {
  TestWindow window("Vimbo Ze Software CopyData: #1");
  ASSERT_TRUE(SetWindowText(window.hwnd(), "Vimbo Ze Software CopyData: #22"));
  // After the change, the old title no longer finds the window.
  EXPECT_EQ(FindWindow(nullptr, "Vimbo Ze Software CopyData: #1"), 0u);
  EXPECT_EQ(FindWindow(nullptr, "Vimbo Ze Software CopyData: #22"), window.hwnd());
  EXPECT_EQ(GetWindowText(window.hwnd()), "Vimbo Ze Software CopyData: #22");
  // Titles survive every byte a record could trip on.
  const std::string awkward = "line\nbreak 100% K\xC3\xA4se \xF0\x9F\x98\x80";
  ASSERT_TRUE(SetWindowText(window.hwnd(), awkward));
  EXPECT_EQ(FindWindow(nullptr, awkward.c_str()), window.hwnd());
  // The length is counted in UTF-16 units, not in the UTF-8 bytes of the string.
  EXPECT_EQ(GetWindowTextLength(window.hwnd()), 23);  // the emoji is two UTF-16 units
}

TEST(Window, UnusableTitlesAreRefusedAndChangeNothing) {
  TestWindow window("Kept Title");
  // Each refused title throws: broken UTF-8, an embedded nul (the string is built with length 10
  // so the nul is kept), and 32768 characters.
  EXPECT_THROW(SetWindowText(window.hwnd(), "bad \xC3 utf-8"), std::invalid_argument);
  EXPECT_THROW(SetWindowText(window.hwnd(), std::string("nul\0inside", 10)), std::invalid_argument);
  EXPECT_THROW(SetWindowText(window.hwnd(), std::string(32768, 'x')), std::invalid_argument);
  // After the three refusals, both the title and the lookup by it are unchanged.
  EXPECT_EQ(GetWindowText(window.hwnd()), "Kept Title");
  EXPECT_EQ(FindWindow(nullptr, "Kept Title"), window.hwnd());
}

TEST(Window, CreationPassesItsParameterAndCanBeRefused) {
  void* seen = nullptr;
  int marker = 0;
  WNDCLASS accepting;
  accepting.lpszClassName = "KavexTestAccepting";
  accepting.lpfnWndProc = [&seen](HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    // WM_CREATE carries a CREATESTRUCT in lParam, whose lpCreateParams is the last argument given
    // to CreateWindowEx.
    if (message == WM_CREATE) seen = reinterpret_cast<CREATESTRUCT*>(lParam)->lpCreateParams;
    return DefWindowProc(hwnd, message, wParam, lParam);
  };
  ASSERT_NE(RegisterClass(accepting), 0);
  // The class is found by its lower-case name, while GetClassName gives back the spelling it was
  // registered with.
  const HWND hwnd = CreateWindowEx(0, "kavextestaccepting", "Accepted", 0, &marker);
  EXPECT_EQ(seen, &marker);
  EXPECT_EQ(GetClassName(hwnd), "KavexTestAccepting");
  EXPECT_TRUE(DestroyWindow(hwnd));

  WNDCLASS refusing;
  refusing.lpszClassName = "KavexTestRefusing";
  refusing.lpfnWndProc = [](HWND, UINT message, WPARAM, LPARAM) -> LRESULT {
    // Answering WM_CREATE with -1 refuses the window. CreateWindowEx then throws DesktopError, and
    // no window with that title is left behind.
    return message == WM_CREATE ? -1 : 0;
  };
  ASSERT_NE(RegisterClass(refusing), 0);
  EXPECT_THROW(CreateWindowEx(0, "KavexTestRefusing", "Refused", 0), DesktopError);
  EXPECT_EQ(FindWindow(nullptr, "Refused"), 0u);

  EXPECT_THROW(CreateWindowEx(0, "KavexNoSuchClass", "Nothing", 0), DesktopError);
  // Registering a class name that already exists returns 0 and sets ERROR_CLASS_ALREADY_EXISTS.
  EXPECT_EQ(RegisterClass(accepting), 0);
  EXPECT_EQ(GetLastError(), ERROR_CLASS_ALREADY_EXISTS);
  // Both classes are unregistered so that later tests in the same process can register them again.
  EXPECT_TRUE(UnregisterClass("KavexTestAccepting"));
  EXPECT_TRUE(UnregisterClass("KavexTestRefusing"));
}

TEST(Window, DestroyedWindowIsNoWindow) {
  bool destroyed = false;
  auto window = std::make_unique<TestWindow>(
      "Short Lived", [&destroyed](UINT message, WPARAM, LPARAM) -> std::optional<LRESULT> {
        if (message == WM_DESTROY) destroyed = true;
        return std::nullopt;
      });
  const HWND hwnd = window->hwnd();
  EXPECT_TRUE(IsWindow(hwnd));
  // WM_CLOSE's default answer destroys the window, with WM_DESTROY first.
  EXPECT_EQ(SendMessage(hwnd, WM_CLOSE, 0, 0), 0);
  EXPECT_TRUE(destroyed);
  EXPECT_FALSE(IsWindow(hwnd));
  EXPECT_EQ(FindWindow(nullptr, "Short Lived"), 0u);
  // GetWindowText on a destroyed handle gives an empty string and sets
  // ERROR_INVALID_WINDOW_HANDLE.
  EXPECT_EQ(GetWindowText(hwnd), "");
  EXPECT_EQ(GetLastError(), ERROR_INVALID_WINDOW_HANDLE);
  // Destroying the window a second time fails, and handle 0 is never a window.
  EXPECT_FALSE(DestroyWindow(hwnd));
  EXPECT_FALSE(IsWindow(0));
}

TEST(Window, OnlyTheOwnerThreadDestroysAWindowAndItsEndTakesTheWindowAlong) {
  TestWindow mine("Owned Here");
  WNDCLASS windowClass;
  windowClass.lpszClassName = "KavexTestLeftBehind";
  windowClass.lpfnWndProc = DefWindowProc;
  ASSERT_NE(RegisterClass(windowClass), 0);
  HWND theirs = 0;
  // It starts true, so the expectation of false can pass only if the other thread's call ran and
  // failed.
  bool destroyedByOther = true;
  DWORD error = 0;
  std::thread([&] {
    // A thread that does not own the window cannot destroy it: the call fails with
    // ERROR_ACCESS_DENIED and the window stays.
    destroyedByOther = DestroyWindow(mine.hwnd());
    error = GetLastError();
    theirs = CreateWindowEx(0, "KavexTestLeftBehind", "Left Behind", 0);  // never destroyed
  }).join();
  EXPECT_FALSE(destroyedByOther);
  EXPECT_EQ(error, ERROR_ACCESS_DENIED);
  EXPECT_TRUE(IsWindow(mine.hwnd()));
  // The window made by the other thread was destroyed when that thread ended, so after the join
  // its handle is dead.
  EXPECT_FALSE(IsWindow(theirs));
  EXPECT_EQ(FindWindow(nullptr, "Left Behind"), 0u);
  EXPECT_EQ(SendMessage(theirs, WM_NULL, 0, 0), 0);
  EXPECT_EQ(GetLastError(), ERROR_INVALID_WINDOW_HANDLE);
  // The class can be unregistered because none of its windows remain.
  EXPECT_TRUE(UnregisterClass("KavexTestLeftBehind"));
}

TEST(Window, DefaultProcedureAgreesToEndTheSession) {
  TestWindow window("Session End");
  // The default procedure answers WM_QUERYENDSESSION with 1, agreeing to end the session.
  EXPECT_EQ(SendMessage(window.hwnd(), WM_QUERYENDSESSION, 0, 0), 1);
  // The user data starts at 0: SetWindowLongPtr returns that previous value, and reading it back
  // gives 42.
  EXPECT_EQ(SetWindowLongPtr(window.hwnd(), GWLP_USERDATA, 42), 0);
  EXPECT_EQ(GetWindowLongPtr(window.hwnd(), GWLP_USERDATA), 42);
  DWORD process = 0;
  // The call returns the id of the thread that made the window and writes the process id through
  // its pointer.
  EXPECT_EQ(GetWindowThreadProcessId(window.hwnd(), &process), GetCurrentThreadId());
  EXPECT_EQ(process, GetCurrentProcessId());
}

}  // namespace
}  // namespace kavex::platform::windows
