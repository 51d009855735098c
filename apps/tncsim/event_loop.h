// Runs a simulator in real time: its stations on their ports, poll() until
// input or the next deadline, so an idle simulator uses no CPU.
#pragma once

#include <cstddef>
#include <vector>

#include "apps/tncsim/station_port.h"
#include "tnc/simulator.h"

namespace tncsim {

// A TNC drops CTS short of full, so that what is on the wire by then still
// fits; each station's buffer has this much more than its CTS takes. Here
// that is what the program wrote into the pty before its output stopped:
// taken at once, those bytes arrive when they were sent. Left in the pty
// until the link made room, they would reach the station seconds late,
// right before what the program sent after a quiet time (the three Ctrl-C
// out of transparent mode, which would then not count).
inline constexpr std::size_t kInFlightRoom = 1024;

// SIGINT and SIGTERM end the loop, at its start when they came before: in
// place before the ports are announced, a stop right after ends it in good
// order too (an existing port's settings back, its lock gone).
void install_stop_signals();

// Until SIGINT or SIGTERM (0), a port that hangs up (0: the program at its
// other end has gone) or one that fails (1); returns the exit code.
// wake_fd: an eventfd that another thread writes when the simulator has
// something to do (radio audio arrived), or -1.
int run_event_loop(tnc::Simulator& sim, std::vector<StationPort*> ports, int wake_fd = -1);

}  // namespace tncsim
