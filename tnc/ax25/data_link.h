// One station's AX.25 data link, version 2.0 connected mode: the half of a
// TNC that a KISS modem leaves to the computer. Frames are the raw AX.25
// frames a KISS TNC carries (address field, control, PID, information; no
// flags, no FCS). Time is passed in on any clock, nothing runs between calls,
// no sockets and no host calls: the same code serves the programs, the tests
// and the fuzzer.
//
// One connection at a time, as the TNCs the programs know: a SABM from
// another station while connected is answered with DM (busy); a SABME is
// answered with DM so a version 2.2 station falls back to SABM. A FRMR, or a
// SABM from the peer while connected, resets the link from 0 without an
// event: what was not acknowledged goes again.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "tnc/time.h"

namespace tnc::ax25 {

struct LinkSettings {
  int window = 7;                     // MAXFRAME: I frames outstanding, 1..7
  std::size_t paclen = 256;           // PACLEN: information bytes an I frame carries, 1..256
  Micros frack = seconds(3);          // FRACK: T1 before a round trip has been measured
  int retries = 10;                   // RETRY: N2, tries of a frame (SABM, DISC, poll) before the link is given up
  Micros t3 = seconds(180);           // link check (RR poll) when nothing has moved
  std::size_t send_buffer = 4096;     // bytes from above waiting for the window
  std::size_t receive_buffer = 8192;  // bytes received but not taken before the link answers RNR
  // The air's bit rate, to reckon when the frames handed to the KISS TNC have
  // left it: T1 runs from then and acknowledgements wait for a burst's end.
  // 0 when unknown: every frame counts as gone at once.
  std::int64_t air_bit_rate = 1200;
};

enum class LinkState { Disconnected, Connecting, Connected, Disconnecting };

struct LinkEvent {
  enum class Kind {
    Connected,     // our SABM was answered with UA
    Incoming,      // a station connected to us (its SABM answered with UA)
    Disconnected,  // DISC answered, or the peer sent DISC or DM
    RetryOut,      // N2 tries (SABM, DISC or polls) without answer: the link is gone
    Busy,          // our SABM was answered with DM
  };
  Kind kind;
  std::string remote;            // "QX2BBB-3"
  std::vector<std::string> via;  // as the frames carried it, in the caller's order
};

// What the link saw go wrong; every bad frame is counted and dropped or
// answered as version 2.0 says, never trusted.
struct LinkCounters {
  std::uint64_t frames_in = 0, frames_out = 0;
  std::uint64_t malformed = 0;  // could not be decoded as AX.25
  std::uint64_t not_ours = 0;   // for another station (monitor only)
  std::uint64_t invalid = 0;    // decoded, but against the rules where the link stands
  std::uint64_t frmr_sent = 0, frmr_received = 0;
  std::uint64_t rej_sent = 0, retransmitted = 0;
  std::uint64_t timeouts = 0;  // T1 ran out while linked
};

class DataLink {
 public:
  explicit DataLink(std::string mycall, const LinkSettings& settings = {});
  ~DataLink();
  DataLink(const DataLink&) = delete;
  DataLink& operator=(const DataLink&) = delete;

  void set_mycall(std::string call);
  const std::string& mycall() const;
  // Applies to the next connection; window and paclen also to the present one.
  void set_settings(const LinkSettings& settings);

  // ---- the TNC above -------------------------------------------------------
  // Nothing happens unless the link is down and the calls (MYCALL too) are calls.
  void connect(const std::string& remote, const std::vector<std::string>& via, Micros now);
  // Ends the link once what was sent has been acknowledged (DISC, then UA);
  // asked again, at once.
  void disconnect(Micros now);
  // Takes what fits into the send buffer; 0 while it is full (CTS low), and
  // while no link is up or being set up.
  std::size_t send(std::span<const std::uint8_t> data, Micros now);
  std::size_t send_room() const;
  // Data received in order, at most out.size() bytes.
  std::size_t receive(std::span<std::uint8_t> out);
  std::size_t received_waiting() const;
  // The program cannot take more: the link answers RNR until cleared.
  void set_busy(bool busy, Micros now);

  LinkState state() const;
  const std::string& remote() const;
  // Oldest first; false when none is waiting.
  bool take_event(LinkEvent& out);

  // ---- the air (KISS) ------------------------------------------------------
  void frame_received(std::span<const std::uint8_t> frame, Micros now);
  // The next frame to put on the air; false when nothing is due. Take them
  // as they come: the link reckons they go on the air in that order.
  bool take_frame(std::vector<std::uint8_t>& frame, Micros now);

  // When take_frame() or advance() has something to do: a time not after
  // the last one passed in when a frame is due now.
  Micros next_deadline() const;
  void advance(Micros now);

  const LinkCounters& counters() const;

 private:
  struct State;
  // The implementation keeps its state behind this pointer so the header
  // stays the contract between the link and its users.
  std::unique_ptr<State> state_;
};

}  // namespace tnc::ax25
