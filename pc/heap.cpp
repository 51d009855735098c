#include "pc/heap.h"

#include <algorithm>

namespace pc {

Heap::Heap(std::size_t budget)
    : budget_(budget / kGranule * kGranule), arena_(new std::uint8_t[budget_ ? budget_ : 1]) {
  if (budget_) free_.emplace(0, budget_);
}

void* Heap::allocate(std::size_t bytes) {
  if (bytes == 0) bytes = 1;
  const std::size_t need = (bytes + kGranule - 1) / kGranule * kGranule;
  for (auto it = free_.begin(); it != free_.end(); ++it) {
    if (it->second < need) continue;
    const std::size_t off = it->first;
    const std::size_t rest = it->second - need;
    free_.erase(it);
    if (rest) free_.emplace(off + need, rest);
    used_.emplace(off, need);
    return arena_.get() + off;
  }
  return nullptr;
}

void Heap::release(void* p) {
  if (!p) return;
  const auto off = static_cast<std::size_t>(static_cast<std::uint8_t*>(p) - arena_.get());
  auto u = used_.find(off);
  if (u == used_.end()) return;
  std::size_t start = off;
  std::size_t len = u->second;
  used_.erase(u);
  auto next = free_.lower_bound(start);
  if (next != free_.end() && next->first == start + len) {
    len += next->second;
    next = free_.erase(next);
  }
  if (next != free_.begin()) {
    auto prev = std::prev(next);
    if (prev->first + prev->second == start) {
      start = prev->first;
      len += prev->second;
      free_.erase(prev);
    }
  }
  free_.emplace(start, len);
}

std::size_t Heap::largest_free() const {
  std::size_t best = 0;
  for (const auto& [off, len] : free_) best = std::max(best, len);
  return best;
}

std::size_t Heap::total_free() const {
  std::size_t sum = 0;
  for (const auto& [off, len] : free_) sum += len;
  return sum;
}

}  // namespace pc
