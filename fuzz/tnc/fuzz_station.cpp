// Two simulated stations on a link, driven by a script of program bytes,
// clock steps and RTS changes: whatever a program sends, the station must
// neither crash nor stall (advance() must always come back).
#include <array>
#include <cstddef>
#include <cstdint>

#include "tnc/simulator.h"

namespace {

tnc::StationConfig config(const char* call) {
  tnc::StationConfig c;
  c.mycall = call;
  c.robot.idle_timeout = tnc::seconds(5);
  c.pictures.lead_in = tnc::millis(100);
  c.pictures.fax_burst_gap = tnc::millis(500);
  return c;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  tnc::Simulator sim({config("QX1AAA"), config("QX2BBB")});
  tnc::Micros now = 0;
  std::array<std::uint8_t, 256> out{};
  // Each step: an opcode byte, then its argument.
  for (std::size_t i = 0; i + 1 < size; i += 2) {
    const std::uint8_t op = data[i];
    const std::uint8_t arg = data[i + 1];
    tnc::Station& station = sim.station(op & 1);
    sim.advance(now);
    switch ((op >> 1) & 3) {
      case 0:
        now += static_cast<tnc::Micros>(arg) * tnc::millis(20);
        break;
      case 1:
        station.from_program({&arg, 1}, now);
        break;
      case 2:
        station.set_rts((arg & 1) != 0);
        break;
      case 3:
        while (station.to_program(out, now) > 0) sim.advance(now);
        break;
    }
  }
  sim.advance(now + tnc::seconds(60));
  return 0;
}
