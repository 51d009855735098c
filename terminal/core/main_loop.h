#pragma once
// The terminal's endless loop: the clock, one received character, the
// disconnect timer and one key per turn.
#include <cstdint>

namespace core {

// One turn; false when it found no received byte and no key.
bool MainLoopTurn();
[[noreturn]] void MainLoop();

void HandleReceivedChar();
void HandleKey();
void StoreTypeAhead();
void SendTypeAhead();

}  // namespace core
