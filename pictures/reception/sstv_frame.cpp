#include "pictures/reception/sstv_frame.h"

#include "pictures/formats/grey_level.h"

namespace reception {

namespace {

constexpr std::uint16_t kLockRun = 8;        // a longer marker run starts a picture
constexpr std::uint16_t kFrameEndRun = 8;    // and, after enough lines, ends it
constexpr std::uint16_t kMinimumLines = 80;
constexpr std::uint16_t kCheckedLines = 10;  // the first lines must be long enough
constexpr std::uint16_t kShortestEarlyLine = 20;
constexpr std::uint16_t kFirstReferenceLine = 50;
constexpr std::uint16_t kSecondReferenceLine = 60;
constexpr std::uint16_t kLastShortLineTest = 350;

}  // namespace

void SstvFrame::StartPicture() {
  locked_ = false;
  run_ = 0;
  plot_.row = 0;
  plot_.col = 0;
  wrIdx_ = 0;
  lineStart_ = 0;
  lineLen_ = 0;
  refLen_ = 0;
  frameDone_ = false;
}

// A full buffer takes nothing more: the caller decides what that means.
bool SstvFrame::Keep(std::uint8_t b) {
  if (wrIdx_ >= buffer_.size()) return false;
  buffer_[wrIdx_++] = b;
  return true;
}

void SstvFrame::Restart() {
  plot_.row = 0;
  plot_.col = 0;
  wrIdx_ = 0;
}

bool SstvFrame::Take(std::uint8_t b) {
  const bool marker = pictures::IsLineEndMarker(b);
  if (!locked_) {
    if (marker) {
      ++run_;
      // A frame marker longer than the buffer: only its end matters.
      if (!Keep(b)) {
        wrIdx_ = 0;
        Keep(b);
      }
      return false;
    }
    if (run_ <= kLockRun) {
      run_ = 0;
      wrIdx_ = 0;
      return false;
    }
    if (!Keep(b)) {  // the buffer is all markers: the picture starts afresh
      wrIdx_ = 0;
      Keep(b);
    }
    run_ = 0;
    locked_ = true;
    plot_.row = 0;
    plot_.col = 0;
    lineStart_ = 0;
    lineLen_ = 0;
    refLen_ = 0;
    return true;
  }
  // No frame end came before the buffer filled: after enough lines the
  // picture is what was kept, otherwise it starts again.
  if (!Keep(b)) {
    if (plot_.row > kMinimumLines) {
      frameDone_ = true;
    } else {
      Restart();
      Keep(b);
    }
    if (frameDone_) return false;
  }
  if (marker) {
    if (run_ < UINT16_MAX) ++run_;
    if (run_ > kFrameEndRun) {
      if (plot_.row > kMinimumLines)
        frameDone_ = true;
      else
        Restart();
    }
    return false;
  }
  if (run_ > 1) NewLine();
  run_ = 0;
  return true;
}

void SstvFrame::NewLine() {
  ++plot_.row;
  const std::uint16_t row = plot_.row;
  lineLen_ = static_cast<std::uint16_t>(wrIdx_ - lineStart_);
  if (row >= 1 && row <= kCheckedLines) {
    if (lineLen_ < kShortestEarlyLine) Restart();
  } else if (row == kFirstReferenceLine) {
    refLen_ = static_cast<std::uint16_t>(lineLen_ / 2);
  } else if (row == kSecondReferenceLine) {
    refLen_ = static_cast<std::uint16_t>((lineLen_ / 2 + refLen_) / 2);
  } else if (row > kSecondReferenceLine && row <= kLastShortLineTest && lineLen_ < refLen_) {
    frameDone_ = true;
  }
  lineStart_ = wrIdx_;
  plot_.col = 0;
}

bool SstvFrame::Force() {
  if (plot_.row > kMinimumLines) {
    frameDone_ = true;
    return false;
  }
  locked_ = true;
  Restart();
  return true;
}

}  // namespace reception
