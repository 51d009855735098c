// Where the pictures the simulator sends come from.
#pragma once

#include "tnc/grey_image.h"

namespace tnc {

enum class PictureKind { Fax, Sstv };

class PictureSource {
 public:
  virtual ~PictureSource() = default;
  // The next picture to send; an empty image means none (the built-in test
  // charts are used instead).
  virtual GreyImage next(PictureKind kind) = 0;
};

}  // namespace tnc
