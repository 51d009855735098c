#pragma once
// The settings the terminal starts with when it has no settings file: the
// colours and the start states of the status fields.
namespace core {

struct StartStates {
  bool AlarmOn = false, BufferOn = false, PrinterOn = false, BlankLineFilter = true;
  bool TimerOn = false, TypeAheadMode = false, SnowCheck = false;
};

// Sets the attributes from the built-in colours, remaps the screen images and
// returns the field states to start with.
StartStates UseBuiltInSettings();

}  // namespace core
