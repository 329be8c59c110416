// TMiniWin: a hidden top-level window of the class "VimboZe.Mini" whose title carries a 16-bit ID.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "platform/windows/desktop/WinTypes.h"

namespace kavex {

using platform::windows::HWND;
using platform::windows::LPARAM;
using platform::windows::LRESULT;
using platform::windows::UINT;
using platform::windows::WORD;
using platform::windows::WPARAM;

inline constexpr std::string_view kMiniWinClassName = "VimboZe.Mini";
inline constexpr std::string_view kMiniWinTitlePrefix = "Vimbo Ze Software MINI: #";

class TMiniWin;

// Handler for the messages to the window that the class itself does not answer.
using TMiniEvent = std::function<LRESULT(TMiniWin& Sender, UINT Msg, WPARAM WParam, LPARAM LParam)>;

// Registers the window class for this module (a second call does nothing). Every TMiniWin does it
// when it is created; the add-in's load does it first.
void RegisterMiniWinClass();
// Takes the class away again when no window of it is left (the module's unload).
void UnregisterMiniWinClass();

class TMiniWin {
 public:
  // Creates the hidden window (not visible, no parent) titled for ID 1. Throws
  // platform::windows::DesktopError when the desktop cannot be used.
  TMiniWin();
  virtual ~TMiniWin();
  TMiniWin(const TMiniWin&) = delete;
  TMiniWin& operator=(const TMiniWin&) = delete;

  WORD ID() const { return FID; }
  // Sets the ID and retitles the window for it.
  virtual void SetID(WORD Value);
  HWND WinHandle() const { return FWinHandle; }
  const TMiniEvent& OnMessage() const { return FOnMessage; }
  void SetOnMessage(TMiniEvent Value) { FOnMessage = std::move(Value); }

  // The window title for an ID: the class's prefix and the ID in decimal, at most 128 characters.
  std::string TitleForID(WORD Value) const;
  // Message handler: WM_QUERYENDSESSION answers 1, anything else goes to OnMessage (0 without).
  virtual LRESULT WndMethod(UINT Msg, WPARAM WParam, LPARAM LParam);
  // Takes the lowest ID from 1 up whose title no top-level window bears (this window's own title
  // counts), and sets it.
  virtual WORD FindUniqueID();

 protected:
  // For the endpoint classes, whose windows carry their own title from the start.
  explicit TMiniWin(std::string_view TitlePrefix);

 private:
  std::string FTitlePrefix;
  WORD FID = 0;
  TMiniEvent FOnMessage;
  HWND FWinHandle = 0;
};

}  // namespace kavex
