#pragma once
// Two simulated TNC stations joined by the simulator's radio link, one end
// for each of two machines: two programs in one process, each on its own
// thread, talking station to station on one clock.
#include <cstdint>
#include <functional>
#include <memory>

#include "host/serial/sim_line.h"
#include "tnc/simulator.h"

namespace host::serial {

struct StationPair {
  std::unique_ptr<SimulatedModem> first;
  std::unique_ptr<SimulatedModem> second;
  // For tests: exclusive-ors mask into a data byte on its way from one
  // station (0 first, 1 second), counted from the next byte it sends.
  std::function<void(int from, std::uint64_t ahead, std::uint8_t mask)> corrupt;
};

StationPair make_station_pair(const tnc::StationConfig& first, const tnc::StationConfig& second,
                              const tnc::LinkConfig& link = {});

}  // namespace host::serial
