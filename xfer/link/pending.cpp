// The link's parts that the block protocol brings: until it is built, a
// header is shown like any received line and answered with nothing, and the
// operator's offers say that they cannot be made yet.
#include "xfer/link/link.h"
#include "xfer/shell/ui.h"

namespace xfer {

namespace {
constexpr char kNotYet[] = "Transfers are not available in this version.\r";
}  // namespace

void header_dispatch(const char*) {}

int offer_file(const std::string&, const std::string&, int, const std::string&) {
  show(kNotYet);
  return 0;
}

void picture_menu(const std::string&, const std::string&) { show(kNotYet); }

}  // namespace xfer
