#pragma once
// A `ScreenImageFile` shown as it was captured: on a CGA in 2 or 4 colours
// with the background and palette under the arrow keys, on the Hercules card
// in its own line layout; F5 and Shift+F5 print it.
namespace viewer {

inline constexpr char kColourQuestion[] = " 2 Color , 4 Color or ESC to exit : ";

// The image is the buffer as read. ESC at the colour question ends the
// program at once; ESC while it is shown goes back to the text mode.
void ShowScreenImage();

}  // namespace viewer
