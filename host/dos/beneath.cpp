#include "host/dos/beneath.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <optional>
#include <string_view>

namespace host::dos {

namespace {

using Names = std::vector<std::string>;

// As many as Linux follows in one path.
constexpr int kMaxLinks = 40;

// A path's components without the empty and "." ones (".." stays).
Names components(std::string_view path) {
  Names names;
  while (!path.empty()) {
    const std::size_t slash = path.find('/');
    const std::string_view name = path.substr(0, slash);
    if (!name.empty() && name != ".") names.emplace_back(name);
    if (slash == std::string_view::npos) break;
    path.remove_prefix(slash + 1);
  }
  return names;
}

std::optional<std::string> read_link(int dir, const char* name) {
  std::string target(PATH_MAX, '\0');
  const ssize_t n = ::readlinkat(dir, name, target.data(), target.size());
  if (n < 0) return std::nullopt;
  if (static_cast<std::size_t>(n) == target.size()) {
    errno = ENAMETOOLONG;
    return std::nullopt;
  }
  target.resize(static_cast<std::size_t>(n));
  return target;
}

// The path of the directory a descriptor stands for, as the kernel knows it.
std::string path_of(int fd) {
  auto path = read_link(AT_FDCWD, ("/proc/self/fd/" + std::to_string(fd)).c_str());
  return path && !path->empty() && (*path)[0] == '/' ? *path : std::string();
}

}  // namespace

// One walk down a path: the directories passed, held open from the root
// down, or, after ".." at the root or an absolute link target, the place the
// path stands outside the root by name alone. Nothing outside is opened: a
// path that comes back to one of the root's spellings goes on from the root
// itself, and a path that ends outside fails.
class Beneath::Walk {
 public:
  Walk(const Beneath& beneath, const std::string& path) : beneath_(beneath), dirs_{beneath.root_} { push(path); }
  ~Walk() { back_to_root(); }
  Walk(const Walk&) = delete;
  Walk& operator=(const Walk&) = delete;

  int at() const { return dirs_.back(); }

  // Walks up to the last component. True with the walk in the directory
  // that holds it and `last` naming it, or with `last` empty when the path
  // ends at a directory; false with errno set.
  bool to_last(std::string& last) {
    last.clear();
    while (!todo_.empty()) {
      std::string name = std::move(todo_.back());
      todo_.pop_back();
      if (outside_) {
        if (name != "..") outside_->push_back(std::move(name));
        else if (!outside_->empty()) outside_->pop_back();
        come_back_to_root();
      } else if (name == "..") {
        if (!up()) return false;
      } else if (todo_.empty()) {
        last = std::move(name);
        return true;
      } else if (!enter(name)) {
        return false;
      }
    }
    if (outside_) {
      errno = EXDEV;
      return false;
    }
    return true;
  }

  // Goes on with a link's target in place of the link.
  bool follow(const std::string& target) {
    if (++links_ > kMaxLinks) {
      errno = ELOOP;
      return false;
    }
    if (target.empty()) {
      errno = ENOENT;
      return false;
    }
    if (target[0] == '/') {
      back_to_root();
      outside_ = Names{};
      come_back_to_root();
    }
    push(target);
    return true;
  }

 private:
  // A path's components before those still to walk.
  void push(const std::string& path) {
    const Names names = components(path);
    todo_.insert(todo_.end(), names.rbegin(), names.rend());
  }

  bool up() {
    if (dirs_.size() > 1) {
      ::close(dirs_.back());
      dirs_.pop_back();
      return true;
    }
    if (beneath_.spellings_.empty()) {
      errno = EXDEV;
      return false;
    }
    const Names& root = beneath_.spellings_.front();
    if (root.empty()) return true;  // the root is "/": ".." stays there
    outside_ = Names(root.begin(), root.end() - 1);
    return true;
  }

  // A directory below the one the walk is in, or the link found there.
  bool enter(const std::string& name) {
    const int fd = ::openat(at(), name.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
      const int error = errno;
      ::close(fd);
      errno = error;
      return false;
    }
    if (S_ISDIR(st.st_mode)) {
      dirs_.push_back(fd);
      return true;
    }
    std::optional<std::string> target;
    if (S_ISLNK(st.st_mode)) target = read_link(fd, "");
    else errno = ENOTDIR;
    const int error = errno;
    ::close(fd);
    errno = error;
    return target && follow(*target);
  }

  void come_back_to_root() {
    const auto& spellings = beneath_.spellings_;
    if (std::find(spellings.begin(), spellings.end(), *outside_) != spellings.end()) outside_.reset();
  }

  void back_to_root() {
    while (dirs_.size() > 1) {
      ::close(dirs_.back());
      dirs_.pop_back();
    }
  }

  const Beneath& beneath_;
  std::vector<int> dirs_;  // the root (not owned) and the directories below it
  std::optional<Names> outside_;
  Names todo_;  // the components still to walk, the next one last
  int links_ = 0;
};

Beneath::Beneath(const std::string& root) {
  root_ = ::open(root.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
  if (root_ < 0) return;
  const std::string real = path_of(root_);
  if (!real.empty()) spellings_.push_back(components(real));
  // Links may name the root as the user does, through links above it; a
  // spelling with ".." in it could name another directory, so it is not one.
  std::string given = root;
  if (given.empty() || given[0] != '/') {
    char cwd[PATH_MAX];
    if (!::getcwd(cwd, sizeof cwd)) return;
    given = std::string(cwd) + "/" + given;
  }
  Names names = components(given);
  if (std::find(names.begin(), names.end(), "..") == names.end() &&
      std::find(spellings_.begin(), spellings_.end(), names) == spellings_.end()) {
    spellings_.push_back(std::move(names));
  }
}

Beneath::~Beneath() {
  if (root_ >= 0) ::close(root_);
}

int Beneath::open(const std::string& relative, int flags, mode_t mode) const {
  if (root_ < 0) {
    errno = ENOENT;
    return -1;
  }
  Walk walk(*this, relative);
  for (;;) {
    std::string last;
    if (!walk.to_last(last)) return -1;
    const char* name = last.empty() ? "." : last.c_str();
    const int fd = ::openat(walk.at(), name, flags | O_NOFOLLOW | O_CLOEXEC, mode);
    std::optional<std::string> target;
    if (fd >= 0) {
      // O_PATH opens a link itself rather than failing on it.
      struct stat st {};
      if (!(flags & O_PATH) || ::fstat(fd, &st) != 0 || !S_ISLNK(st.st_mode)) return fd;
      target = read_link(fd, "");
      ::close(fd);
    } else {
      if (last.empty() || (errno != ELOOP && errno != ENOTDIR)) return -1;
      const int error = errno;
      target = read_link(walk.at(), name);
      if (!target) errno = error;  // no link after all
    }
    if (!target || !walk.follow(*target)) return -1;
  }
}

int Beneath::open_parent(const std::string& relative, std::string& name) const {
  if (root_ < 0) {
    errno = ENOENT;
    return -1;
  }
  Walk walk(*this, relative);
  if (!walk.to_last(name)) return -1;
  if (name.empty()) {
    errno = EISDIR;
    return -1;
  }
  return ::fcntl(walk.at(), F_DUPFD_CLOEXEC, 0);
}

}  // namespace host::dos
