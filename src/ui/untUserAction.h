// Runs what a dialog's control does for the user. An error (a server that refuses, a store that
// cannot be reached) is shown as an error box and written to the bug report, and the dialog stays
// open and usable: nothing escapes into the toolkit's event loop.
#pragma once

#include <functional>

namespace kavex {

void RunUserAction(const std::function<void()>& pAction);

}  // namespace kavex
