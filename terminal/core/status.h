#pragma once
// Row 20's on/off fields, the clock, and the connection monitor: connect and
// disconnect reports from the TNC, the alarm and the disconnect timer.
#include <cstdint>

#include "terminal/core/terminal_state.h"  // RestartDeadline

namespace core {

void DrawStatusLine();
void ShowClock();  // repaints the clock when its minute changed

void ToggleTypeAhead();
void ToggleAlarm();
void ToggleTimer();
void ToggleFilter();

// After each received character: may turn c into CR to end the line.
void DisconnectRecognition(std::uint8_t& c);
// After each completed line.
void ConnectRecognition();
// Every main-loop turn.
void DisconnectTimerCheck();

char HexDigit(int value);

}  // namespace core
