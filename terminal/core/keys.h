#pragma once
// The command keys: every extended key is a command, Esc clears the receive
// window, and everything else goes back to be typed.
namespace core {

// Reads the key; returns the character to type, or 0 when the key was used.
char KeyDispatch();
// Acts on one extended key.
void ExtendedKey(unsigned char scan);

void AltSnowCheck();
void ShowHelp();
[[noreturn]] void ExitToDos();

}  // namespace core
