// tncsim end to end: the real program on its ptys, driven by two clients.
// Every wait is for an expected text, with a time-out; the only pauses are
// the quiet times the way out of transparent mode is made of.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "tests/terminal/tncsim_process.h"

namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

constexpr auto kTimeout = 10s;

int remaining_ms(Clock::time_point end) {
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now()).count();
  return left > 0 ? static_cast<int>(left) : 0;
}

// A program on the serial line: raw bytes in and out of a pty.
class Client {
 public:
  explicit Client(const std::string& path) {
    fd_ = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
    termios t{};
    if (fd_ >= 0 && ::tcgetattr(fd_, &t) == 0) {
      cfmakeraw(&t);
      ::tcsetattr(fd_, TCSANOW, &t);
    }
  }
  ~Client() {
    if (fd_ >= 0) ::close(fd_);
  }
  bool ok() const { return fd_ >= 0; }

  void send(const std::string& bytes) {
    std::size_t done = 0;
    const auto end = Clock::now() + kTimeout;
    while (done < bytes.size() && Clock::now() < end) {
      const ssize_t n = ::write(fd_, bytes.data() + done, bytes.size() - done);
      if (n > 0) {
        done += static_cast<std::size_t>(n);
      } else {
        pollfd p{fd_, POLLOUT, 0};
        ::poll(&p, 1, remaining_ms(end));
      }
    }
    ASSERT_EQ(done, bytes.size());
  }

  // Reads until the received text holds `text`.
  bool wait_for(const std::string& text) {
    return read_until([&] { return received_.find(text) != std::string::npos; });
  }
  // Reads until n bytes have arrived; returns them.
  std::string receive(std::size_t n) {
    read_until([&] { return received_.size() >= n; });
    return take();
  }
  std::string take() {
    std::string all = std::move(received_);
    received_.clear();
    return all;
  }

 private:
  template <typename Done>
  bool read_until(Done done) {
    const auto end = Clock::now() + kTimeout;
    while (!done()) {
      pollfd p{fd_, POLLIN, 0};
      if (::poll(&p, 1, remaining_ms(end)) <= 0) return false;
      char chunk[1024];
      const ssize_t n = ::read(fd_, chunk, sizeof chunk);
      if (n > 0) received_.append(chunk, static_cast<std::size_t>(n));
    }
    return true;
  }

  int fd_ = -1;
  std::string received_;
};

TEST(TncsimEndToEnd, PairCarriesAConversationAndABinaryStream) {
  terminal_test::TncsimProcess sim(TNCSIM_PATH, {"--pair", "--rate", "115200", "--latency-ms", "5", "--guard-ms", "200"});
  const auto paths = sim.paths(2);
  ASSERT_EQ(paths.size(), 2u);
  Client a(paths[0]);
  Client b(paths[1]);
  ASSERT_TRUE(a.ok() && b.ok());

  a.send("\r");
  ASSERT_TRUE(a.wait_for("cmd:"));
  a.send("C QX2BBB\r");
  ASSERT_TRUE(a.wait_for("*** CONNECTED to QX2BBB\r\n"));
  ASSERT_TRUE(b.wait_for("*** CONNECTED to QX1AAA\r\n"));
  a.take();
  b.take();

  a.send("hello from A\r");
  ASSERT_TRUE(b.wait_for("hello from A\r"));
  b.send("and from B\r");
  ASSERT_TRUE(a.wait_for("and from B\r"));

  for (Client* c : {&a, &b}) {
    c->send("\x03");
    ASSERT_TRUE(c->wait_for("cmd:"));
    c->send("TRANS\r");
    ASSERT_TRUE(c->wait_for("TRANS\r\n"));
    c->take();
  }
  std::string up;
  for (int round = 0; round < 2; ++round) {
    for (int v = 0; v < 256; ++v) up.push_back(static_cast<char>(v));
  }
  const std::string down(up.rbegin(), up.rend());
  a.send(up);
  b.send(down);
  EXPECT_EQ(b.receive(up.size()), up);
  EXPECT_EQ(a.receive(down.size()), down);

  // Quiet time, three Ctrl-C, quiet time (the guard is 200 ms here).
  std::this_thread::sleep_for(300ms);
  for (int i = 0; i < 3; ++i) {
    a.send("\x03");
    std::this_thread::sleep_for(40ms);
  }
  ASSERT_TRUE(a.wait_for("\r\ncmd:"));
  a.send("D\r");
  EXPECT_TRUE(a.wait_for("*** DISCONNECTED"));
  EXPECT_TRUE(b.wait_for("*** DISCONNECTED"));
}

TEST(TncsimEndToEnd, SingleStationReachesItsRobot) {
  terminal_test::TncsimProcess sim(TNCSIM_PATH, {"--pty", "--call", "QX3CCC", "--rate", "115200", "--latency-ms", "5"});
  const auto paths = sim.paths(1);
  ASSERT_EQ(paths.size(), 1u);
  Client a(paths[0]);
  ASSERT_TRUE(a.ok());
  a.send("C ROBOT\r");
  ASSERT_TRUE(a.wait_for("*** CONNECTED to ROBOT\r\n"));
  a.send("ping\r");
  EXPECT_TRUE(a.wait_for("ROBOT> ping\r"));
}

TEST(TncsimEndToEnd, RefusesABadOption) {
  terminal_test::TncsimProcess sim(TNCSIM_PATH, {"--fax-width", "901"});
  EXPECT_TRUE(sim.paths(1).empty());
}

}  // namespace
