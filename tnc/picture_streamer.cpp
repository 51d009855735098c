#include "tnc/picture_streamer.h"

#include <algorithm>

#include "tnc/fax_stream.h"
#include "tnc/sstv_stream.h"
#include "tnc/test_charts.h"

namespace tnc {

PictureStreamer::PictureStreamer(PictureKind kind, const PictureSettings& settings,
                                 PictureSource& source, int levels, Micros now)
    : kind_(kind), settings_(settings), source_(source), last_start_(now), last_drained_(now) {
  if (!fax_width_code(settings_.fax_width)) settings_.fax_width = kDefaultFaxWidth;
  load_picture(levels);
  chunks_.front().quiet_before = settings_.lead_in;
}

Micros PictureStreamer::next_due() const {
  if (draining_) return kNever;
  const Chunk& next = chunks_.front();
  return std::max(last_start_ + next.period, last_drained_ + next.quiet_before);
}

std::vector<std::uint8_t> PictureStreamer::take_chunk(Micros now, int levels) {
  std::vector<std::uint8_t> bytes = std::move(chunks_.front().bytes);
  chunks_.pop_front();
  if (chunks_.empty()) load_picture(levels);
  last_start_ = now;
  draining_ = true;
  return bytes;
}

void PictureStreamer::drained(Micros now) {
  if (!draining_) return;
  draining_ = false;
  last_drained_ = now;
}

void PictureStreamer::load_picture(int levels) {
  if (kind_ == PictureKind::Fax) {
    load_fax_picture();
  } else {
    load_sstv_picture(levels);
  }
}

GreyImage PictureStreamer::next_image() {
  GreyImage image = source_.next(kind_);
  return image.empty() ? charts_.next(kind_) : image;
}

void PictureStreamer::load_fax_picture() {
  const GreyImage picture = fit_fax_picture(next_image(), settings_.fax_width);
  const Micros gap = std::max(settings_.fax_burst_gap, millis(500));
  for (int strip = 0; strip * kFaxStripDots < picture.height; ++strip) {
    chunks_.push_back({fax_line_burst(picture, strip), gap, 0});
  }
  chunks_.push_back({{kFaxPictureEnd}, gap, 0});
}

void PictureStreamer::load_sstv_picture(int levels) {
  const GreyImage picture = fit_sstv_picture(next_image());
  const std::vector<std::uint8_t> frame_marker(kFrameMarkerRun, kLineEndMarker);
  const std::vector<std::uint8_t> line_end(kLineEndRun, kLineEndMarker);
  for (int line = 0; line < picture.height; ++line) {
    Chunk chunk = line == 0 ? Chunk{frame_marker, settings_.sstv_picture_gap, 0}
                            : Chunk{line_end, 0, settings_.sstv_line_period};
    const auto pixels = sstv_line_bytes(picture, line, levels);
    chunk.bytes.insert(chunk.bytes.end(), pixels.begin(), pixels.end());
    chunks_.push_back(std::move(chunk));
  }
  chunks_.push_back({frame_marker, 0, settings_.sstv_line_period});
}

}  // namespace tnc
