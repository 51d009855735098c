// The data link's state and the parts of its work, shared by the files that
// do them: the connection and its timers (link_state.cpp), what comes from
// the air (link_receive.cpp) and what goes to it (link_send.cpp).
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <span>
#include <string>
#include <vector>

#include "tnc/ax25/ack_timer.h"
#include "tnc/ax25/data_link.h"
#include "tnc/ax25/frame.h"
#include "tnc/ax25/send_plan.h"
#include "tnc/ax25/send_window.h"
#include "tnc/ax25/timing.h"

namespace tnc::ax25 {

inline constexpr std::size_t kMaxInfo = 256;  // N1
inline constexpr int kMaxWindow = 7;

enum class Phase { Idle, Calling, Linked, Releasing };

struct DataLink::State {
  std::string mycall;
  LinkSettings settings;  // for the next connection
  LinkSettings link;      // this connection's
  Phase phase = Phase::Idle;
  bool resetting = false;          // our SABM renews a link after a FRMR
  bool timer_recovery = false;     // a poll is out; nothing new goes until its answer
  bool frame_reject = false;       // we sent FRMR and wait for the peer to reset
  bool disconnect_wanted = false;  // DISC once all is acknowledged
  std::string remote;
  std::vector<std::string> via;
  std::vector<Digipeater> path;  // what our frames to the remote carry

  SendWindow window;
  SendPlan plan;
  std::uint8_t vr = 0;
  std::deque<std::uint8_t> received;
  bool program_busy = false;
  bool told_busy = false;  // the peer last heard RNR from us
  bool peer_busy = false;
  bool reject_sent = false;   // REJ out until the frame it asks for comes
  int rejected_ahead = 0;     // how far past V(R) the last frame out of order was
  bool dropped_busy = false;  // I frames went unread while we were busy

  AckTimer ack;
  // After an acknowledgement of part of what is out, the rest of the peer's
  // transmission may reject some: I frames wait for it.
  Micros hold_until = 0;
  bool poll_due = false;

  int tries = 0;
  Micros t1 = kNever;
  Micros last_heard = 0;
  Micros enquiry_air_end = 0;  // when the last SABM, DISC or poll left
  RoundTrip round_trip;
  // When what we handed to the KISS TNC will have left it, as reckoned at
  // the air's bit rate; an answer to the newest I frame shows it has.
  Micros air_free = 0;
  Micros handed = 0;          // when the newest frame went to the TNC
  Micros newest_i_end = 0;    // air_free as the newest I frame went

  Frame frmr;                 // sent again while the peer does not reset
  std::deque<Frame> answers;  // U and S frames waiting to go, I frames come from the window
  std::deque<LinkEvent> events;
  LinkCounters counters;
  Micros now = 0;

  // ---- the connection -------------------------------------------------------
  bool receiver_busy() const { return program_busy || received.size() >= settings.receive_buffer; }
  bool accepting() const { return (phase == Phase::Calling || phase == Phase::Linked) && !disconnect_wanted; }
  Frame to_remote(Kind kind, Role role, bool pf) const;
  void queue(Frame f);
  void queue_remote(Kind kind, Role role, bool pf) { queue(to_remote(kind, role, pf)); }
  // An answer to whoever sent `in`, back along its path.
  void reply(const Frame& in, Kind kind);
  void event(LinkEvent::Kind kind);
  void begin(std::string call, std::vector<std::string> calls, std::vector<Digipeater> digis);
  // Sequence numbers from 0, as after a SABM and its UA.
  void linked();
  void end(LinkEvent::Kind kind);
  // A command with P that T1 repeats until answered.
  void enquire(Phase next, Kind kind);
  void release();
  // The poll of timer recovery: the oldest frame not acknowledged again,
  // which mends the usual loss at once, or RR when there is none.
  void poll();
  void reject_frame(const Frame& f, std::uint8_t reason);

  // ---- timers ---------------------------------------------------------------
  Micros t3_due() const;
  void expire(Micros at);
  void on_t1();

  // ---- receiving ------------------------------------------------------------
  // A frame for us that decoded; what it means depends on who sent it and
  // where the link stands.
  void received_frame(const Frame& f);
  void from_stranger(const Frame& f);  // anyone but the station we are linked to
  void while_calling(const Frame& f);
  void connected();
  void while_releasing(const Frame& f);
  // SABM renews the link, DISC and DM end it: true when `f` was one of them.
  bool renewed_or_ended(const Frame& f);
  void while_rejecting(const Frame& f);  // we sent FRMR
  void while_linked(const Frame& f);
  void information(const Frame& f);
  void supervisory(const Frame& f);
  // N(R) from the peer: what it has taken. True when the newest frame it
  // acknowledges asked for an answer.
  bool acknowledged(std::uint8_t nr);
  // The frames before N(R) off the window, oldest first; what their last
  // copies tell the plan.
  std::vector<SendWindow::Sent> take_off(std::uint8_t nr);
  // The last copy of the oldest frame went missing.
  void copy_lost();

  // ---- sending --------------------------------------------------------------
  bool linked_and_talking() const { return phase == Phase::Linked && !frame_reject; }
  // When each kind of frame is due: kNever, or `now` or earlier when it is.
  Micros poll_time() const;
  Micros busy_change_time() const;
  Micros i_frame_time() const;
  Micros ack_time() const;
  Micros release_time() const;
  Micros output_due() const;  // the earliest of them
  // A frame queued for a state of the link that has passed.
  bool stale(const Frame& f) const;
  Frame supervisory_out(Kind kind, Role role, bool pf);
  std::size_t framing() const;  // bytes around the information of an I frame
  SendPlan::Choice planned() const;
  Frame i_frame(bool poll);
  // The frame take_frame() hands out next, if one is due.
  bool next(Frame& out);
  // What going out means for the link; `bytes` is the frame as encoded.
  void went_out(const Frame& f, std::span<const std::uint8_t> bytes);
};

}  // namespace tnc::ax25
