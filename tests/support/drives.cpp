#include "tests/support/drives.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace headless {

TempTree::TempTree() {
  const char* base = std::getenv("TMPDIR");
  std::string pattern = std::string(base && *base ? base : "/tmp") + "/dos-test-XXXXXX";
  if (!::mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
  path_ = pattern;
}

TempTree::~TempTree() {
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

void TempTree::write(const std::string& relative, const std::string& content) const {
  std::ofstream(at(relative), std::ios::binary) << content;
}

std::string TempTree::read(const std::string& relative) const {
  std::ifstream in(at(relative), std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

bool TempTree::exists(const std::string& relative) const {
  return std::filesystem::exists(std::filesystem::symlink_status(at(relative)));
}

void TempTree::make_dir(const std::string& relative) const { std::filesystem::create_directories(at(relative)); }

void TempTree::link(const std::string& relative, const std::string& target) const {
  std::filesystem::create_symlink(target, at(relative));
}

Drives::~Drives() {
  for (int d = 0; d < pc::dos::Kernel::kDrives; ++d) {
    if (fs_[static_cast<std::size_t>(d)]) pc_.machine().dos().mount(d, nullptr);
  }
}

void Drives::mount(char letter, const std::string& dir) { mount(letter, std::make_unique<host::dos::PosixFileSystem>(dir)); }

void Drives::mount(char letter, std::unique_ptr<pc::dos::FileSystem> fs) {
  const int d = (letter & ~0x20) - 'A';
  fs_[static_cast<std::size_t>(d)] = std::move(fs);
  pc_.machine().dos().mount(d, fs_[static_cast<std::size_t>(d)].get());
}

// Writes take what room is left and no more.
class LimitedDrive::File final : public pc::dos::HostFile {
 public:
  File(std::unique_ptr<pc::dos::HostFile> file, std::uint64_t& room) : file_(std::move(file)), room_(room) {}
  pc::dos::Result<std::size_t> read(void* buffer, std::size_t n) override { return file_->read(buffer, n); }
  pc::dos::Result<std::size_t> write(const void* data, std::size_t n) override {
    const std::size_t fits = n < room_ ? n : static_cast<std::size_t>(room_);
    auto written = file_->write(data, fits);
    if (written.ok()) room_ -= written.value;
    return written;
  }
  pc::dos::Result<std::uint64_t> seek(std::int64_t offset, pc::dos::Whence whence) override {
    return file_->seek(offset, whence);
  }
  pc::dos::Result<std::uint64_t> size() override { return file_->size(); }
  pc::dos::Error truncate() override { return file_->truncate(); }

 private:
  std::unique_ptr<pc::dos::HostFile> file_;
  std::uint64_t& room_;
};

pc::dos::Result<std::unique_ptr<pc::dos::HostFile>> LimitedDrive::limited(
    pc::dos::Result<std::unique_ptr<pc::dos::HostFile>> file) {
  if (!file.ok()) return file.error;
  return std::unique_ptr<pc::dos::HostFile>(std::make_unique<File>(std::move(file.value), room_));
}

pc::dos::Result<std::vector<pc::dos::HostEntry>> LimitedDrive::list(const std::string& dir) {
  auto entries = fs_.list(dir);
  if (entries.ok() && write_protected_) {
    for (auto& e : entries.value) e.read_only = true;
  }
  return entries;
}

pc::dos::Result<std::unique_ptr<pc::dos::HostFile>> LimitedDrive::open(const std::string& path,
                                                                      pc::dos::Access access) {
  if (write_protected_ && access != pc::dos::Access::Read) return pc::dos::Error::AccessDenied;
  return limited(fs_.open(path, access));
}

pc::dos::Result<std::unique_ptr<pc::dos::HostFile>> LimitedDrive::create(const std::string& path) {
  if (write_protected_) return pc::dos::Error::AccessDenied;
  return limited(fs_.create(path));
}

pc::dos::Error LimitedDrive::remove(const std::string& path) {
  return write_protected_ ? pc::dos::Error::AccessDenied : fs_.remove(path);
}

std::optional<pc::dos::Space> LimitedDrive::space() {
  auto s = fs_.space();
  if (s && room_ < s->free_bytes) s->free_bytes = room_;
  return s;
}

}  // namespace headless
