#pragma once
// A text of fixed capacity, as the terminal's records hold them: whatever
// would go past the capacity is cut, never written beyond it.
#include <cstddef>
#include <string>
#include <string_view>

namespace screen {

template <std::size_t Capacity>
class PString {
 public:
  PString() = default;
  PString(std::string_view text) { assign(text); }  // NOLINT: texts convert freely

  static constexpr std::size_t capacity() { return Capacity; }
  std::size_t size() const { return length_; }
  bool empty() const { return length_ == 0; }
  bool full() const { return length_ == Capacity; }
  std::string_view view() const { return {chars_, length_}; }
  operator std::string_view() const { return view(); }  // NOLINT
  std::string str() const { return std::string(view()); }
  char operator[](std::size_t i) const { return chars_[i]; }

  void clear() { length_ = 0; }
  // The text may be a later part of this one (a forward copy serves).
  void assign(std::string_view text) {
    length_ = text.size() < Capacity ? text.size() : Capacity;
    for (std::size_t i = 0; i < length_; ++i) chars_[i] = text[i];
  }
  // False when the text was full and c was dropped.
  bool push_back(char c) {
    if (length_ == Capacity) return false;
    chars_[length_++] = c;
    return true;
  }
  void append(std::string_view text) {
    for (char c : text) {
      if (!push_back(c)) break;
    }
  }
  void pop_back() {
    if (length_ > 0) --length_;
  }
  // Sets character i (0-based) and makes the text i + 1 long; ignored past
  // the capacity.
  void set_at(std::size_t i, char c) {
    if (i >= Capacity) return;
    for (std::size_t k = length_; k < i; ++k) chars_[k] = ' ';
    chars_[i] = c;
    if (i + 1 > length_) length_ = i + 1;
  }
  void resize(std::size_t n) {
    if (n > Capacity) n = Capacity;
    for (std::size_t k = length_; k < n; ++k) chars_[k] = ' ';
    length_ = n;
  }
  bool contains(std::string_view needle) const { return view().find(needle) != std::string_view::npos; }
  bool operator==(std::string_view other) const { return view() == other; }

 private:
  char chars_[Capacity] = {};
  std::size_t length_ = 0;
};

}  // namespace screen
