// Where the email task panes plug into the add-in module: their class-level setters at start-up
// stage 3, their places in the forms manager, and the unwiring at finalisation.
#pragma once

namespace kavex {

// Registers the email panes with the module's hooks; InitializeDialogWiring calls it.
void InitializePaneWiring();

}  // namespace kavex
