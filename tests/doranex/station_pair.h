#pragma once
// Two transfer programs in one process, each on its own PC and thread,
// joined by a pair of simulated TNC stations on one virtual clock.
#include <memory>
#include <string>
#include <string_view>

#include "host/serial/tnc_pair.h"
#include "pc/uart.h"
#include "tests/doranex/doranex_fixture.h"
#include "tests/support/drives.h"
#include "tests/support/headless.h"
#include "xfer/shell/main_screen.h"
#include "xfer/shell/station_config.h"

namespace doranex_test {

// One station: the program with its record in DORANEX.CFG, its COM1 on one
// end of the pair, drive C: on a tree of its own.
struct Station {
  Station(pc::VirtualClock& clock, std::unique_ptr<host::serial::SimulatedModem> modem, const xfer::StationConfig& c,
          pc::Adapter adapter = pc::Adapter::Vga)
      : pc({.adapter = adapter, .clock = &clock}), ports(pc.machine()), line(std::move(modem)), drives(pc) {
    tree.write("DORANEX.CFG", config_bytes(c));
    drives.mount('C', tree.path());
    ports.com(1).connect(&line);
  }
  ~Station() { ports.com(1).connect(nullptr); }
  bool shows(std::string_view text) { return pc.screen().find(text) != std::string::npos; }

  headless::HeadlessPc pc;
  pc::SerialPorts ports;
  host::serial::SimLine line;
  headless::TempTree tree;
  headless::Drives drives;
};

inline xfer::StationConfig station_config(const char* call) {
  xfer::StationConfig c = xfer::default_config();
  xfer::set_call_sign(c, call);
  return c;
}

}  // namespace doranex_test
