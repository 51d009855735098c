#pragma once
// The built-in TNC simulator as a simulated modem: one station with its
// robot, driven on the PC's clock. It is what `sim` and an unset COM port
// get unless another simulator factory was registered.
#include <memory>

#include "host/serial/sim_line.h"

namespace host::serial {

std::unique_ptr<SimulatedModem> make_builtin_station(int com);

}  // namespace host::serial
