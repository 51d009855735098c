#include "tests/harness/program_in_pty.h"

#include <gtest/gtest.h>
#include <pty.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include "tests/harness/child_end.h"

namespace terminal_test {

namespace {

// What a shell leaves a terminal in: canonical input with echo and signals.
termios shell_modes() {
  termios sane{};
  sane.c_iflag = ICRNL | IXON | BRKINT | IUTF8;
  sane.c_oflag = OPOST | ONLCR;
  sane.c_cflag = CS8 | CREAD | B38400;
  sane.c_lflag = ICANON | ECHO | ECHOE | ECHOK | ISIG | IEXTEN;
  sane.c_cc[VINTR] = 3;
  sane.c_cc[VQUIT] = 0x1C;
  sane.c_cc[VERASE] = 0x7F;
  sane.c_cc[VEOF] = 4;
  sane.c_cc[VMIN] = 1;
  sane.c_cc[VSUSP] = 0x1A;
  sane.c_cc[VSTART] = 0x11;
  sane.c_cc[VSTOP] = 0x13;
  cfsetspeed(&sane, B38400);
  return sane;
}

}  // namespace

ScratchDir::ScratchDir() {
  std::string dir_template = (std::filesystem::temp_directory_path() / "suite-pty-XXXXXX").string();
  if (::mkdtemp(dir_template.data()) != nullptr) path_ = dir_template;
}

ScratchDir::~ScratchDir() {
  std::error_code ignored;
  if (!path_.empty()) std::filesystem::remove_all(path_, ignored);
}

ProgramInPty::ProgramInPty(const ProgramSetup& setup,
                           const std::function<void(const std::filesystem::path& dir)>& prepare)
    : probe(setup.rows, setup.cols) {
  if (setup.dir.empty()) {
    own_dir_.emplace();
    dir_ = own_dir_->path();
    if (prepare && !dir_.empty()) prepare(dir_);
  } else {
    dir_ = setup.dir;
  }
  start(setup);
}

void ProgramInPty::start(const ProgramSetup& setup) {
  winsize ws{};
  ws.ws_row = static_cast<unsigned short>(setup.rows);
  ws.ws_col = static_cast<unsigned short>(setup.cols);
  termios sane = shell_modes();
  // Everything the child needs is made before the fork.
  std::vector<std::string> argv_text{setup.path};
  argv_text.insert(argv_text.end(), setup.args.begin(), setup.args.end());
  std::vector<char*> argv;
  for (std::string& a : argv_text) argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_ = forkpty(&master_, nullptr, &sane, &ws);
  if (pid_ == 0) {
    if (dir_.empty() || ::chdir(dir_.c_str()) != 0) _exit(126);
    if (setup.before_exec) setup.before_exec();
    setenv("TERM", "xterm-256color", 1);
    setenv("LC_ALL", "C.UTF-8", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    for (const auto& [name, value] : setup.env) setenv(name.c_str(), value.c_str(), 1);
    execv(setup.path.c_str(), argv.data());
    _exit(127);
  }
  tcgetattr(master_, &before_);
}

ProgramInPty::~ProgramInPty() {
  if (pid_ > 0 && !reaped_) {
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
  }
  if (master_ >= 0) close(master_);
}

bool ProgramInPty::wait_for(const std::string& text, std::chrono::milliseconds timeout) {
  return probe.read_until(master_, [&] { return probe.screen_contains(text); }, timeout);
}

bool ProgramInPty::wait_until(const std::function<bool()>& pred, std::chrono::milliseconds timeout) {
  return probe.read_until(master_, pred, timeout);
}

void ProgramInPty::type(const std::string& bytes) {
  [[maybe_unused]] auto n = write(master_, bytes.data(), bytes.size());
}

void ProgramInPty::drain(std::chrono::milliseconds time) {
  probe.read_until(master_, [] { return false; }, time);
}

void ProgramInPty::signal(int sig) { kill(pid_, sig); }

int ProgramInPty::wait_exit(std::chrono::milliseconds timeout) {
  probe.read_to_end(master_, timeout);
  int status = -1;
  if (!ChildEnded(pid_, timeout, &status)) {
    ADD_FAILURE() << "the program did not end";
    kill(pid_, SIGKILL);
    waitpid(pid_, &status, 0);
  }
  reaped_ = true;
  return status;
}

void ProgramInPty::resize(int rows, int cols) {
  winsize ws{};
  ws.ws_row = static_cast<unsigned short>(rows);
  ws.ws_col = static_cast<unsigned short>(cols);
  ioctl(master_, TIOCSWINSZ, &ws);
}

termios ProgramInPty::modes() {
  termios t{};
  tcgetattr(master_, &t);
  return t;
}

void ProgramInPty::expect_restored() {
  EXPECT_TRUE(probe.cursor_visible());
  EXPECT_FALSE(probe.alt_screen());
  EXPECT_EQ(probe.cursor_shape(), VTERM_PROP_CURSORSHAPE_BLOCK);
  const termios now = modes();
  EXPECT_EQ(now.c_lflag & (ICANON | ECHO | ISIG | IEXTEN), before_.c_lflag & (ICANON | ECHO | ISIG | IEXTEN));
  EXPECT_EQ(now.c_iflag & (ICRNL | IXON), before_.c_iflag & (ICRNL | IXON));
  EXPECT_EQ(now.c_oflag & OPOST, before_.c_oflag & OPOST);
}

std::vector<std::string> ProgramInPty::text_rows() {
  std::vector<std::string> rows;
  for (int r = 0; r < probe.rows(); ++r) {
    std::string text = probe.row_text(r);
    while (!text.empty() && text.back() == ' ') text.pop_back();
    if (!text.empty()) rows.push_back(text);
  }
  return rows;
}

}  // namespace terminal_test
