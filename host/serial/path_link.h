#pragma once
// A symbolic link at a path the user chose to a path of ours (a new pty's),
// so that a script knows beforehand where to connect. It lives as long as
// this object and goes on every way out, a crash too; a link that no longer
// points where we made it point is someone else's and stays.
#include <climits>
#include <memory>
#include <string>

namespace host::serial {

class PathLink {
 public:
  // Nothing, with error set, when at holds anything but a symbolic link or
  // the link cannot be made. An old link at `at` is replaced.
  static std::unique_ptr<PathLink> make(const std::string& at, const std::string& target, std::string& error);
  ~PathLink();
  PathLink(const PathLink&) = delete;
  PathLink& operator=(const PathLink&) = delete;

 private:
  PathLink(std::string at, std::string target);
  static void remove_on_crash(void* self);

  std::string at_;
  std::string target_;
  char crash_at_[PATH_MAX] = {};
  char crash_target_[PATH_MAX] = {};
  int fatal_slot_ = -1;
};

}  // namespace host::serial
