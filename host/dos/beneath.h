#pragma once
// Opens paths beneath a root directory so that they never lead out of it,
// whatever a local process does to the tree meanwhile. A check of the path
// before the open (realpath) loses that race; here the open itself stays
// inside: each component is opened relative to the directory before it with
// O_NOFOLLOW, and symbolic links are read and followed by hand, their
// targets walked the same way from the directories already held open.
//
// Links that stay inside work: relative ones, absolute ones that name the
// root by its real path or by the path it was given as, and ones whose ".."
// steps leave the root by name only to come back into it. Everything else
// that would leave the root fails with EXDEV; nothing outside is opened.
#include <sys/types.h>

#include <string>
#include <vector>

namespace host::dos {

class Beneath {
 public:
  explicit Beneath(const std::string& root);
  ~Beneath();
  Beneath(const Beneath&) = delete;
  Beneath& operator=(const Beneath&) = delete;

  // The root as an O_PATH descriptor; -1 when it could not be opened.
  int root() const { return root_; }

  // root/relative ("" is the root) opened with flags, O_NOFOLLOW and
  // O_CLOEXEC added: a descriptor, or -1 with errno set. A last component
  // that is a link is followed; with O_CREAT a new file is made only in a
  // directory inside.
  int open(const std::string& relative, int flags, mode_t mode = 0) const;

  // The directory that holds relative's last component (an O_PATH
  // descriptor) and that component's name, which is not followed: -1 with
  // errno set when there is none.
  int open_parent(const std::string& relative, std::string& name) const;

 private:
  class Walk;

  int root_ = -1;
  // The root's absolute spellings, as components.
  std::vector<std::vector<std::string>> spellings_;
};

}  // namespace host::dos
