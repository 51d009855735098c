#pragma once
// The terminal's file commands, each started by its key and modal until it
// ends; all of them return to the receive window.
namespace files {

void ShowDirectory();  // F10
void DeleteFiles();    // Ctrl-F5
void SendTextFile();   // F5
void SendRawFile();    // Ctrl-F6
void ShowFile();       // Shift-F5

}  // namespace files
