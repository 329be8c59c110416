// The registration point of the user-interface units: kept for the process's life.
#include "src/addin/untAddinHooks.h"

#include <array>
#include <stdexcept>
#include <string>
#include <vector>

namespace kavex {
namespace {

// All registration state sits in one struct so that ClearAddinHooks can reset everything with a
// single assignment. Wiring has kLastWiringStage + 1 slots so a stage number indexes it directly;
// slot 0 stays empty because CheckStage rejects stages below 1. Panes has one slot per
// TTaskPaneKind, in enum order.
struct THooks {
  std::array<std::vector<TClassWiring>, kLastWiringStage + 1> Wiring;
  std::vector<TClassUnwiring> Unwiring;
  TAddinDialogHooks Dialogs;
  std::array<TTaskPaneClass, 4> Panes;
};

// A function-local static is built on its first call, so registrations made while other units
// initialise always find it constructed.
THooks& Hooks() {
  static THooks hooks;
  return hooks;
}

void CheckStage(int Stage) {
  if (Stage < kFirstWiringStage || Stage > kLastWiringStage) {
    throw std::out_of_range("start-up stage " + std::to_string(Stage) + " wires no classes");
  }
}

}  // namespace

void RegisterClassWiring(int Stage, TClassWiring Wiring) {
  CheckStage(Stage);
  if (!Wiring) throw std::invalid_argument("class wiring without a function");
  Hooks().Wiring[static_cast<std::size_t>(Stage)].push_back(std::move(Wiring));
}

// If one wiring throws, the rest of that stage does not run.
void RunClassWiring(int Stage, const TAddinSharedObjects& Shared) {
  CheckStage(Stage);
  for (const TClassWiring& wiring : Hooks().Wiring[static_cast<std::size_t>(Stage)]) {
    wiring(Shared);
  }
}

void RegisterClassUnwiring(TClassUnwiring Unwiring) {
  if (!Unwiring) throw std::invalid_argument("class unwiring without a function");
  Hooks().Unwiring.push_back(std::move(Unwiring));
}

// Runs in reverse, so a class wired last is unwired first: registering A then B runs B, then A.
void RunClassUnwiring() {
  const std::vector<TClassUnwiring>& unwiring = Hooks().Unwiring;
  for (auto step = unwiring.rbegin(); step != unwiring.rend(); ++step) (*step)();
}

TAddinDialogHooks& AddinDialogHooks() { return Hooks().Dialogs; }

void RegisterTaskPaneClass(TTaskPaneKind Kind, TTaskPaneClass FormClass) {
  // at() raises std::out_of_range for a Kind outside the four slots. Registering a kind again
  // replaces its class.
  Hooks().Panes.at(static_cast<std::size_t>(Kind)) = std::move(FormClass);
}

TTaskPaneClass TaskPaneClass(TTaskPaneKind Kind) {
  return Hooks().Panes.at(static_cast<std::size_t>(Kind));
}

// Assigning a fresh THooks drops every stored function, including all stages' wiring.
void ClearAddinHooks() { Hooks() = THooks{}; }

}  // namespace kavex
