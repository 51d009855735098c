#include "apps/pic2png/output_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>

namespace pic2png {
namespace {

namespace fs = std::filesystem;

// The file a link at path leads to; path itself when it is none or leads nowhere.
std::string Destination(const std::string& path) {
  std::error_code error;
  if (!fs::is_symlink(path, error)) return path;
  const fs::path real = fs::canonical(path, error);
  return error ? path : real.string();
}

// A new empty file beside path, made for us alone; empty with errno set
// when the directory takes none.
std::string CreateTemporaryBeside(const std::string& path) {
  const fs::path where(path);
  const std::string stem = (where.parent_path() / ("." + where.filename().string())).string();
  for (int attempt = 0; attempt < 100; ++attempt) {
    const std::string temporary = stem + "." + std::to_string(::getpid()) + "-" + std::to_string(attempt) + ".tmp";
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd >= 0) {
      ::close(fd);
      return temporary;
    }
    if (errno != EEXIST) break;
  }
  return {};
}

}  // namespace

bool SameFile(const std::string& a, const std::string& b) {
  struct stat first {}, second {};
  return ::stat(a.c_str(), &first) == 0 && ::stat(b.c_str(), &second) == 0 && first.st_dev == second.st_dev &&
         first.st_ino == second.st_ino;
}

std::string WriteReplacing(const std::string& target, const std::function<std::string(const std::string&)>& write) {
  const std::string destination = Destination(target);
  const std::string temporary = CreateTemporaryBeside(destination);
  if (temporary.empty()) return target + ": " + std::strerror(errno);
  std::string error = write(temporary);
  if (error.empty() && std::rename(temporary.c_str(), destination.c_str()) != 0) error = std::strerror(errno);
  if (error.empty()) return {};
  ::unlink(temporary.c_str());
  // The writer names the file it wrote; the user knows only the target.
  if (error.starts_with(temporary + ": ")) error.erase(0, temporary.size() + 2);
  return target + ": " + error;
}

}  // namespace pic2png
