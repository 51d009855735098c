#pragma once
// Setting the TNC up from its command file (Ctrl-F9): each line is sent as a
// command, and the TNC's "cmd:" prompt is awaited after each.
namespace settings {

enum class PromptWait {
  Arrived,      // "cmd:" came
  Interrupted,  // the operator answered N to "Continue Y/N : "
  TimedOut,     // nothing received for kPromptQuietMs
};

// A TNC that is switched off or set to another speed never answers; after
// this long with nothing received the wait gives up.
constexpr unsigned kPromptQuietMs = 10000;

// Shows what the TNC sends on the console until "cmd:" has arrived. A key
// opens the operator's Continue question; N ends the wait.
PromptWait WaitForCmdPrompt();

// Ctrl-F9: sends the command file named in the settings record.
void SendTncConfig();

}  // namespace settings
