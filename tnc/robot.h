// The resident robot station, so a program alone has someone to talk to: it
// answers a connect to its call, sends back each line it receives behind its
// prefix ("ROBOT> "), so that an echoed "~~" command line never reads as an
// answer, and disconnects after a time without traffic.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

#include "tnc/link.h"
#include "tnc/time.h"

namespace tnc {

struct RobotConfig {
  bool enabled = true;
  std::string call = "ROBOT";
  Micros idle_timeout = seconds(180);  // 0: never disconnects by itself
};

class Robot final : public LinkEndpoint {
 public:
  Robot(const RobotConfig& config, std::size_t packet_length);

  void attach(Link& link, int side);
  const std::string& call() const { return config_.call; }
  bool connected() const { return connected_; }

  bool can_accept(const Frame& frame) const override;
  void accept(Frame&& frame, Micros now) override;

  Micros next_deadline() const;
  void advance(Micros now);

 private:
  static constexpr std::size_t kMaxLine = 250;
  static constexpr std::size_t kMaxPending = 4096;

  void send(FrameKind kind, std::vector<std::uint8_t> data = {});
  void say(std::string_view text);
  void pump(Micros now);
  void take_data(const std::vector<std::uint8_t>& data);

  RobotConfig config_;
  std::string prefix_;
  std::size_t packet_length_;
  Link* link_ = nullptr;
  int side_ = 0;
  bool connected_ = false;
  std::string peer_;
  Micros idle_deadline_ = kNever;
  std::string line_;
  std::deque<Frame> pending_;
  std::size_t pending_bytes_ = 0;
};

}  // namespace tnc
