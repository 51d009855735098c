#pragma once
// One program's machine at one end of the simulated station pair: its PC on
// the clock both share, a COM port on its station and a drive C: on a
// temporary tree.
#include <memory>
#include <string_view>

#include "host/serial/sim_line.h"
#include "pc/uart.h"
#include "tests/support/drives.h"
#include "tests/support/headless.h"

namespace headless {

struct PairStation {
  PairStation(pc::VirtualClock& clock, std::unique_ptr<host::serial::SimulatedModem> modem, int com);
  // Asks a program still running to end first.
  ~PairStation();
  PairStation(const PairStation&) = delete;
  PairStation& operator=(const PairStation&) = delete;
  bool shows(std::string_view text) { return pc.screen().find(text) != std::string::npos; }

  HeadlessPc pc;
  pc::SerialPorts ports;
  host::serial::SimLine line;
  TempTree tree;
  Drives drives;
  int com;
};

}  // namespace headless
