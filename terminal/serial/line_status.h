#pragma once
// Alt-Z: the RS-232 control lines towards the TNC, followed live, with the
// line-error counters and the port number.
namespace serial {

void ShowLineStatus();

}  // namespace serial
