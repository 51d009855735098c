#pragma once
// Two real ravlin in ptys, each on its own TNC (two ends of a simulated or a
// real radio link), driven as operators would: a connect, files offered with
// Alt-B and checked byte for byte at the other end, lines crossing.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "pc/ascii.h"
#include "tests/terminal/ravlin_in_pty.h"

namespace ravlin_test {

using namespace std::chrono_literals;

// File contents with 0xFF (the block sync byte) and every other value in them.
inline std::string Data(std::size_t n) {
  std::string data(n, '\0');
  for (std::size_t i = 0; i < n; ++i) data[i] = static_cast<char>(i % 5 == 0 ? 0xFF : (i * 13 + i / 251) & 0xFF);
  return data;
}

inline std::string ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

inline void WriteFile(const std::filesystem::path& path, const std::string& data) {
  std::ofstream(path, std::ios::binary) << data;
}

inline std::string Screen(RavlinInPty& p) {
  std::string text;
  for (int r = 1; r <= 25; ++r) text += p.row(r) + "\n";
  return text;
}

class RavlinPair {
 public:
  // Starts both with the host options each needs (its COM3 and the rest).
  void Start(std::vector<std::string> sender_options, std::vector<std::string> receiver_options) {
    sender.emplace(std::move(sender_options));
    receiver.emplace(std::move(receiver_options));
  }
  bool ready() const { return sender && receiver; }

  // Waits for text on one terminal while reading the other's output too, so
  // that neither stalls on a full pty.
  bool WaitFor(RavlinInPty& target, const std::string& text, std::chrono::seconds timeout = 60s) {
    return WaitUntil(target, [&] { return target.probe.screen_contains(text); }, timeout);
  }

  // The same for any state, one outside the screen too (a file on the disk).
  bool WaitUntil(RavlinInPty& target, const std::function<bool()>& pred, std::chrono::seconds timeout = 60s) {
    RavlinInPty& other = &target == &*sender ? *receiver : *sender;
    const auto end = std::chrono::steady_clock::now() + timeout;
    while (std::chrono::steady_clock::now() < end) {
      if (target.wait_until(pred, 100ms)) return true;
      other.drain(10ms);
    }
    return false;
  }

  // The sender calls the receiver's station (their calls as the TNCs know them).
  void Connect(const std::string& sender_call = "QX1AAA", const std::string& receiver_call = "QX2BBB",
               std::chrono::seconds timeout = 10s) {
    ASSERT_TRUE(WaitFor(*sender, "ALT H for help", 10s));
    ASSERT_TRUE(WaitFor(*receiver, "ALT H for help", 10s));
    sender->type("\033OP");  // F1: command mode
    ASSERT_TRUE(WaitFor(*sender, "cmd:", 10s));
    sender->type("C " + receiver_call + "\r");
    ASSERT_TRUE(WaitFor(*sender, "*** CONNECTED to " + receiver_call, timeout)) << Screen(*sender);
    ASSERT_TRUE(WaitFor(*receiver, "*** CONNECTED to " + sender_call, timeout)) << Screen(*receiver);
  }

  // Alt-B with the one file the mask names, sent under its own name.
  void Offer(const std::string& name) {
    ASSERT_NO_FATAL_FAILURE(Clear(*sender));
    ASSERT_NO_FATAL_FAILURE(Clear(*receiver));
    sender->type("\033b");
    ASSERT_TRUE(WaitFor(*sender, "Mask : ", 10s));
    sender->type(name + "\r");
    ASSERT_TRUE(WaitFor(*sender, "to   S E N D.", 10s));
    sender->type("\r");
    ASSERT_TRUE(WaitFor(*sender, "Send fild as : ", 10s));
    sender->type("\r");
  }

  void Transfer(const std::string& name, std::size_t size, std::chrono::seconds timeout = 90s) {
    SCOPED_TRACE(name);
    const std::string data = Data(size);
    WriteFile(sender->dir() / name, data);
    Offer(name);
    ASSERT_TRUE(WaitFor(*receiver, std::to_string(size) + " bytes received to " + name, timeout))
        << Screen(*receiver);
    ASSERT_TRUE(WaitFor(*sender, "CONVERSE", 30s)) << Screen(*sender);
    EXPECT_TRUE(sender->probe.screen_contains(name + " received and stored to disk."));
    const std::string got = ReadFile(receiver->dir() / name);
    EXPECT_EQ(got.size(), size);
    EXPECT_TRUE(got == data);
  }

  // Both are in converse mode with the connection up: lines cross. Each
  // call's lines are new, so none is found from an earlier call; what a
  // transfer left under way may still be arriving before them, so a line
  // may be wrapped at the window's edge.
  void ExpectLinesCross(std::chrono::seconds timeout = 30s) {
    const std::string call = " (" + std::to_string(++crossings_) + ")";
    const auto shows = [](RavlinInPty& p, const std::string& text) {
      return [&p, text] { return p.probe.wrapped_text_contains(text); };
    };
    sender->type("from the sender" + call + "\r");
    ASSERT_TRUE(WaitUntil(*receiver, shows(*receiver, "from the sender" + call), timeout)) << Screen(*receiver);
    receiver->type("from the receiver" + call + "\r");
    ASSERT_TRUE(WaitUntil(*sender, shows(*sender, "from the receiver" + call), timeout)) << Screen(*sender);
  }

  // ESC clears a terminal's receive window: what comes next is new. Done
  // once the window shows blank, for a key typed sooner could be read with
  // the ESC as one Alt key; a window blank already needs no ESC.
  void Clear(RavlinInPty& p) {
    const auto blank = [&p] {
      for (int r = 0; r < kReceiveRows; ++r) {
        if (p.probe.row_text(r).find_first_not_of(' ') != std::string::npos) return false;
      }
      return true;
    };
    if (blank()) return;
    p.type(pc::ascii::kEsc);
    ASSERT_TRUE(WaitUntil(p, blank, 10s)) << Screen(p);
  }

  std::optional<RavlinInPty> sender, receiver;

 private:
  static constexpr int kReceiveRows = 18;  // the receive window's, from the top
  int crossings_ = 0;
};

}  // namespace ravlin_test
