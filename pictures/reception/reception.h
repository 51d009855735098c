#pragma once
// Automated picture reception: the command that sets the TNC to FAX or SSTV
// and receives pictures unattended, drawing, printing and spooling them,
// until the operator leaves with ESC.
#include <string_view>

namespace reception {

// The whole reception run for the mode word "FAX" (Ctrl-F7) or "MTV" (Alt-F7).
void EnterPictureMode(std::string_view modeWord);
// The set-up dialog: TNC type, series name (and the first spool file),
// printing for FAX.
void ReceptionSetup();
// The TNC into the picture mode; false when the run is to end without
// reception (a TNC other than the KQZ 4410 after the operator's N).
bool InitialiseTnc();

void ReceiveSstv();
void ReceiveFax();
// The next FAX line burst into the line buffer: true when one is there,
// false when the picture ends ("<" burst, S) or the operator pressed ESC.
bool ReadFaxLine();

}  // namespace reception
