#pragma once
// The UUCP lock file of a serial device: LCK..NAME in the lock directory,
// holding the owner's PID as "%10d\n". A lock whose process is gone is
// stale and taken over. The file is removed on every way out: release, the
// destructor, and a fatal signal (through the PC's fatal hooks).
#include <climits>
#include <string>

namespace host::serial {

// "/dev/ttyUSB0" -> "LCK..ttyUSB0"; "/dev/pts/3" -> "LCK..pts_3".
std::string lock_file_name(const std::string& device);

class LockFile {
 public:
  enum class Result {
    Held,         // ours now
    Busy,         // another live process holds it: message says which
    Unavailable,  // the directory cannot take lock files: message says why
  };

  LockFile() = default;
  ~LockFile() { release(); }
  LockFile(const LockFile&) = delete;
  LockFile& operator=(const LockFile&) = delete;

  Result acquire(const std::string& dir, const std::string& device, std::string& message);
  void release();
  bool held() const { return !path_.empty(); }
  const std::string& path() const { return path_; }

 private:
  static void remove_on_crash(void* self);

  std::string path_;
  char crash_path_[PATH_MAX] = {};
  int fatal_slot_ = -1;
};

}  // namespace host::serial
