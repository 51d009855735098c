#include "bench/support/ring_driver.h"

namespace bench {

namespace {

constexpr std::uint16_t kBase = 0x3F8;
constexpr std::size_t kRingSize = 5120;

struct Ring {
  std::uint8_t buf[kRingSize];
  std::size_t head = 0, tail = 0, count = 0;
  bool rts_held = false;
  std::uint64_t sum = 0;
} ring;

void handler() {
  pc::Machine& m = pc::this_pc();
  for (std::uint8_t id; (id = m.in(kBase + 2)) != 0x01;) {
    if (id == 0x04) {
      ring.buf[ring.head] = m.in(kBase);
      ring.head = (ring.head + 1) % kRingSize;
      if (++ring.count > 4900 && !ring.rts_held) {
        m.out(kBase + 4, 0x08);  // hold the peer off
        ring.rts_held = true;
      }
    } else if (id == 0x06) {
      m.in(kBase + 5);
    } else if (id == 0x00) {
      m.in(kBase + 6);
    }
  }
  m.out(0x20, 0x20);
}

}  // namespace

void open_ring_port(pc::Machine& m) {
  m.set_vector(0x0C, handler);
  m.out(kBase + 3, 0x80);
  m.out(kBase + 1, 0x00);
  m.out(kBase + 0, 0x01);  // 115200
  m.out(kBase + 3, 0x03);
  m.out(kBase + 4, 0x0B);
  m.out(kBase + 1, 0x0D);
  m.out(0x21, static_cast<std::uint8_t>(m.in(0x21) & ~0x10));
}

void receive_into_ring(pc::Machine& machine, std::size_t n) {
  std::size_t taken = 0;
  while (taken < n) {
    if (ring.count == 0) {
      machine.idle();
      continue;
    }
    {
      pc::InterruptGuard guard;
      while (ring.count > 0) {
        ring.sum += ring.buf[ring.tail];
        ring.tail = (ring.tail + 1) % kRingSize;
        --ring.count;
        ++taken;
      }
    }
    if (ring.rts_held) {
      machine.out(kBase + 4, 0x0B);
      ring.rts_held = false;
    }
  }
}

std::uint64_t ring_sum() { return ring.sum; }

}  // namespace bench
