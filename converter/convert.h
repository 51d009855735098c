#pragma once
// Option 1: an old picture (a CGA screen image) becomes a GFX file of mode 5,
// or of mode 6 when its byte 8000 is "c".

namespace converter {

// Reads up to 16385 bytes of the file into the old picture buffer; false
// when it does not open (passed over in silence) or cannot be read (a report).
bool read_old_picture(const char* name);

// Writes the old picture buffer under name: the current header with the
// picture's mode, then its 200 lines run-length coded. A file shorter than
// a screen image is converted as if the rest were zero, so the result
// depends on the file alone. Nothing is written when the file cannot be
// created; a failed write removes it and leaves a report.
void ConvertOldPicture(const char* name);

}  // namespace converter
