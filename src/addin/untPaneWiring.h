// Where the task panes plug into the add-in module: their class-level setters at start-up (stage 2
// for the appointment and task panes, 3 for the email panes), their places in the forms manager,
// and the unwiring at finalisation.
#pragma once

namespace kavex {

// Registers the task panes with the module's hooks; InitializeDialogWiring calls it.
void InitializePaneWiring();

}  // namespace kavex
