#include "host/serial/path_link.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "pc/exit_hooks.h"

namespace host::serial {

namespace {

// Async-signal-safe: readlink and unlink only.
void unlink_if_ours(const char* at, const char* target) {
  char now[PATH_MAX];
  const ssize_t n = readlink(at, now, sizeof now - 1);
  if (n < 0) return;
  now[n] = '\0';
  if (std::strcmp(now, target) == 0) unlink(at);
}

}  // namespace

std::unique_ptr<PathLink> PathLink::make(const std::string& at, const std::string& target, std::string& error) {
  if (at.size() >= PATH_MAX - 32 || target.size() >= PATH_MAX) {
    error = at + ": path too long";
    return nullptr;
  }
  struct stat st {};
  if (lstat(at.c_str(), &st) == 0 && !S_ISLNK(st.st_mode)) {
    error = at + ": exists and is not a symbolic link";
    return nullptr;
  }
  // Made aside and renamed over: whoever looks sees the old link or the new one.
  const std::string temp = at + ".new." + std::to_string(getpid());
  unlink(temp.c_str());
  if (symlink(target.c_str(), temp.c_str()) != 0) {
    error = at + ": cannot make a link: " + std::strerror(errno);
    return nullptr;
  }
  if (rename(temp.c_str(), at.c_str()) != 0) {
    error = at + ": cannot make a link: " + std::strerror(errno);
    unlink(temp.c_str());
    return nullptr;
  }
  return std::unique_ptr<PathLink>(new PathLink(at, target));
}

PathLink::PathLink(std::string at, std::string target) : at_(std::move(at)), target_(std::move(target)) {
  std::snprintf(crash_at_, sizeof crash_at_, "%s", at_.c_str());
  std::snprintf(crash_target_, sizeof crash_target_, "%s", target_.c_str());
  fatal_slot_ = pc::add_fatal_hook(&PathLink::remove_on_crash, this);
}

PathLink::~PathLink() {
  if (fatal_slot_ >= 0) pc::remove_fatal_hook(fatal_slot_);
  unlink_if_ours(at_.c_str(), target_.c_str());
}

void PathLink::remove_on_crash(void* self) {
  auto* link = static_cast<PathLink*>(self);
  unlink_if_ours(link->crash_at_, link->crash_target_);
}

}  // namespace host::serial
