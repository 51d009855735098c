#pragma once
// A drive's file system on a host directory. Every path is resolved with
// realpath and must stay below the root's real path, so a link that leads
// outside (or nowhere) is refused; links that stay inside work.
#include <string>

#include "pc/dos/backends.h"

namespace host::dos {

class PosixFileSystem final : public pc::dos::FileSystem {
 public:
  // root must name an existing directory (see valid_root).
  explicit PosixFileSystem(const std::string& root);

  static std::string valid_root(const std::string& dir);  // an error text, empty when fine
  const std::string& root() const { return root_; }

  pc::dos::Result<std::vector<pc::dos::HostEntry>> list(const std::string& dir) override;
  pc::dos::Result<std::unique_ptr<pc::dos::HostFile>> open(const std::string& path, pc::dos::Access access) override;
  pc::dos::Result<std::unique_ptr<pc::dos::HostFile>> create(const std::string& path) override;
  pc::dos::Error remove(const std::string& path) override;
  std::optional<pc::dos::Space> space() override;

 private:
  // The real path of root/relative when it exists and stays inside.
  pc::dos::Result<std::string> inside(const std::string& relative) const;
  // The real path of an entry's parent and its own name, for entries that
  // may not exist yet or that must not be followed.
  pc::dos::Result<std::string> parent_inside(const std::string& relative, std::string& name) const;

  std::string root_;  // real path, no trailing '/'
};

// DOS's code for a host errno.
pc::dos::Error dos_error(int err);

}  // namespace host::dos
