#pragma once
// How the UART's divisor and line control become termios settings: raw
// mode, no kernel flow control (the programs do their own with RTS), the
// receiver on, the modem lines left to the program, and line errors marked in the byte
// stream (PARMRK) so they can reach the line status register.
#include <termios.h>

#include "pc/serial_line.h"

namespace host::serial {

struct TermiosSpeed {
  speed_t code;   // B9600 ...
  unsigned baud;  // 9600 ...
};

// The standard rate nearest to 115200 / divisor.
TermiosSpeed speed_for(std::uint16_t divisor);

// Rewrites every mode of t for the format; nothing else of t is kept.
void set_termios(termios& t, const pc::LineFormat& format);

}  // namespace host::serial
