// Window messages: registered message numbers, sending (synchronous, with the window's answer) and
// posting, and the calling thread's queue with its pump (PeekMessage / GetMessage / Dispatch), plus
// a descriptor an event loop can watch to know when to pump.
#pragma once

#include <string_view>

#include "platform/windows/desktop/WinTypes.h"

namespace kavex::platform::windows {

// The message number for the name, the same in every process on the desktop (0xC000..0xFFFF);
// names are compared without case. Throws std::invalid_argument for an empty name and DesktopError
// when the desktop's table cannot be used.
UINT RegisterWindowMessage(std::string_view lpString);

// Sends the message and waits for the window's answer. A window of the calling thread is called
// directly; a window of another thread or process answers when its thread calls a message function,
// and while waiting the calling thread keeps answering messages sent to its own windows.
// WM_COPYDATA (lParam: a COPYDATASTRUCT) hands the receiver its own copy of the bytes. Returns 0
// when there is no answer: GetLastError tells why (ERROR_SUCCESS when the window answered).
// An error thrown by a window procedure answering a message from another thread or process reaches
// the sender as the answer 0, and goes on from the message function of the receiving thread.
LRESULT SendMessage(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam);
// SendMessage with a limit (uTimeout milliseconds, INFINITE for none). True with the answer in
// lpdwResult, or false with GetLastError ERROR_TIMEOUT, ERROR_INVALID_WINDOW_HANDLE, ... SMTO_BLOCK
// stops the calling thread from answering messages sent to it while it waits.
bool SendMessageTimeout(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam, UINT fuFlags,
                        UINT uTimeout, LRESULT* lpdwResult);

// Puts the message in the queue of the window's thread (hWnd 0: the calling thread's own queue) and
// returns at once. False with GetLastError set when there is no such window, or for WM_COPYDATA,
// which can only be sent (ERROR_MESSAGE_SYNC_ONLY).
bool PostMessage(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam);
// Posts to a thread of the calling process that has a queue.
bool PostThreadMessage(DWORD idThread, UINT Msg, WPARAM wParam, LPARAM lParam);
// Asks the calling thread's message loop to end: WM_QUIT (wParam nExitCode) comes after the posted
// messages waiting now.
void PostQuitMessage(int nExitCode);

// Answers the messages sent to the calling thread, then takes the first waiting message that
// matches the filter: posted messages in order, then WM_QUIT, then WM_TIMER. hWnd 0 matches every
// message of the thread, HWND_THREAD_ONLY the thread's own (hwnd 0); a range of 0..0 every message
// (WM_QUIT always matches). With PM_REMOVE the message leaves the queue. False when none waits.
bool PeekMessage(MSG* lpMsg, HWND hWnd, UINT wMsgFilterMin, UINT wMsgFilterMax, UINT wRemoveMsg);
// Waits for a matching message (answering sent messages meanwhile) and takes it; false for WM_QUIT.
bool GetMessage(MSG* lpMsg, HWND hWnd, UINT wMsgFilterMin, UINT wMsgFilterMax);
// No keyboard input here: nothing to translate.
bool TranslateMessage(const MSG* lpMsg);
// Calls the window procedure of the message's window (a window of the calling thread), or the
// timer procedure of a WM_TIMER; returns its answer.
LRESULT DispatchMessage(const MSG* lpMsg);

// Waits until a message can be taken (answering sent messages meanwhile).
void WaitMessage();
// Waits at most timeoutMs milliseconds (INFINITE: no limit); true when a message can be taken.
bool MsgWaitForInput(DWORD timeoutMs);

// Linux stand-in only: a descriptor that is readable while the calling thread has something to
// pump (a sent or posted message, WM_QUIT, or a timer that fell due). An event loop watches it and
// pumps with PeekMessage when it turns readable; it stays valid while the thread runs. On Windows
// the thread's own message queue is what an event loop pumps.
int GetMessagePumpDescriptor();

}  // namespace kavex::platform::windows
