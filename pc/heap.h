#pragma once
// The program's heap: a fixed budget (640 KB unless set) carved first-fit,
// so running out of memory and the largest free block behave as on the PC.
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>

namespace pc {

class Heap {
 public:
  static constexpr std::size_t kDefaultBudget = 640 * 1024;
  static constexpr std::size_t kGranule = 16;  // paragraphs

  explicit Heap(std::size_t budget = kDefaultBudget);

  void* allocate(std::size_t bytes);  // nullptr when no block is large enough
  void release(void* p);
  std::size_t largest_free() const;   // MaxAvail
  std::size_t total_free() const;     // MemAvail
  std::size_t budget() const { return budget_; }

 private:
  std::size_t budget_;
  std::unique_ptr<std::uint8_t[]> arena_;
  std::map<std::size_t, std::size_t> free_;  // offset -> length
  std::map<std::size_t, std::size_t> used_;  // offset -> length
};

}  // namespace pc
