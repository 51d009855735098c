#pragma once
// F3: the serial port and its line parameters, changed at run time; the port
// is opened again with them at once.
namespace settings {

void ChangeCommParams();

}  // namespace settings
