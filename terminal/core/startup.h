#pragma once
// The terminal program: start-up, then the main loop until Alt-Q.
namespace core {

void ShowLogo();
// The whole program; returns only through the PC's exit.
int RavlinMain();

}  // namespace core
