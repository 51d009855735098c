#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

#include "host/app.h"
#include "host/signals.h"
#include "pc/exit_hooks.h"

namespace {

int hook_fd = -1;
void write_digit(void* arg) {
  const char c = static_cast<char>('0' + reinterpret_cast<std::intptr_t>(arg));
  [[maybe_unused]] ssize_t n = write(hook_fd, &c, 1);
}

std::string read_all(int fd) {
  std::string out;
  char buf[64];
  ssize_t n;
  while ((n = read(fd, buf, sizeof buf)) > 0) out.append(buf, static_cast<std::size_t>(n));
  return out;
}

struct Child {
  pid_t pid;
  int out;  // what the hooks wrote
  int ready;  // one byte once the child is running its program
};

// Runs body in a child process whose hooks write digits to a pipe.
template <typename Body>
Child spawn(Body body) {
  int hooks[2], ready[2];
  EXPECT_EQ(pipe(hooks), 0);
  EXPECT_EQ(pipe(ready), 0);
  const pid_t pid = fork();
  if (pid == 0) {
    close(hooks[0]);
    close(ready[0]);
    hook_fd = hooks[1];
    body(ready[1]);
    _exit(0);
  }
  close(hooks[1]);
  close(ready[1]);
  return {pid, hooks[0], ready[0]};
}

TEST(ExitHooks, RunNewestFirstAndOnlyOnce) {
  pc::ExitHooks hooks;
  std::string order;
  hooks.add([&] { order += '1'; });
  const auto two = hooks.add([&] { order += '2'; });
  hooks.add([&] { order += '3'; });
  hooks.remove(two);
  hooks.run_all();
  hooks.run_all();
  EXPECT_EQ(order, "31");
}

TEST(ExitHooks, FatalSignalRunsTheFatalHooksInReverseAndStillDies) {
  Child c = spawn([](int ready) {
    host::install_signal_handlers([](int) {});
    for (std::intptr_t i = 1; i <= 3; ++i) pc::add_fatal_hook(write_digit, reinterpret_cast<void*>(i));
    close(ready);
    raise(SIGSEGV);
  });
  int status = 0;
  ASSERT_EQ(waitpid(c.pid, &status, 0), c.pid);
  EXPECT_EQ(read_all(c.out), "321");
  ASSERT_TRUE(WIFSIGNALED(status));
  EXPECT_EQ(WTERMSIG(status), SIGSEGV);
}

TEST(ExitHooks, TerminationSignalsEndTheProgramThroughItsHooks) {
  for (int sig : {SIGTERM, SIGHUP}) {
    Child c = spawn([](int ready) {
      host::App app({"hooktest", "exit hook test"});
      const char* argv[] = {"hooktest", "--config=/dev/null"};
      const int code = app.run(2, argv, [ready] {
        auto& hooks = pc::this_pc().exit_hooks();
        for (std::intptr_t i = 1; i <= 3; ++i) hooks.add([i] { write_digit(reinterpret_cast<void*>(i)); });
        close(ready);
        for (;;) pc::this_pc().idle();
        return 0;
      });
      _exit(code);
    });
    char b;
    EXPECT_EQ(read(c.ready, &b, 1), 0);  // closed: the program is idling
    kill(c.pid, sig);
    int status = 0;
    ASSERT_EQ(waitpid(c.pid, &status, 0), c.pid);
    EXPECT_EQ(read_all(c.out), "321") << sig;
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 128 + sig);
  }
}

}  // namespace
