#include "pc/clock.h"

namespace pc {

std::uint32_t ticks_since_midnight(Micros time_of_day) {
  if (time_of_day < 0) time_of_day = 0;
  // 1193182 / 65536 ticks per second, kept in integers to stay exact.
  const auto ticks = static_cast<std::uint64_t>(time_of_day) * 1'193'182ULL / 65'536'000'000ULL;
  return ticks >= kTicksPerDay ? kTicksPerDay - 1 : static_cast<std::uint32_t>(ticks);
}

}  // namespace pc
