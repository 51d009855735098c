// Built-in test charts, so that a simulator without pictures still sends some.
#pragma once

#include "tnc/grey_image.h"
#include "tnc/picture_source.h"

namespace tnc {

// Black and white: a frame, bars of growing width, a checkerboard and a circle.
GreyImage make_fax_chart(int width);
// Grey: a wedge of eight steps, a ramp and a circle, 160 x 120.
GreyImage make_sstv_chart();

// Hands out the charts, one after the other for each kind.
class ChartSource final : public PictureSource {
 public:
  GreyImage next(PictureKind kind) override;

 private:
  int fax_count_ = 0;
  int sstv_count_ = 0;
};

}  // namespace tnc
