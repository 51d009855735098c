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

void Drives::mount(char letter, const std::string& dir) {
  const int d = (letter & ~0x20) - 'A';
  fs_[static_cast<std::size_t>(d)] = std::make_unique<host::dos::PosixFileSystem>(dir);
  pc_.machine().dos().mount(d, fs_[static_cast<std::size_t>(d)].get());
}

}  // namespace headless
