#pragma once
// The serial driver's sends as the terminal's paths use them. A send can
// stop for the operator's Continue question (and a wait may ask it itself), whose CloseWindow gives back
// the screen unit's window record (the whole screen), not the receive or
// input window the caller writes in: each of these puts the console window
// and its cursor back as they were before the send.
#include <cstdint>
#include <string_view>

namespace core {

void SendWatched(std::uint8_t b);  // SendByteToTnc
void SendByte(std::uint8_t b);     // TxSendByte
void SendText(std::string_view s);  // TxSendString
void AskOperator();                 // OperatorInterrupt, for a wait of the caller's own

}  // namespace core
