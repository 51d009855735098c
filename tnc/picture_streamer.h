// Paces the picture stream of the FAX and SSTV modes: one picture after the
// other from the source, cut into chunks (a FAX burst, an SSTV line) that go
// out whole, with the quiet times the receivers rely on between them.
#pragma once

#include <cstdint>
#include <deque>
#include <vector>

#include "tnc/picture_source.h"
#include "tnc/test_charts.h"
#include "tnc/time.h"

namespace tnc {

struct PictureSettings {
  int fax_width = 900;                   // columns, a width the `WidthCode` can carry
  Micros lead_in = seconds(3);           // quiet before the first picture
  // Quiet after each FAX burst. The terminal waits 2000 ms after the first
  // byte of a burst and then takes 300 ms of quiet as its end, so a burst
  // that follows sooner than about 2.3 s would run into the one before.
  Micros fax_burst_gap = millis(2500);
  Micros sstv_line_period = millis(60);  // from one line to the next
  Micros sstv_picture_gap = seconds(4);  // quiet between SSTV pictures
};

class PictureStreamer {
 public:
  PictureStreamer(PictureKind kind, const PictureSettings& settings, PictureSource& source,
                  int levels, Micros now);

  // When the next chunk is due; kNever until the last one has been taken
  // away completely (drained).
  Micros next_due() const;
  // The next chunk (never empty); `levels` applies from the next picture on.
  std::vector<std::uint8_t> take_chunk(Micros now, int levels);
  // The last chunk taken has left completely.
  void drained(Micros now);

 private:
  struct Chunk {
    std::vector<std::uint8_t> bytes;
    Micros quiet_before;  // after the chunk before has left
    Micros period;        // after the chunk before started
  };

  GreyImage next_image();
  void load_picture(int levels);
  void load_fax_picture();
  void load_sstv_picture(int levels);

  PictureKind kind_;
  PictureSettings settings_;
  PictureSource& source_;
  ChartSource charts_;  // when the source has nothing
  std::deque<Chunk> chunks_;
  Micros last_start_;
  Micros last_drained_;
  bool draining_ = false;
};

}  // namespace tnc
