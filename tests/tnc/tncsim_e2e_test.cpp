// tncsim end to end: the real program on its ptys or on a pty made before,
// driven by clients; its answers to bad usage.
// Every wait is for an expected text, with a time-out; the only pauses are
// the quiet times the way out of transparent mode is made of.
#include <fcntl.h>
#include <pty.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/harness/program_in_pty.h"
#include "tests/harness/tncsim_process.h"

namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

constexpr auto kTimeout = 10s;

using terminal_test::read_into;
using terminal_test::remaining_ms;

// tncsim, ended by its process id.
class Tncsim : public terminal_test::TncsimProcess {
 public:
  explicit Tncsim(std::vector<std::string> args) : TncsimProcess(TNCSIM_PATH, std::move(args)) {}
};

int exit_code(int status) { return WIFEXITED(status) ? WEXITSTATUS(status) : -1; }

// A program on the serial line: raw bytes in and out of a pty.
class Client {
 public:
  explicit Client(const std::string& path) {
    fd_ = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
    owned_ = true;
    termios t{};
    if (fd_ >= 0 && ::tcgetattr(fd_, &t) == 0) {
      cfmakeraw(&t);
      ::tcsetattr(fd_, TCSANOW, &t);
    }
  }
  // On a descriptor someone else keeps and closes.
  explicit Client(int fd) : fd_(fd) {}
  ~Client() {
    if (owned_ && fd_ >= 0) ::close(fd_);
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

  // Sends a command line and returns all that came back up to the next prompt.
  std::string command(const std::string& line) {
    take();
    send(line + "\r");
    EXPECT_TRUE(wait_for("cmd:")) << line;
    return take();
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

  // Writes one byte after the other as a UART does, as fast as they are
  // taken, until none is for `quiet` (or `most` have gone); how many went.
  std::size_t fill(std::size_t most, std::chrono::milliseconds quiet) {
    std::size_t taken = 0;
    const char byte = 'x';
    while (taken < most) {
      if (::write(fd_, &byte, 1) == 1) {
        ++taken;
        continue;
      }
      pollfd p{fd_, POLLOUT, 0};
      if (::poll(&p, 1, static_cast<int>(quiet.count())) <= 0) break;
    }
    return taken;
  }

 private:
  template <typename Done>
  bool read_until(Done done) {
    return read_into(fd_, received_, done);
  }

  int fd_ = -1;
  bool owned_ = false;
  std::string received_;
};

TEST(TncsimEndToEnd, PairCarriesAConversationAndABinaryStream) {
  Tncsim sim({"--pair", "--rate", "115200", "--latency-ms", "5", "--guard-ms", "200"});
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
    c->take();
    c->send("TRANS\r");
    ASSERT_TRUE(c->wait_for("\r\n"));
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

  // Quiet time, three Ctrl-C, quiet time (the guard is 200 ms here). The
  // quiet time before is a wait no state stands for; the three go in one
  // write, so that a stall of this process cannot spread them past the
  // guard time (the unit tests try the spacings).
  std::this_thread::sleep_for(300ms);
  a.send("\x03\x03\x03");
  ASSERT_TRUE(a.wait_for("\r\ncmd:"));
  a.send("D\r");
  EXPECT_TRUE(a.wait_for("*** DISCONNECTED"));
  EXPECT_TRUE(b.wait_for("*** DISCONNECTED"));
}

// Two stations connected, the first one's program in transparent mode.
struct ConnectedPair {
  explicit ConnectedPair(const std::string& rate)
      : sim({"--pair", "--rate", rate, "--latency-ms", "5"}), paths(sim.paths(2)) {}
  void Connect() {
    ASSERT_EQ(paths.size(), 2u);
    a.emplace(paths[0]);
    b.emplace(paths[1]);
    ASSERT_TRUE(a->ok() && b->ok());
    a->send("\r");
    ASSERT_TRUE(a->wait_for("cmd:"));
    a->send("C QX2BBB\r");
    ASSERT_TRUE(a->wait_for("*** CONNECTED to QX2BBB\r\n"));
    ASSERT_TRUE(b->wait_for("*** CONNECTED to QX1AAA\r\n"));
    a->send("\x03");
    ASSERT_TRUE(a->wait_for("cmd:"));
    a->take();
    a->send("TRANS\r");
    ASSERT_TRUE(a->wait_for("\r\n"));
    b->take();
  }
  Tncsim sim;
  std::vector<std::string> paths;
  std::optional<Client> a, b;
};

// A station's buffer for the link is full at a few kilobytes (4096 and the
// frames under way) and then holds its program off, as CTS does: the
// kernel's buffers of the pty (tens of kilobytes) never fill.
TEST(TncsimEndToEnd, AFullStationHoldsItsProgramOffAndLosesNothing) {
  {
    ConnectedPair slow("1200");
    ASSERT_NO_FATAL_FAILURE(slow.Connect());
    const std::size_t taken = slow.a->fill(40000, 300ms);
    // What the writer gets in while tncsim turns round comes on top; the
    // kernel alone would take some 20 kB more.
    EXPECT_GE(taken, 4096u);
    EXPECT_LT(taken, 12000u);
  }
  // Held off and let go again and again, every byte arrives.
  ConnectedPair fast("38400");
  ASSERT_NO_FATAL_FAILURE(fast.Connect());
  std::string data(20000, '\0');
  for (std::size_t i = 0; i < data.size(); ++i) data[i] = static_cast<char>(i * 7 + i / 256);
  std::thread writer([&] { fast.a->send(data); });
  const std::string got = fast.b->receive(data.size());
  writer.join();
  EXPECT_TRUE(got == data) << got.size();
}

TEST(TncsimEndToEnd, SingleStationReachesItsRobotWithEchoOff) {
  Tncsim sim({"--pty", "--call", "QX3CCC", "--rate", "115200", "--latency-ms", "5"});
  const auto paths = sim.paths(1);
  ASSERT_EQ(paths.size(), 1u);
  Client a(paths[0]);
  ASSERT_TRUE(a.ok());
  EXPECT_EQ(a.command("MYCALL"), "\r\nMYCALL QX3CCC\r\ncmd:");
  a.command("ECHO ON");
  EXPECT_EQ(a.command("MYCALL"), "MYCALL\r\nMYCALL QX3CCC\r\ncmd:");
  a.command("ECHO OFF");
  a.send("C ROBOT\r");
  ASSERT_TRUE(a.wait_for("*** CONNECTED to ROBOT\r\n"));
  a.send("ping\r");
  EXPECT_TRUE(a.wait_for("ROBOT> ping\r"));
}

// The program's end of a pty made beforehand, as ravlin --com3=pty makes one.
class ProgramPty {
 public:
  ProgramPty() {
    termios raw{};
    cfmakeraw(&raw);
    char name[256] = {};
    if (::openpty(&master_, &slave_, name, &raw, nullptr) != 0) return;
    path_ = name;
    for (int fd : {master_, slave_}) ::fcntl(fd, F_SETFD, FD_CLOEXEC);
    ::fcntl(master_, F_SETFL, ::fcntl(master_, F_GETFL) | O_NONBLOCK);
  }
  ~ProgramPty() {
    close_slave();
    hang_up();
  }
  const std::string& path() const { return path_; }
  int master() const { return master_; }
  void close_slave() {
    if (slave_ >= 0) ::close(slave_);
    slave_ = -1;
  }
  void hang_up() {
    if (master_ >= 0) ::close(master_);
    master_ = -1;
  }

 private:
  int master_ = -1;
  int slave_ = -1;
  std::string path_;
};

TEST(TncsimEndToEnd, RunsOnAnExistingPtyUntilItHangsUp) {
  ProgramPty pty;
  ASSERT_FALSE(pty.path().empty());
  terminal_test::ScratchDir locks;
  const std::string lock_dir = "--lock-dir=" + locks.path().string();
  Tncsim sim({"--port=" + pty.path(), lock_dir, "--rate", "115200", "--latency-ms", "5"});
  ASSERT_EQ(sim.paths(1), std::vector<std::string>{pty.path()}) << sim.errors();
  pty.close_slave();  // tncsim holds it now
  Client program(pty.master());
  EXPECT_EQ(program.command("MYCALL"), "\r\nMYCALL QX1AAA\r\ncmd:");
  program.send("C ROBOT\r");
  ASSERT_TRUE(program.wait_for("*** CONNECTED to ROBOT\r\n"));
  program.send("ping\r");
  EXPECT_TRUE(program.wait_for("ROBOT> ping\r"));

  const std::string lock = locks.path().string() + "/LCK.." + pty.path().substr(5, 3) + "_" + pty.path().substr(9);
  Tncsim second({"--port=" + pty.path(), lock_dir});
  EXPECT_EQ(exit_code(second.wait_exit()), 1);
  EXPECT_EQ(second.errors(), "tncsim: " + pty.path() + " is in use by process " + std::to_string(sim.pid()) +
                                 " (lock file " + lock + ")\n");

  pty.hang_up();
  EXPECT_EQ(exit_code(sim.wait_exit()), 0);
  EXPECT_NE(sim.errors().find("tncsim: " + pty.path() + ": the other end hung up\n"), std::string::npos)
      << sim.errors();
}

TEST(TncsimEndToEnd, VersionAndHelpNameTheProgram) {
  Tncsim version({"--version"});
  EXPECT_EQ(exit_code(version.wait_exit()), 0);
  EXPECT_TRUE(version.output().starts_with("tncsim ")) << version.output();
  EXPECT_EQ(Tncsim::lines(version.output()), 1u);

  Tncsim help({"--help"});
  EXPECT_EQ(exit_code(help.wait_exit()), 0);
  EXPECT_NE(help.output().find("\nUsage: tncsim [OPTIONS]\n"), std::string::npos) << help.output();
  EXPECT_NE(help.output().find("--port"), std::string::npos);
  EXPECT_EQ(help.errors(), "");
  // Every row fits a terminal of 80 columns.
  std::istringstream rows(help.output());
  for (std::string row; std::getline(rows, row);) EXPECT_LE(row.size(), 80u) << row;
}

TEST(TncsimEndToEnd, BadUsageAndBadPortsGiveOneLine) {
  struct Case {
    std::vector<std::string> args;
    int exit;
    const char* message;  // part of the one line on standard error
  };
  const Case cases[] = {
      {{"--bogus"}, 2, "--bogus"},
      {{"stray"}, 2, "stray"},
      {{"--fax-width", "901"}, 2, "not a FAX width: 901"},
      {{"--pty", "--port=/dev/null"}, 2, "excludes"},
      {{"--pictures=/tmp", "--radio-audio=wav:/tmp/fax.wav"}, 2, "excludes"},
      {{"--radio-audio=mp3:/tmp/fax.mp3"}, 2, "expected alsa:DEVICE or wav:PATH"},
      {{"--port=/no/such/tty"}, 1, "tncsim: /no/such/tty: No such file or directory"},
      {{"--port=/dev/null"}, 1, "tncsim: /dev/null: not a serial device or pty"},
  };
  for (const Case& c : cases) {
    Tncsim sim(c.args);
    EXPECT_EQ(exit_code(sim.wait_exit()), c.exit) << c.args[0];
    const std::string errors = sim.errors();
    EXPECT_TRUE(errors.starts_with("tncsim: ")) << errors;
    EXPECT_NE(errors.find(c.message), std::string::npos) << errors;
    EXPECT_EQ(Tncsim::lines(errors), 1u) << errors;
    EXPECT_EQ(sim.output(), "") << c.args[0];
  }
}

}  // namespace
