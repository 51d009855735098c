#pragma once
// Finding SSTV pictures in the TNC's grey-level stream: when a picture
// starts (the first pixel byte after a frame marker), where its lines end,
// and when it is complete (the next frame marker after line 80, or a line
// much shorter than those around lines 50 and 60). Keeps the bytes of the
// picture in hand; plotting them is the caller's.
#include <cstddef>
#include <cstdint>
#include <span>

#include "pictures/display/grey_plot.h"

namespace reception {

inline constexpr std::size_t kPictureBufferSize = 20001;

class SstvFrame {
 public:
  // buffer is `PictureBuffer`; plot holds the row and col shared with the
  // plotting of the pixels.
  SstvFrame(std::span<std::uint8_t> buffer, pictures::GreyPlotState& plot) : buffer_(buffer), plot_(plot) {}

  // Hunting for the next picture again (after one was complete or at the
  // start of the reception).
  void StartPicture();
  // Takes one received byte; true when it is a pixel byte to plot now.
  bool Take(std::uint8_t b);
  // The operator's L: after line 80 the picture is complete; before, the
  // picture is taken to start here. True when the key goes on to the TNC.
  bool Force();

  bool locked() const { return locked_; }
  bool frameDone() const { return frameDone_; }
  std::uint16_t refLen() const { return refLen_; }
  // The bytes of the picture from its frame marker on.
  std::span<const std::uint8_t> Kept() const { return buffer_.first(wrIdx_); }

 private:
  bool Keep(std::uint8_t b);
  void Restart();
  void NewLine();

  std::span<std::uint8_t> buffer_;
  pictures::GreyPlotState& plot_;
  std::uint16_t wrIdx_ = 0;
  bool locked_ = false;
  std::uint16_t run_ = 0;
  std::uint16_t lineStart_ = 0;
  std::uint16_t lineLen_ = 0;
  std::uint16_t refLen_ = 0;
  bool frameDone_ = false;
};

}  // namespace reception
