#pragma once
// A text asked after every change whether it holds one needle (the received
// line, looked at for the disconnect report after each character). Each ask
// reads only what changed since the last ask that found nothing, and the
// needle's length before it: the answer is the same as a search of the whole
// text, without reading a long line again for every character.
#include <cstddef>
#include <string>
#include <string_view>

#include "terminal/screen/pstring.h"

namespace screen {

template <std::size_t Capacity>
class SearchedText {
 public:
  // The needle (one character or more) must outlive the text (a constant);
  // constexpr keeps the records that hold one free of a thread-local
  // initialisation check.
  constexpr explicit SearchedText(std::string_view needle) : needle_(needle), last_(needle.back()) {}

  const PString<Capacity>& text() const { return text_; }
  std::size_t size() const { return text_.size(); }
  bool empty() const { return text_.empty(); }
  std::string_view view() const { return text_.view(); }
  operator std::string_view() const { return view(); }  // NOLINT
  std::string str() const { return text_.str(); }

  void clear() {
    text_.clear();
    clean_ = 0;
  }
  bool push_back(char c) {
    changed_from(text_.size());
    return text_.push_back(c);
  }
  void set_at(std::size_t i, char c) {
    changed_from(i < text_.size() ? i : text_.size());
    text_.set_at(i, c);
  }
  void resize(std::size_t n) {
    changed_from(n < text_.size() ? n : text_.size());
    text_.resize(n);
  }

  bool holds_needle() {
    // The usual ask: one character more than at the last, not the needle's last.
    if (clean_ + 1 == text_.size() && text_[clean_] != last_) {
      ++clean_;
      return false;
    }
    // A match not seen before ends in what changed: look there for the
    // needle's last character, and compare the whole needle only at those.
    const std::string_view text = view();
    const std::size_t n = needle_.size();
    for (std::size_t end = clean_ > n - 1 ? clean_ : n - 1; end < text.size(); ++end) {
      if (text[end] == last_ && text.substr(end + 1 - n, n) == needle_) return true;
    }
    clean_ = text.size();
    return false;
  }

 private:
  void changed_from(std::size_t i) {
    if (i < clean_) clean_ = i;
  }

  PString<Capacity> text_;
  std::string_view needle_;
  char last_;
  std::size_t clean_ = 0;  // the first clean_ characters are known not to hold the needle
};

}  // namespace screen
