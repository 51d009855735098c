#include <gtest/gtest.h>

#include "pc/console.h"
#include "tests/support/headless.h"

namespace {

// A device on IRQ 4 that holds its line up until the handler serves it,
// as a UART does until its received byte is read.
thread_local int handled = 0;
void raise_irq4() { pc::this_pc().pic().set_line(4, true); }
void serve_irq4() {
  ++handled;
  pc::this_pc().pic().set_line(4, false);
}
void count_irq4() {
  serve_irq4();
  pc::this_pc().out(0x20, 0x20);
}

TEST(Interrupts, HeldInsideGuardAndDeliveredAfterIt) {
  headless::HeadlessPc pc;
  int inside = -1, after = -1;
  pc.start([&] {
    auto& m = pc::this_pc();
    m.set_vector(0x0C, count_irq4);
    m.out(0x21, m.in(0x21) & ~0x10);
    {
      pc::InterruptGuard guard;
      raise_irq4();
      m.in(0x3DA);  // accesses inside the guard deliver nothing
      m.ticks();
      inside = handled;
    }
    after = handled;
    return 0;
  });
  EXPECT_EQ(pc.join(), 0);
  EXPECT_EQ(inside, 0);
  EXPECT_EQ(after, 1);
}

TEST(Interrupts, AProgramThatOnlyWritesCharactersLetsThemIn) {
  // A direct screen write is no BIOS call; a run of them still lets a
  // pending interrupt in within a few characters.
  headless::HeadlessPc pc;
  int written = -1, served = -1;
  pc.start([&] {
    auto& m = pc::this_pc();
    m.set_vector(0x0C, count_irq4);
    m.out(0x21, m.in(0x21) & ~0x10);
    raise_irq4();
    for (written = 0; written < 100 && handled == 0; ++written) m.crt().write('x');
    served = handled;
    return 0;
  });
  EXPECT_EQ(pc.join(), 0);
  EXPECT_EQ(served, 1);
  EXPECT_LE(written, 16);
}

TEST(Interrupts, MaskedIrqWaitsForUnmask) {
  headless::HeadlessPc pc;
  int masked = -1, unmasked = -1;
  pc.start([&] {
    auto& m = pc::this_pc();
    m.set_vector(0x0C, count_irq4);
    m.out(0x21, 0xFF);
    raise_irq4();
    m.in(0x3DA);
    masked = handled;
    m.out(0x21, 0xEF);  // the latched request goes through once unmasked
    unmasked = handled;
    return 0;
  });
  pc.join();
  EXPECT_EQ(masked, 0);
  EXPECT_EQ(unmasked, 1);
}

TEST(Interrupts, NoSecondDeliveryBeforeEndOfInterrupt) {
  headless::HeadlessPc pc;
  int before_eoi = -1, after_eoi = -1;
  pc.start([&] {
    auto& m = pc::this_pc();
    m.set_vector(0x0C, serve_irq4);  // forgets the EOI
    m.out(0x21, 0xEF);
    raise_irq4();
    m.in(0x3DA);
    raise_irq4();
    m.in(0x3DA);
    before_eoi = handled;
    m.out(0x20, 0x20);
    after_eoi = handled;
    return 0;
  });
  pc.join();
  EXPECT_EQ(before_eoi, 1);
  EXPECT_EQ(after_eoi, 2);
}

TEST(Interrupts, AnExitRequestedDuringAGuardEndsTheProgramAfterIt) {
  // The handler that the guard's end delivers touches ports while an exit
  // is pending: the exit must wait for an access outside the handler, not
  // unwind through the guard's destructor.
  headless::HeadlessPc pc;
  int after_guard = -1;
  pc.start([&] {
    auto& m = pc::this_pc();
    m.set_vector(0x0C, count_irq4);
    m.out(0x21, 0xEF);
    {
      pc::InterruptGuard guard;
      raise_irq4();
      m.request_exit(7);
    }
    after_guard = handled;
    m.in(0x3DA);  // the exit happens here
    return 0;
  });
  EXPECT_EQ(pc.join(), 7);
  EXPECT_EQ(after_guard, 1);
}

}  // namespace

// A handler that runs while the program looks elsewhere (here at a port)
// leaves it work: its next idle call returns at once instead of sleeping
// to the next second; the one after that sleeps again.
TEST(Interrupts, AnIdleCallAfterAHandlerRanReturnsAtOnce) {
  headless::HeadlessPc pc;
  pc::Micros first = -1, second = -1;
  int served = 0;
  pc.start([&] {
    auto& m = pc::this_pc();
    m.set_vector(0x0C, count_irq4);
    m.out(0x21, m.in(0x21) & ~0x10);
    raise_irq4();
    m.in(0x3DA);  // delivered here
    const pc::Micros t0 = m.clock().now();
    m.idle();
    first = m.clock().now() - t0;
    const pc::Micros t1 = m.clock().now();
    m.idle();
    second = m.clock().now() - t1;
    served = handled;
    return 0;
  });
  pc.run_for(2'000'000);
  EXPECT_EQ(pc.join(), 0);
  EXPECT_EQ(served, 1);
  EXPECT_EQ(first, 0);
  EXPECT_GT(second, 0);
}
