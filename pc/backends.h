#pragma once
// What the PC asks of the host. host/ implements these; tests may too.
#include <cstdint>
#include <string>

namespace pc {

class Machine;
namespace dos {
class FileSystem;
}

// Shows the screen: reads the mode, video memory and cursor from the machine
// and sends what changed. Called on the machine's thread, whenever it idles or
// waits and at most about 60 times a second while it runs.
//
// The text sink and the display backend share a terminal: while graphics are
// shown, the display backend does not pass present() on to the text sink (it
// may draw a preview of the picture in the terminal meanwhile); on the return
// to text it calls invalidate() and then present(), and the text sink repaints
// the whole screen.
class ScreenSink {
 public:
  virtual ~ScreenSink() = default;
  virtual void present(Machine& machine) = 0;
  // What this sink last sent is no longer on the output: send everything anew.
  virtual void invalidate() {}
};

// Where a picture of the screen went, or why it could not be kept; true
// when it was.
struct SavedScreen {
  std::string path;
  std::string error;
  explicit operator bool() const { return error.empty(); }
};

// Keeps pictures of the screen (the display backend writes PNG files). name
// is a plain file name, empty for one made from the time. Called on the
// machine's thread.
class SnapshotSink {
 public:
  virtual ~SnapshotSink() = default;
  virtual SavedScreen save_screen(Machine& machine, const std::string& name) = 0;
};

// A picture file a program has finished writing, and how to read it: an
// SSTV file does not record its grey levels, the program that received it
// knows them.
enum class PictureFormat { Fax, Mtv };
struct FinishedPicture {
  PictureFormat format = PictureFormat::Fax;
  int grey_levels = 8;  // 8 or 4, for Mtv
};

// Keeps an image of each finished picture file (the display backend writes
// a PNG decoded from the file, named as the file plus ".png", beside it).
// path is the file's host name relative to the root of fs, the file system
// of its drive. False when no image could be made. Called on the machine's
// thread.
class PictureSink {
 public:
  virtual ~PictureSink() = default;
  virtual bool picture_finished(dos::FileSystem& fs, const std::string& path, const FinishedPicture& picture) = 0;
};

// The speaker: a square wave of a frequency, or silence.
class SoundSink {
 public:
  virtual ~SoundSink() = default;
  virtual void tone(unsigned hz) = 0;
  virtual void silence() = 0;
};

// A host source the machine polls at every access (a serial line handing
// bytes to its UART). service() runs on the machine's thread and returns true
// when it changed something the program may see.
class ServiceHook {
 public:
  virtual ~ServiceHook() = default;
  virtual bool service() = 0;
};

enum class Adapter { Vga, Ega, Cga, Hercules };

}  // namespace pc
