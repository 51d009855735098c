// One station alone (with its robot) or two stations joined by a radio link,
// driven together on one clock.
#pragma once

#include <cstddef>
#include <memory>
#include <vector>

#include "tnc/link.h"
#include "tnc/station.h"
#include "tnc/time.h"

namespace tnc {

class Simulator {
 public:
  // One or two stations; with two, they share a link with `link` settings.
  Simulator(std::vector<StationConfig> stations, const LinkConfig& link = {});

  std::size_t station_count() const { return stations_.size(); }
  Station& station(std::size_t i) { return *stations_[i]; }
  Link* link() { return link_.get(); }

  // Runs everything due up to `now`, in time order. Call it before feeding
  // a station and after taking output, as the link may then move on.
  void advance(Micros now);
  Micros next_deadline() const;

 private:
  std::unique_ptr<Link> link_;
  std::vector<std::unique_ptr<Station>> stations_;
};

}  // namespace tnc
