#include <fcntl.h>
#include <poll.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <mutex>
#include <sstream>
#include <thread>

#include "host/serial/device_line.h"
#include "host/signals.h"
#include "tests/host/serial/host_support.h"
#include "tests/host/serial/wired_pc.h"

namespace {

using namespace std::chrono_literals;
using host::serial::DeviceLine;
using serial_test::eventually;
using serial_test::handler_log;
using serial_test::PtyPair;

std::string slurp(const std::string& path) {
  std::ifstream in(path);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

bool exists(const std::string& path) { return access(path.c_str(), F_OK) == 0; }

// The line has programmed the device raw, with error marks (seen from its master).
bool programmed_raw(int master) { return (serial_test::termios_of(master).c_iflag & PARMRK) != 0; }

// A by-id style link to a pty slave that stands in for a USB adapter; the
// test holds the pty's master, the adapter's far side.
struct DeviceFixture : ::testing::Test {
  serial_test::ScratchDir dir;
  std::string link;
  std::string lock_dir;
  std::unique_ptr<PtyPair> device = std::make_unique<PtyPair>();
  serial_test::NoticeLog notices;

  void SetUp() override {
    ASSERT_FALSE(dir.path.empty());
    ASSERT_FALSE(device->slave.empty());
    mkdir((dir.path + "/by-id").c_str(), 0755);
    lock_dir = dir.path + "/lock";
    mkdir(lock_dir.c_str(), 0755);
    link = dir.path + "/by-id/usb-Fake_TNC_0001-if00-port0";
    point_link(device->slave);
  }

  void point_link(const std::string& target) {
    const std::string temp = link + ".new";
    unlink(temp.c_str());
    ASSERT_EQ(symlink(target.c_str(), temp.c_str()), 0);
    ASSERT_EQ(rename(temp.c_str(), link.c_str()), 0);
  }
  std::string lock_path(const std::string& device_path) {
    return lock_dir + "/LCK.." + device_path.substr(5, 3) + "_" + device_path.substr(9);
  }
  std::unique_ptr<DeviceLine> open_line(std::string& error) {
    return DeviceLine::open({"COM1", link, lock_dir}, error);
  }
};

TEST_F(DeviceFixture, LockFileCreatedHonouredAndRemoved) {
  std::string error;
  auto first = open_line(error);
  ASSERT_TRUE(first) << error;
  EXPECT_EQ(first->device(), device->slave);  // the link resolved
  const std::string lock = lock_path(device->slave);
  char expected[16];
  std::snprintf(expected, sizeof expected, "%10d\n", static_cast<int>(getpid()));
  EXPECT_EQ(slurp(lock), expected);

  auto second = open_line(error);
  EXPECT_FALSE(second);
  EXPECT_EQ(error, "COM1: " + device->slave + " is in use by process " + std::to_string(getpid()) +
                       " (lock file " + lock + ")");

  first.reset();
  EXPECT_FALSE(exists(lock));
}

TEST_F(DeviceFixture, StaleLockIsTakenOver) {
  const pid_t child = fork();
  if (child == 0) _exit(0);
  waitpid(child, nullptr, 0);  // its PID now names no process
  const std::string lock = lock_path(device->slave);
  {
    std::ofstream out(lock);
    char text[16];
    std::snprintf(text, sizeof text, "%10d\n", static_cast<int>(child));
    out << text;
  }
  std::string error;
  auto line = open_line(error);
  ASSERT_TRUE(line) << error;
  EXPECT_EQ(std::stoi(slurp(lock)), getpid());
}

TEST_F(DeviceFixture, MissingDeviceIsAClearError) {
  unlink(link.c_str());
  std::string error;
  EXPECT_FALSE(open_line(error));
  EXPECT_EQ(error, "COM1: " + link + ": No such file or directory");
}

TEST_F(DeviceFixture, LockFileRemovedOnAFatalSignal) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  const std::string lock = lock_path(device->slave);
  EXPECT_EXIT(
      {
        host::install_signal_handlers([](int) {});
        std::string error;
        auto line = open_line(error);
        if (!line || !exists(lock)) _exit(3);
        abort();
      },
      ::testing::KilledBySignal(SIGABRT), "");
  EXPECT_FALSE(exists(lock));
}

// The device line behind COM1 of a headless PC.
struct WiredDevice : DeviceFixture, serial_test::WiredPc {
  std::unique_ptr<DeviceLine> line;

  void SetUp() override {
    DeviceFixture::SetUp();
    std::string error;
    line = open_line(error);
    ASSERT_TRUE(line) << error;
    wire(line.get());
  }
  void TearDown() override { unwire(); }
};

TEST_F(WiredDevice, EveryByteValueCrossesTheErrorMarks) {
  const std::string all = serial_test::every_byte_value();
  std::string got;
  run(serial_test::receiving(all.size(), got));
  // Written once the slave is raw, as the device would be.
  ASSERT_TRUE(eventually([&] { return programmed_raw(device->master); }));
  ASSERT_EQ(write(device->master, all.data(), all.size()), 256);
  ASSERT_EQ(pc.join(10s), 0);
  EXPECT_EQ(got, all);
}

TEST_F(WiredDevice, ADeviceThatTakesNothingForAWhileGetsEveryByteInOrder) {
  // Bytes leave from the program's thread while the device takes them and
  // through the I/O thread once it is full, and from the program's thread
  // again when it has room.
  constexpr std::size_t kTotal = 200 * 1024;  // far more than the pty holds
  const std::string data = serial_test::byte_pattern(kTotal);
  run([&] {
    serial_test::open_port({});
    serial_test::send_polled(data);
    return 0;
  });
  ASSERT_TRUE(eventually([&] { return serial_test::unread(device->master) >= 4000; }));
  const std::string got = serial_test::read_exactly(device->master, kTotal, 20s);
  ASSERT_EQ(got.size(), kTotal);
  EXPECT_TRUE(got == data);
  EXPECT_EQ(pc.join(10s), 0);
}

TEST_F(WiredDevice, RtsDroppedAndRaisedMidStreamLosesNothing) {
  // As a program's receive ring does: RTS falls while bytes stream in and
  // rises again later. Nothing comes in while it is low, and nothing is lost.
  constexpr std::size_t kTotal = 200 * 1024;
  constexpr int kRounds = 4;
  const std::string data = serial_test::byte_pattern(kTotal);
  std::string got;
  bool grew_while_low = false;
  run([&] {
    serial_test::open_port({});
    auto& pc = pc::this_pc();
    const std::uint16_t mcr = serial_test::port_base() + 4;
    for (int round = 1; round <= kRounds; ++round) {
      serial_test::wait_received(round * kTotal / (kRounds + 1));
      pc.out(mcr, 0x09);  // DTR and OUT2: RTS low
      const std::size_t held = handler_log().received.size();
      pc.delay_ms(30);
      if (handler_log().received.size() != held) grew_while_low = true;
      pc.out(mcr, 0x0B);
    }
    serial_test::wait_received(kTotal);
    got = handler_log().received;
    return 0;
  });
  ASSERT_TRUE(eventually([&] { return programmed_raw(device->master); }));
  std::thread writer([&] {
    for (std::size_t written = 0; written < kTotal;) {
      pollfd p = {device->master, POLLOUT, 0};
      if (poll(&p, 1, 10000) <= 0) return;
      const ssize_t n = write(device->master, data.data() + written, std::min<std::size_t>(4096, kTotal - written));
      if (n > 0) written += static_cast<std::size_t>(n);
    }
  });
  EXPECT_EQ(pc.join(30s), 0);
  writer.join();
  EXPECT_FALSE(grew_while_low);
  ASSERT_EQ(got.size(), kTotal);
  EXPECT_TRUE(got == data) << "received bytes differ";
}

TEST_F(WiredDevice, TheTransmitterEmptiesAfterEachByteForTheDevice) {
  // Each byte is sent once the line has settled (its I/O thread asleep), so
  // it leaves from the program's thread; the transmitter must still empty.
  std::atomic<int> sent{0}, go{0};
  run([&] {
    auto& m = pc::this_pc();
    serial_test::open_port({});
    const std::uint16_t status = serial_test::port_base() + pc::uart_reg::kLineStatus;
    for (int i = 1; i <= 3; ++i) {
      while (go < i) m.idle();
      serial_test::send_polled("k");
      while (!(m.in(status) & pc::lsr::kTxEmpty)) m.idle();
      sent = i;
    }
    return 0;
  });
  ASSERT_TRUE(eventually([&] { return programmed_raw(device->master); }));
  for (int i = 1; i <= 3; ++i) {
    go = i;
    pc.machine().wake();
    ASSERT_TRUE(eventually([&] { return sent == i; })) << "byte " << i;
    EXPECT_EQ(serial_test::read_exactly(device->master, 1), "k");
  }
  EXPECT_EQ(pc.join(10s), 0);
}

TEST_F(WiredDevice, RemovedDeviceActsAsNothingUntilItComesBack) {
  std::atomic<int> stage{0};
  std::string got;
  std::uint8_t msr_gone = 0xFF;
  run([&] {
    auto& m = pc::this_pc();
    serial_test::open_port({.divisor = 24, .line_control = 0x07});  // 4800, two stop bits
    serial_test::wait_received(3);
    stage = 1;
    while (stage != 2) m.idle();
    m.in(0x3DA);  // an access: the UART looks at the line
    msr_gone = handler_log().last_msr;  // as the modem status interrupt read it
    serial_test::send_polled("into nothing");  // must neither block nor crash
    stage = 3;
    serial_test::wait_received(6);
    got = handler_log().received;
    serial_test::send_polled("!");  // the first byte the returned device gets
    return 0;
  });

  ASSERT_TRUE(eventually([&] { return programmed_raw(device->master); }));
  ASSERT_EQ(write(device->master, "one", 3), 3);
  ASSERT_TRUE(eventually([&] { return stage == 1; }));

  const std::string old_lock = lock_path(device->slave);
  EXPECT_TRUE(exists(old_lock));
  // Pulled out: udev takes the by-id link away and the device goes. (A link
  // left behind would name whatever pty gets the number next.)
  unlink(link.c_str());
  device->close_master();
  ASSERT_TRUE(eventually([&] { return !line->present(); }));
  EXPECT_FALSE(exists(old_lock));
  stage = 2;
  pc.machine().wake();
  ASSERT_TRUE(eventually([&] { return stage == 3; }));

  auto back = std::make_unique<PtyPair>();
  point_link(back->slave);  // plugged in again, perhaps under another name
  ASSERT_TRUE(eventually([&] { return line->present(); }));
  EXPECT_EQ(line->device(), back->slave);
  EXPECT_TRUE(exists(lock_path(back->slave)));
  ASSERT_TRUE(eventually([&] {
    const termios t = serial_test::termios_of(back->master);
    return programmed_raw(back->master) && cfgetospeed(&t) == B4800 && (t.c_cflag & CSTOPB);
  }));
  ASSERT_EQ(write(back->master, "two", 3), 3);
  ASSERT_EQ(pc.join(10s), 0);

  EXPECT_EQ(got, "onetwo");
  EXPECT_EQ(msr_gone, 0x0B);  // CTS, DSR and CD gone with it, each change seen
  EXPECT_EQ(notices.count("went away"), 1);
  EXPECT_EQ(notices.count("is back"), 1);
  EXPECT_EQ(serial_test::read_exactly(back->master, 1), "!");  // what was sent meanwhile is gone
}

}  // namespace
