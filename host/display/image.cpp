#include "host/display/image.h"

namespace host::display {

Size monitor_size(int width) {
  const int w = width < 640 ? 640 : width;
  return {w, w * 3 / 4};
}

}  // namespace host::display
