// Two terminals in one process, each on its own PC and thread, joined by a
// pair of simulated TNC stations on one virtual clock.
#include <gtest/gtest.h>

#include "host/serial/tnc_pair.h"
#include "pc/uart.h"
#include "terminal/core/startup.h"
#include "tests/support/drives.h"
#include "tests/support/headless.h"

namespace {

// One station: the program, its COM3 on one end of the pair, a drive C:.
struct Station {
  Station(pc::VirtualClock& clock, std::unique_ptr<host::serial::SimulatedModem> modem)
      : pc({.clock = &clock}), ports(pc.machine()), line(std::move(modem)), drives(pc) {
    drives.mount('C', tree.path());
    ports.com(3).connect(&line);
    pc.machine().set_args({"B"});
  }
  ~Station() { ports.com(3).connect(nullptr); }
  bool shows(std::string_view text) { return pc.screen().find(text) != std::string::npos; }

  headless::HeadlessPc pc;
  pc::SerialPorts ports;
  host::serial::SimLine line;
  headless::TempTree tree;
  headless::Drives drives;
};

TEST(TwoStations, OneTerminalConnectsToTheOtherAndTheirLinesCross) {
  pc::VirtualClock clock;
  tnc::StationConfig a, b;
  a.mycall = "QX1AAA";
  b.mycall = "QX2BBB";
  auto pair = host::serial::make_station_pair(a, b, {.bit_rate = 9600, .latency = 20'000});
  Station first(clock, std::move(pair.first)), second(clock, std::move(pair.second));
  first.pc.start([] { return core::RavlinMain(); });
  second.pc.start([] { return core::RavlinMain(); });
  ASSERT_TRUE(first.pc.settle());

  first.pc.key(pc::scan::f(1));  // the TNC's command mode
  first.pc.type("C QX2BBB\r");
  ASSERT_TRUE(first.pc.run_for(5'000'000));
  EXPECT_TRUE(first.shows("*** CONNECTED to QX2BBB")) << first.pc.screen();
  EXPECT_TRUE(second.shows("*** CONNECTED to QX1AAA")) << second.pc.screen();

  first.pc.type("hello from the first\r");
  second.pc.type("and back from the second\r");
  ASSERT_TRUE(first.pc.run_for(5'000'000));
  EXPECT_TRUE(second.shows("hello from the first")) << second.pc.screen();
  EXPECT_TRUE(first.shows("and back from the second")) << first.pc.screen();
}

}  // namespace
