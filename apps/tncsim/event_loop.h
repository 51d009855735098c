// Runs a simulator in real time: its stations on ptys, poll() until input
// or the next deadline, so an idle simulator uses no CPU.
#pragma once

#include <vector>

#include "apps/tncsim/pty_port.h"
#include "tnc/simulator.h"

namespace tncsim {

// Until SIGINT or SIGTERM; returns the exit code.
int run_event_loop(tnc::Simulator& sim, std::vector<PtyPort*> ports);

}  // namespace tncsim
