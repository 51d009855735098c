#include "tnc/simulator.h"

#include <algorithm>

namespace tnc {

Simulator::Simulator(std::vector<StationConfig> stations, const LinkConfig& link) {
  if (stations.empty()) stations.emplace_back();
  if (stations.size() > 2) stations.resize(2);
  for (auto& config : stations) stations_.push_back(std::make_unique<Station>(std::move(config)));
  if (stations_.size() == 2) {
    link_ = std::make_unique<Link>(link);
    stations_[0]->attach_peer_link(*link_, 0);
    stations_[1]->attach_peer_link(*link_, 1);
  }
}

Micros Simulator::next_deadline() const {
  Micros next = link_ ? link_->next_deadline() : kNever;
  for (const auto& s : stations_) next = std::min(next, s->next_deadline());
  return next;
}

void Simulator::advance(Micros now) {
  for (;;) {
    const Micros due = next_deadline();
    if (due > now) break;
    if (link_) link_->advance(due);
    for (auto& s : stations_) s->advance(due);
  }
  for (auto& s : stations_) s->advance(now);
}

}  // namespace tnc
