#include "tests/support/pair_station.h"

namespace headless {

PairStation::PairStation(pc::VirtualClock& clock, std::unique_ptr<host::serial::SimulatedModem> modem, int com)
    : pc({.clock = &clock}), ports(pc.machine()), line(std::move(modem)), drives(pc), com(com) {
  drives.mount('C', tree.path());
  ports.com(com).connect(&line);
}

PairStation::~PairStation() {
  if (!pc.finished()) {
    pc.machine().request_exit(0);
    pc.join();
  }
  ports.com(com).connect(nullptr);
}

}  // namespace headless
