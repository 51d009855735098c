#include "tnc/ax25/send_window.h"

#include <algorithm>
#include <iterator>
#include <utility>

namespace tnc::ax25 {

void SendWindow::push(std::span<const std::uint8_t> data) { waiting_.insert(waiting_.end(), data.begin(), data.end()); }

std::vector<SendWindow::Sent> SendWindow::acknowledge(std::uint8_t nr) {
  const auto count = static_cast<std::size_t>((nr - va_) & 7);
  if (count > frames_.size()) return {};
  const auto end = frames_.begin() + static_cast<std::ptrdiff_t>(count);
  std::vector<Sent> acked(std::make_move_iterator(frames_.begin()), std::make_move_iterator(end));
  frames_.erase(frames_.begin(), end);
  next_ = next_ > count ? next_ - count : 0;
  va_ = static_cast<std::uint8_t>(nr & 7);
  return acked;
}

SendWindow::Sent& SendWindow::send(std::size_t paclen) {
  if (next_ == frames_.size()) {
    const std::size_t n = std::min(paclen, waiting_.size());
    Sent fresh;
    fresh.info.assign(waiting_.begin(), waiting_.begin() + static_cast<std::ptrdiff_t>(n));
    waiting_.erase(waiting_.begin(), waiting_.begin() + static_cast<std::ptrdiff_t>(n));
    frames_.push_back(std::move(fresh));
  }
  Sent& sent = frames_[next_++];
  ++sent.copies;
  sent.judged = false;
  return sent;
}

bool SendWindow::poll_in_flight() const {
  return std::any_of(frames_.begin(), frames_.begin() + static_cast<std::ptrdiff_t>(next_),
                     [](const Sent& s) { return s.polled; });
}

void SendWindow::go_back() {
  for (std::size_t i = 1; i < next_; ++i) frames_[i].judged = true;
  next_ = 0;
}

void SendWindow::restart() {
  for (auto it = frames_.rbegin(); it != frames_.rend(); ++it) {
    waiting_.insert(waiting_.begin(), it->info.begin(), it->info.end());
  }
  frames_.clear();
  next_ = 0;
  va_ = 0;
}

void SendWindow::clear() {
  waiting_.clear();
  frames_.clear();
  next_ = 0;
  va_ = 0;
}

}  // namespace tnc::ax25
