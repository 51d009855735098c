#pragma once
// palmor: converts old screen images to GFX pictures (option 1) and edits
// the colour registers of GFX pictures (option 4), from a menu in a window.

namespace converter {

inline constexpr char kOutOfMemory[] = "Out of memory allocating picture buffers.\n";

// The whole program; 1 when the heap cannot hold its buffers.
int palmor_main();

}  // namespace converter
