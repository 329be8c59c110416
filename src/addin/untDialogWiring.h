// Where the dialogs plug into the add-in module: their class-level setters at the start-up
// stages, the ribbon's Fee Entry, and the unwiring at finalisation.
#pragma once

namespace kavex {

// Registers the dialogs' wiring with the module's hooks; the add-in library calls it once at load.
void InitializeDialogWiring();

}  // namespace kavex
