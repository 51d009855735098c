#pragma once
// Scripted stand-ins for the terminal's tests: an 8250 whose far end is the
// test, DOS services kept in memory, and a printer status port.
#include <deque>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "pc/machine.h"
#include "terminal/core/dos_access.h"

namespace ravlin_test {

// An 8250 without FIFO at one COM base. The test pushes received bytes and
// sets CTS from its own thread; the program's side runs on the machine.
class FakeUart final : public pc::PortDevice, public pc::ServiceHook {
 public:
  FakeUart(pc::Machine& machine, std::uint16_t base, int irq);
  ~FakeUart() override;

  // Test side, any thread.
  void receive(std::string_view bytes);
  void set_cts(bool on);
  std::string sent();
  void clear_sent();
  std::uint8_t line_control();
  std::uint16_t divisor();
  std::uint8_t modem_control();
  // Every value written to modem control, in order.
  std::vector<std::uint8_t> modem_control_history();

  std::uint8_t in(std::uint16_t port) override;
  void out(std::uint16_t port, std::uint8_t value) override;
  bool service() override;

 private:
  void update_line();
  std::uint8_t interrupt_id() const;

  pc::Machine& machine_;
  std::uint16_t base_;
  int irq_;
  std::mutex mutex_;
  std::deque<std::uint8_t> inbound_;
  std::string sent_;
  bool cts_ = true;
  bool cts_seen_ = true;
  bool modem_changed_ = false;
  bool data_ready_ = false;
  std::uint8_t rbr_ = 0;
  std::uint8_t ier_ = 0, lcr_ = 0, mcr_ = 0, dll_ = 0, dlm_ = 0;
  std::vector<std::uint8_t> mcr_history_;
};

// The first parallel port's status register: bit 3 high while the printer
// has no error.
class FakePrinterPort final : public pc::PortDevice {
 public:
  explicit FakePrinterPort(pc::Machine& machine) { machine.ports().attach(0x378, 0x37A, this); }
  void set_ready(bool ready) { ready_ = ready; }
  std::uint8_t in(std::uint16_t port) override { return port == 0x379 ? (ready_ ? 0xDF : 0xD7) : 0; }
  void out(std::uint16_t, std::uint8_t) override {}

 private:
  bool ready_ = false;
};

class FakeDos final : public core::DosAccess {
 public:
  int CurrentDrive() override { return drive_; }
  std::string CurrentDirectory() override;
  bool ChangeDirectory(std::string_view path) override;
  int CreateTextFile(std::string_view name) override;
  bool WriteText(int handle, std::string_view text) override;
  bool CloseFile(int handle) override;
  bool OpenPrinter() override { return true; }
  bool PrintText(std::string_view text) override;

  // Test side.
  std::string directory();
  std::string file(const std::string& name);
  bool has_file(const std::string& name);
  std::string printed();
  void fail_creates(bool fail) { fail_creates_ = fail; }

 private:
  std::mutex mutex_;
  int drive_ = 2;
  std::string dir_ = "C:\\RADIO";
  std::map<std::string, std::string> files_;
  std::map<int, std::string> open_;
  int next_handle_ = 5;
  std::string printed_;
  bool fail_creates_ = false;
};

}  // namespace ravlin_test
