#include "pc/memory.h"

#include <algorithm>
#include <cstring>

namespace pc {

Memory::Memory() : ram_(kMemorySize), devices_(kMemorySize >> 4) {}

std::uint16_t Memory::peekw(std::uint16_t seg, std::uint16_t off) {
  return static_cast<std::uint16_t>(peek(seg, off) | (peek(seg, static_cast<std::uint16_t>(off + 1)) << 8));
}

void Memory::pokew(std::uint16_t seg, std::uint16_t off, std::uint16_t v) {
  poke(seg, off, static_cast<std::uint8_t>(v));
  poke(seg, static_cast<std::uint16_t>(off + 1), static_cast<std::uint8_t>(v >> 8));
}

void Memory::read_block(std::uint32_t addr, void* dst, std::size_t n) {
  auto* out = static_cast<std::uint8_t*>(dst);
  for (std::size_t i = 0; i < n; ++i) out[i] = read8(static_cast<std::uint32_t>(addr + i));
}

void Memory::write_block(std::uint32_t addr, const void* src, std::size_t n) {
  const auto* in = static_cast<const std::uint8_t*>(src);
  addr &= kMemorySize - 1;
  if (addr + n <= kMemorySize && (addr + n <= devices_begin_ || addr >= devices_begin_ + devices_span_)) {
    std::memcpy(&ram_[addr], in, n);
    return;
  }
  for (std::size_t i = 0; i < n; ++i) write8(static_cast<std::uint32_t>(addr + i), in[i]);
}

void Memory::fill(std::uint32_t addr, std::uint8_t v, std::size_t n) {
  for (std::size_t i = 0; i < n; ++i) write8(static_cast<std::uint32_t>(addr + i), v);
}

void Memory::map(std::uint32_t begin, std::uint32_t end, MemoryDevice* device) {
  std::uint32_t first = ~0u, last = 0;
  for (std::uint32_t p = begin >> 4; p < (end >> 4) && p < devices_.size(); ++p) {
    mapped_ += (device != nullptr) - (devices_[p] != nullptr);
    devices_[p] = device;
    first = std::min(first, p);
    last = p;
  }
  if (mapped_ == 0) {
    devices_begin_ = 0;
    devices_span_ = 0;
  } else if (device && first <= last) {
    // Grows to take the new paragraphs in; what an unmap frees inside stays
    // looked up (and found empty) until nothing is mapped.
    const std::uint32_t lo = devices_span_ ? std::min(devices_begin_, first << 4) : first << 4;
    const std::uint32_t hi = devices_span_ ? std::max(devices_begin_ + devices_span_, (last + 1) << 4) : (last + 1) << 4;
    devices_begin_ = lo;
    devices_span_ = hi - lo;
  }
}

}  // namespace pc
