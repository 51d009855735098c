#pragma once
// nevik: shows and prints received FAX pictures and captured screen images,
// picked from the files of the current directory.

namespace viewer {

inline constexpr char kFarewell[] = "Tnx fer using NEVIK.";
inline constexpr char kNoMemory[] = "Not enough memory for the picture buffer.";

// The whole program; 1 when the heap cannot hold the file buffer.
int nevik_main();

}  // namespace viewer
