#pragma once
// The first megabyte of the PC's address space, addressed as segment:offset.
// Regions that are not plain RAM (the EGA planes, the live tick count) are
// served by a MemoryDevice mapped over them; programs reach those through
// peek and poke, and may use raw() only on plain RAM such as text memory.
#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "pc/zeroed.h"

namespace pc {

constexpr std::uint32_t kMemorySize = 0x100000;

constexpr std::uint32_t linear(std::uint16_t seg, std::uint16_t off) {
  return ((static_cast<std::uint32_t>(seg) << 4) + off) & (kMemorySize - 1);
}

class MemoryDevice {
 public:
  virtual ~MemoryDevice() = default;
  virtual std::uint8_t read(std::uint32_t addr) = 0;
  virtual void write(std::uint32_t addr, std::uint8_t value) = 0;
};

class Memory {
 public:
  Memory();

  // The accesses every character a program writes takes (the cell, the
  // cursor in the data area) are inlined into their callers.
  [[gnu::always_inline]] std::uint8_t peek(std::uint16_t seg, std::uint16_t off) { return read8(linear(seg, off)); }
  [[gnu::always_inline]] void poke(std::uint16_t seg, std::uint16_t off, std::uint8_t v) { write8(linear(seg, off), v); }
  std::uint16_t peekw(std::uint16_t seg, std::uint16_t off);
  void pokew(std::uint16_t seg, std::uint16_t off, std::uint16_t v);

  [[gnu::always_inline]] std::uint8_t read8(std::uint32_t addr) {
    addr &= kMemorySize - 1;
    if (addr - devices_begin_ < devices_span_) [[unlikely]] {
      if (MemoryDevice* d = device_at(addr)) return d->read(addr);
    }
    return ram_[addr];
  }
  [[gnu::always_inline]] void write8(std::uint32_t addr, std::uint8_t v) {
    addr &= kMemorySize - 1;
    if (addr - devices_begin_ < devices_span_) [[unlikely]] {
      if (MemoryDevice* d = device_at(addr)) return d->write(addr, v);
    }
    ram_[addr] = v;
  }
  void read_block(std::uint32_t addr, void* dst, std::size_t n);
  void write_block(std::uint32_t addr, const void* src, std::size_t n);
  void fill(std::uint32_t addr, std::uint8_t v, std::size_t n);

  // Plain RAM only; the span must not cross a mapped device.
  std::uint8_t* raw(std::uint32_t addr) { return &ram_[addr & (kMemorySize - 1)]; }
  // Whether [addr, addr + n) lies clear of every mapped device (a slot may
  // hold none, so false is no proof of one).
  [[gnu::always_inline]] bool plain(std::uint32_t addr, std::uint32_t n) const {
    return addr + n <= devices_begin_ || addr >= devices_begin_ + devices_span_;
  }

  // Maps a device over [begin, end), in 16-byte paragraphs; nullptr unmaps.
  void map(std::uint32_t begin, std::uint32_t end, MemoryDevice* device);

 private:
  MemoryDevice* device_at(std::uint32_t addr) const { return devices_[(addr & (kMemorySize - 1)) >> 4]; }

  ZeroedArray<std::uint8_t> ram_;
  ZeroedArray<MemoryDevice*> devices_;  // per paragraph
  // The addresses from the first mapped paragraph to the end of the last:
  // text memory and the data area, outside them, need no look-up.
  std::uint32_t devices_begin_ = 0;
  std::uint32_t devices_span_ = 0;
  std::size_t mapped_ = 0;  // paragraphs with a device
};

// Addresses in the BIOS data area (segment 40h).
namespace bda {
constexpr std::uint16_t kSegment = 0x40;
constexpr std::uint16_t kComBase = 0x00;       // 4 words
constexpr std::uint16_t kLptBase = 0x08;       // 3 words
constexpr std::uint16_t kEquipment = 0x10;
constexpr std::uint16_t kVideoMode = 0x49;
constexpr std::uint16_t kColumns = 0x4A;
constexpr std::uint16_t kPageSize = 0x4C;
constexpr std::uint16_t kPageOffset = 0x4E;
constexpr std::uint16_t kCursorPos = 0x50;     // 8 words, column then row
constexpr std::uint16_t kCursorShape = 0x60;   // end line, then start line
constexpr std::uint16_t kActivePage = 0x62;
constexpr std::uint16_t kCrtcBase = 0x63;
constexpr std::uint16_t kModeControl = 0x65;
constexpr std::uint16_t kPalette = 0x66;
constexpr std::uint16_t kTicks = 0x6C;         // dword
constexpr std::uint16_t kMidnight = 0x70;
constexpr std::uint16_t kRows = 0x84;          // rows - 1
}  // namespace bda

}  // namespace pc
