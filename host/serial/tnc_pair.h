#pragma once
// Two simulated TNC stations joined by the simulator's radio link, one end
// for each of two machines: two programs in one process, each on its own
// thread, talking station to station on one clock.
#include <memory>

#include "host/serial/sim_line.h"
#include "tnc/simulator.h"

namespace host::serial {

struct StationPair {
  std::unique_ptr<SimulatedModem> first;
  std::unique_ptr<SimulatedModem> second;
};

StationPair make_station_pair(const tnc::StationConfig& first, const tnc::StationConfig& second,
                              const tnc::LinkConfig& link = {});

}  // namespace host::serial
