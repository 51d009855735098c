#include "tests/ravlin/fakes.h"

namespace ravlin_test {

FakeUart::FakeUart(pc::Machine& machine, std::uint16_t base, int irq) : machine_(machine), base_(base), irq_(irq) {
  machine.ports().attach(base, static_cast<std::uint16_t>(base + 7), this);
  machine.add_service(this);
}

FakeUart::~FakeUart() {
  machine_.remove_service(this);
  machine_.ports().detach(this);
}

void FakeUart::receive(std::string_view bytes) {
  {
    std::lock_guard lock(mutex_);
    inbound_.insert(inbound_.end(), bytes.begin(), bytes.end());
  }
  machine_.wake();
}

void FakeUart::set_cts(bool on) {
  {
    std::lock_guard lock(mutex_);
    cts_ = on;
  }
  machine_.wake();
}

std::string FakeUart::sent() {
  std::lock_guard lock(mutex_);
  return sent_;
}

void FakeUart::clear_sent() {
  std::lock_guard lock(mutex_);
  sent_.clear();
}

std::uint8_t FakeUart::line_control() {
  std::lock_guard lock(mutex_);
  return lcr_;
}

std::uint16_t FakeUart::divisor() {
  std::lock_guard lock(mutex_);
  return static_cast<std::uint16_t>(dlm_ << 8 | dll_);
}

std::uint8_t FakeUart::modem_control() {
  std::lock_guard lock(mutex_);
  return mcr_;
}

std::vector<std::uint8_t> FakeUart::modem_control_history() {
  std::lock_guard lock(mutex_);
  return mcr_history_;
}

std::uint8_t FakeUart::interrupt_id() const {
  if (data_ready_ && (ier_ & 0x01)) return 4;
  if (modem_changed_ && (ier_ & 0x08)) return 0;
  return 1;
}

void FakeUart::update_line() {
  const bool request = interrupt_id() != 1 && (mcr_ & 0x08);
  machine_.pic().set_line(irq_, request);
}

bool FakeUart::service() {
  std::lock_guard lock(mutex_);
  bool changed = false;
  if (cts_ != cts_seen_) {
    cts_seen_ = cts_;
    modem_changed_ = true;
    changed = true;
  }
  // One byte per interrupt: the next arrives once the handler has returned.
  if (!data_ready_ && !inbound_.empty() && machine_.interrupts_enabled()) {
    rbr_ = inbound_.front();
    inbound_.pop_front();
    data_ready_ = true;
    changed = true;
  }
  if (changed) update_line();
  return changed;
}

std::uint8_t FakeUart::in(std::uint16_t port) {
  std::lock_guard lock(mutex_);
  const bool dlab = lcr_ & 0x80;
  std::uint8_t value = 0xFF;
  switch (port - base_) {
    case 0:
      if (dlab) return dll_;
      value = rbr_;
      data_ready_ = false;
      break;
    case 1: return dlab ? dlm_ : ier_;
    case 2: value = interrupt_id(); break;
    case 3: return lcr_;
    case 4: return mcr_;
    case 5: return static_cast<std::uint8_t>(0x60 | (data_ready_ ? 1 : 0));
    case 6:
      value = static_cast<std::uint8_t>((cts_seen_ ? 0x10 : 0) | 0x20 | 0x80);
      modem_changed_ = false;
      break;
    default: break;
  }
  update_line();
  return value;
}

void FakeUart::out(std::uint16_t port, std::uint8_t value) {
  std::lock_guard lock(mutex_);
  const bool dlab = lcr_ & 0x80;
  switch (port - base_) {
    case 0:
      if (dlab) dll_ = value;
      else sent_ += static_cast<char>(value);
      break;
    case 1:
      if (dlab) dlm_ = value;
      else ier_ = value;
      break;
    case 3: lcr_ = value; break;
    case 4:
      mcr_ = value;
      mcr_history_.push_back(value);
      break;
    default: break;
  }
  update_line();
}

std::string FakeDos::CurrentDirectory() {
  std::lock_guard lock(mutex_);
  return dir_;
}

bool FakeDos::ChangeDirectory(std::string_view path) {
  std::lock_guard lock(mutex_);
  if (path.empty()) return false;
  dir_ = std::string(path);
  return true;
}

int FakeDos::CreateTextFile(std::string_view name) {
  std::lock_guard lock(mutex_);
  if (fail_creates_) return -1;
  files_[std::string(name)].clear();
  open_[next_handle_] = std::string(name);
  return next_handle_++;
}

bool FakeDos::WriteText(int handle, std::string_view text) {
  std::lock_guard lock(mutex_);
  auto it = open_.find(handle);
  if (it == open_.end()) return false;
  files_[it->second] += text;
  return true;
}

bool FakeDos::CloseFile(int handle) {
  std::lock_guard lock(mutex_);
  return open_.erase(handle) == 1;
}

bool FakeDos::PrintText(std::string_view text) {
  std::lock_guard lock(mutex_);
  printed_ += text;
  return true;
}

std::string FakeDos::directory() {
  std::lock_guard lock(mutex_);
  return dir_;
}

std::string FakeDos::file(const std::string& name) {
  std::lock_guard lock(mutex_);
  auto it = files_.find(name);
  return it == files_.end() ? std::string() : it->second;
}

bool FakeDos::has_file(const std::string& name) {
  std::lock_guard lock(mutex_);
  return files_.count(name) == 1;
}

std::string FakeDos::printed() {
  std::lock_guard lock(mutex_);
  return printed_;
}

}  // namespace ravlin_test
