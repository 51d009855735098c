#pragma once
// Drives for a headless PC: a temporary directory tree the test fills and
// reads back, mounted as a drive through the host's own file system backend.
#include <array>
#include <memory>
#include <string>

#include "host/dos/posix_file_system.h"
#include "tests/support/headless.h"

namespace headless {

// A fresh directory under $TMPDIR (or /tmp), removed with all it holds.
class TempTree {
 public:
  TempTree();
  ~TempTree();
  TempTree(const TempTree&) = delete;
  TempTree& operator=(const TempTree&) = delete;

  const std::string& path() const { return path_; }
  std::string at(const std::string& relative) const { return path_ + "/" + relative; }
  void write(const std::string& relative, const std::string& content) const;
  std::string read(const std::string& relative) const;  // empty when missing
  bool exists(const std::string& relative) const;
  void make_dir(const std::string& relative) const;
  void link(const std::string& relative, const std::string& target) const;

 private:
  std::string path_;
};

// Maps drive letters of one PC to host directories; unmaps them when done.
class Drives {
 public:
  explicit Drives(HeadlessPc& pc) : pc_(pc) {}
  ~Drives();
  Drives(const Drives&) = delete;
  Drives& operator=(const Drives&) = delete;

  void mount(char letter, const std::string& dir);

 private:
  HeadlessPc& pc_;
  std::array<std::unique_ptr<host::dos::PosixFileSystem>, pc::dos::Kernel::kDrives> fs_;
};

}  // namespace headless
