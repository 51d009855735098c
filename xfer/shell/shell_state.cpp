#include "xfer/shell/shell_state.h"

#include "pc/dos/dos.h"
#include "xfer/shell/station_config.h"

namespace xfer {

namespace {
thread_local ShellState state;
}  // namespace

ShellState& shell() { return state; }

void reset_shell() { state = ShellState{}; }

std::string own_call() { return call_sign(config()); }

void read_current_dir() {
  std::string path = pc::dos::current_path().value;
  if (path.size() > kPathMax) path.resize(kPathMax);
  state.current_dir = path;
}

}  // namespace xfer
