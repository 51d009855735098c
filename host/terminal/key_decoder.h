#pragma once
// Turns the bytes a terminal sends (xterm, tmux and their kin) into the keys
// a PC keyboard gives: (ASCII, scan code) pairs.
//
// A lone Esc and Alt (sent as Esc before the key) differ only in timing: the
// reader calls expire() when no byte followed within kEscTimeoutMs.
//
// Ctrl-] is the host prefix, for what a terminal cannot send or the PC must
// not see:  Ctrl-] 1..9 0  = F1..F10 (- and = F11, F12);  Ctrl-] s|c|a then
// one of those = Shift-, Ctrl-, Alt-Fn;  Ctrl-] m x = Alt-x;  Ctrl-] h / e =
// Ctrl-Home / Ctrl-End;  Ctrl-] p = save the screen as PNG;  Ctrl-] q = end
// the program;  Ctrl-] Ctrl-] = Ctrl-].
//
// The terminal's answer to a device-attributes query (Esc [ ? ... c) is no
// key: it comes out as its own event.
#include <cstdint>
#include <string>
#include <vector>

#include "pc/keyboard.h"

namespace host {

constexpr int kEscTimeoutMs = 50;
constexpr std::uint8_t kHostPrefix = 0x1D;  // Ctrl-]

struct KeyEvent {
  enum class Kind { Key, HostExit, SaveScreen, ShowNotices, DeviceAttributes };
  Kind kind = Kind::Key;
  pc::Key key;
  std::string reply;  // DeviceAttributes: the parameters, "?62;4;22"
  bool operator==(const KeyEvent&) const = default;
};

class KeyDecoder {
 public:
  struct Options {
    bool utf8 = true;  // otherwise bytes from 80h up are Latin-1
  };
  explicit KeyDecoder(Options options) : options_(options) {}
  KeyDecoder() : KeyDecoder(Options{}) {}

  void feed(std::uint8_t byte, std::vector<KeyEvent>& out);
  void feed(const std::string& bytes, std::vector<KeyEvent>& out) {
    for (char c : bytes) feed(static_cast<std::uint8_t>(c), out);
  }
  // True while what came so far may still become a longer key (Esc, an
  // unfinished sequence): the reader waits kEscTimeoutMs, then expire()s.
  bool waiting() const;
  void expire(std::vector<KeyEvent>& out);

 private:
  enum class State { Ground, Esc, Csi, Ss3, LinuxF, Utf8, Prefix, PrefixFn, PrefixAlt };

  void ground(std::uint8_t b, std::vector<KeyEvent>& out);
  void after_esc(std::uint8_t b, std::vector<KeyEvent>& out);
  void sequence(std::uint8_t b, std::vector<KeyEvent>& out);
  void prefix(std::uint8_t b, std::vector<KeyEvent>& out);
  void finish_sequence(std::uint8_t final_byte, std::vector<KeyEvent>& out);
  void character(char32_t u, std::vector<KeyEvent>& out);
  void reset();

  Options options_;
  State state_ = State::Ground;
  bool alt_ = false;         // an Esc came before this sequence
  std::string params_;       // of a CSI or SS3 sequence
  bool bad_ = false;         // the sequence is malformed: swallow it
  char32_t code_point_ = 0;  // UTF-8 in progress
  int continuation_ = 0;
  int prefix_modifier_ = 0;
};

}  // namespace host
