#pragma once
// The receiving side of a program, for the serial benchmarks: COM1's
// received-data interrupts into a handler's 5120-byte ring, with RTS held
// down near full and raised again once there is room, as the programs run it.
#include <cstddef>
#include <cstdint>

#include "pc/machine.h"

namespace bench {

// Installs the handler and opens COM1 at 115200 8N1 with DTR, RTS and OUT2.
void open_ring_port(pc::Machine& machine);
// Takes what the handler stored until n bytes came, idling while none wait.
void receive_into_ring(pc::Machine& machine, std::size_t n);
// The sum of every byte taken, to check that nothing was lost.
std::uint64_t ring_sum();

}  // namespace bench
