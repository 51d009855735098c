#include "host/dos/posix_file_system.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <ctime>

namespace host::dos {

using pc::dos::Access;
using pc::dos::EntryKind;
using pc::dos::Error;
using pc::dos::HostEntry;
using pc::dos::HostFile;
using pc::dos::Result;
using pc::dos::Whence;

Error dos_error(int err) {
  switch (err) {
    case ENOENT: return Error::FileNotFound;
    case ENOTDIR: case ENAMETOOLONG: return Error::PathNotFound;
    case EMFILE: case ENFILE: return Error::TooManyOpenFiles;
    case EACCES: case EPERM: case EROFS: case EISDIR: case ELOOP: case ETXTBSY: case EEXIST: return Error::AccessDenied;
    case EBADF: return Error::InvalidHandle;
    case EIO: return Error::GeneralFailure;
    default: return Error::GeneralFailure;
  }
}

namespace {

std::string real_path(const std::string& path) {
  char buffer[PATH_MAX];
  return ::realpath(path.c_str(), buffer) ? std::string(buffer) : std::string();
}

bool below(const std::string& path, const std::string& root) {
  if (root == "/") return true;
  return path == root || (path.size() > root.size() && path.compare(0, root.size(), root) == 0 && path[root.size()] == '/');
}

pc::dos::Stamp stamp_of(const struct stat& st) {
  std::tm tm{};
  const time_t t = st.st_mtime;
  localtime_r(&t, &tm);
  return {tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec};
}

class PosixFile final : public HostFile {
 public:
  explicit PosixFile(int fd) : fd_(fd) {}
  ~PosixFile() override { ::close(fd_); }
  PosixFile(const PosixFile&) = delete;
  PosixFile& operator=(const PosixFile&) = delete;

  Result<std::size_t> read(void* buffer, std::size_t n) override {
    for (;;) {
      const ssize_t got = ::read(fd_, buffer, n);
      if (got >= 0) return static_cast<std::size_t>(got);
      if (errno != EINTR) return dos_error(errno);
    }
  }

  Result<std::size_t> write(const void* data, std::size_t n) override {
    std::size_t done = 0;
    while (done < n) {
      const ssize_t put = ::write(fd_, static_cast<const char*>(data) + done, n - done);
      if (put > 0) {
        done += static_cast<std::size_t>(put);
      } else if (put < 0 && errno == EINTR) {
        continue;
      } else if (put == 0 || errno == ENOSPC || errno == EFBIG || errno == EDQUOT) {
        break;  // a full disk: DOS reports the short count
      } else {
        return done > 0 ? Result<std::size_t>(done) : Result<std::size_t>(Error::WriteFault);
      }
    }
    return done;
  }

  Result<std::uint64_t> seek(std::int64_t offset, Whence whence) override {
    const int how = whence == Whence::Start ? SEEK_SET : whence == Whence::Current ? SEEK_CUR : SEEK_END;
    const off_t pos = ::lseek(fd_, static_cast<off_t>(offset), how);
    if (pos < 0) return errno == EINVAL ? Error::InvalidFunction : dos_error(errno);
    return static_cast<std::uint64_t>(pos);
  }

  Result<std::uint64_t> size() override {
    struct stat st {};
    if (::fstat(fd_, &st) != 0) return dos_error(errno);
    return static_cast<std::uint64_t>(st.st_size);
  }

  Error truncate() override {
    const off_t pos = ::lseek(fd_, 0, SEEK_CUR);
    if (pos < 0 || ::ftruncate(fd_, pos) != 0) return dos_error(errno);
    return Error::None;
  }

 private:
  int fd_;
};

Result<std::unique_ptr<HostFile>> open_file(const std::string& path, int flags) {
  const int fd = ::open(path.c_str(), flags | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0666);
  if (fd < 0) return dos_error(errno);
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return Error::AccessDenied;
  }
  // Opened without blocking so that a pipe swapped in cannot hang the PC;
  // files read and write the same either way.
  ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  return std::unique_ptr<HostFile>(std::make_unique<PosixFile>(fd));
}

}  // namespace

std::string PosixFileSystem::valid_root(const std::string& dir) {
  struct stat st {};
  if (dir.empty() || ::stat(dir.c_str(), &st) != 0) return "no such directory '" + dir + "'";
  if (!S_ISDIR(st.st_mode)) return "not a directory '" + dir + "'";
  return {};
}

PosixFileSystem::PosixFileSystem(const std::string& root) : root_(real_path(root)) {
  if (root_.empty()) root_ = root;
}

Result<std::string> PosixFileSystem::inside(const std::string& relative) const {
  const std::string wanted = relative.empty() ? root_ : root_ + "/" + relative;
  const std::string real = real_path(wanted);
  if (real.empty()) return errno == ENOENT ? Error::FileNotFound : dos_error(errno);
  if (!below(real, root_)) return Error::AccessDenied;
  return real;
}

Result<std::string> PosixFileSystem::parent_inside(const std::string& relative, std::string& name) const {
  const auto slash = relative.rfind('/');
  name = slash == std::string::npos ? relative : relative.substr(slash + 1);
  if (name.empty() || name == "." || name == "..") return Error::AccessDenied;
  auto parent = inside(slash == std::string::npos ? std::string() : relative.substr(0, slash));
  if (!parent.ok()) return parent.error == Error::FileNotFound ? Error::PathNotFound : parent.error;
  return parent;
}

Result<std::vector<HostEntry>> PosixFileSystem::list(const std::string& dir) {
  auto real = inside(dir);
  if (!real.ok()) return real.error;
  DIR* d = ::opendir(real.value.c_str());
  if (!d) return dos_error(errno);
  std::vector<HostEntry> entries;
  while (const dirent* de = ::readdir(d)) {
    const std::string name = de->d_name;
    if (name == "." || name == "..") continue;
    HostEntry e;
    e.name = name;
    const std::string path = real.value + "/" + name;
    struct stat st {};
    struct stat own {};
    const bool link = ::lstat(path.c_str(), &own) == 0 && S_ISLNK(own.st_mode);
    if (::stat(path.c_str(), &st) != 0 || (link && !below(real_path(path), root_))) {
      e.kind = EntryKind::Refused;
    } else {
      e.kind = S_ISDIR(st.st_mode) ? EntryKind::Directory : S_ISREG(st.st_mode) ? EntryKind::File : EntryKind::Special;
      e.read_only = S_ISREG(st.st_mode) && ((st.st_mode & 0222) == 0 || ::access(path.c_str(), W_OK) != 0);
      e.size = static_cast<std::uint64_t>(st.st_size);
      e.modified = stamp_of(st);
    }
    entries.push_back(std::move(e));
  }
  ::closedir(d);
  std::sort(entries.begin(), entries.end(), [](const HostEntry& a, const HostEntry& b) { return a.name < b.name; });
  return entries;
}

Result<std::unique_ptr<HostFile>> PosixFileSystem::open(const std::string& path, Access access) {
  auto real = inside(path);
  if (!real.ok()) return real.error;
  const int flags = access == Access::Read ? O_RDONLY : access == Access::Write ? O_WRONLY : O_RDWR;
  return open_file(real.value, flags);
}

Result<std::unique_ptr<HostFile>> PosixFileSystem::create(const std::string& path) {
  // An existing file (a link inside included) is emptied where it really
  // is; a new one is made in a directory that is inside.
  auto real = inside(path);
  if (real.ok()) return open_file(real.value, O_RDWR | O_TRUNC);
  if (real.error != Error::FileNotFound) return real.error;
  std::string name;
  auto parent = parent_inside(path, name);
  if (!parent.ok()) return parent.error;
  return open_file(parent.value + "/" + name, O_RDWR | O_CREAT | O_TRUNC);
}

pc::dos::Error PosixFileSystem::remove(const std::string& path) {
  std::string name;
  auto parent = parent_inside(path, name);
  if (!parent.ok()) return parent.error;
  const int dir = ::open(parent.value.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir < 0) return dos_error(errno);
  struct stat st {};
  Error result = Error::None;
  if (::fstatat(dir, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) result = dos_error(errno);
  else if (S_ISDIR(st.st_mode)) result = Error::AccessDenied;
  else if (::unlinkat(dir, name.c_str(), 0) != 0) result = dos_error(errno);
  ::close(dir);
  return result;
}

std::optional<pc::dos::Space> PosixFileSystem::space() {
  struct statvfs vfs {};
  if (::statvfs(root_.c_str(), &vfs) != 0) return std::nullopt;
  return pc::dos::Space{static_cast<std::uint64_t>(vfs.f_bavail) * vfs.f_frsize,
                        static_cast<std::uint64_t>(vfs.f_blocks) * vfs.f_frsize};
}

}  // namespace host::dos
