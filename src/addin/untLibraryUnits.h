// The add-in library's units that show windows, set up when the library is loaded and taken down
// when it is unloaded: the widget toolkit's forms and message boxes on Linux
// (untLibraryUnitsQt.cpp), the system's message boxes on Windows (untLibraryUnitsWin32.cpp).
#pragma once

namespace kavex {

// Installs the library's prompt service, then the wiring of its dialogs and panes, if any.
void InitializeWindowUnits();
// Removes the library's prompt service.
void FinalizeWindowUnits() noexcept;

}  // namespace kavex
