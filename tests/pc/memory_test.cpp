#include <gtest/gtest.h>

#include <cstdint>

#include "pc/memory.h"

namespace {

// Answers reads with its own tag and keeps the last write.
struct TaggedDevice : pc::MemoryDevice {
  explicit TaggedDevice(std::uint8_t tag) : tag(tag) {}
  std::uint8_t read(std::uint32_t) override { return tag; }
  void write(std::uint32_t addr, std::uint8_t value) override {
    last_addr = addr;
    last_value = value;
  }
  std::uint8_t tag;
  std::uint32_t last_addr = 0;
  std::uint8_t last_value = 0;
};

// Reads and writes reach the device mapped at the address, and RAM around
// and between the devices, as devices come and go.
TEST(Memory, AccessesReachTheDeviceMappedThereAndRamElsewhere) {
  pc::Memory m;
  TaggedDevice low(0xA1), high(0xB2);
  for (std::uint32_t a : {0x00400u, 0x9FFF0u, 0xA8000u, 0xB8000u, 0xC0000u}) m.write8(a, 0x55);

  m.map(0xA0000, 0xA8000, &low);
  m.map(0xB0000, 0xB8000, &high);
  EXPECT_EQ(m.read8(0xA0000), 0xA1);
  EXPECT_EQ(m.read8(0xA7FFF), 0xA1);
  EXPECT_EQ(m.read8(0xA8000), 0x55);  // between the two
  EXPECT_EQ(m.read8(0xB0010), 0xB2);
  EXPECT_EQ(m.read8(0xB8000), 0x55);  // text memory, past both
  EXPECT_EQ(m.read8(0x00400), 0x55);  // the data area, before both
  m.write8(0xB0020, 0x77);
  EXPECT_EQ(high.last_addr, 0xB0020u);
  EXPECT_EQ(high.last_value, 0x77);
  m.write8(0x9FFF0, 0x66);
  EXPECT_EQ(m.read8(0x9FFF0), 0x66);

  m.map(0xA0000, 0xA8000, nullptr);
  EXPECT_EQ(m.read8(0xA0000), 0x00);  // RAM again (never written)
  EXPECT_EQ(m.read8(0xB0010), 0xB2);
  m.map(0xB0000, 0xB8000, nullptr);
  EXPECT_EQ(m.read8(0xB0010), 0x00);
  m.write_block(0xB0000, "ab", 2);  // a block copy once nothing is mapped
  EXPECT_EQ(m.read8(0xB0001), 'b');
}

}  // namespace
