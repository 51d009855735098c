// The link against a peer the test plays frame by frame: connecting and the
// answers to callers it cannot take, the digipeater path, acknowledgement,
// reject, busy, FRMR and what follows it, the link check.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tests/tnc/ax25/raw_peer.h"

namespace tnc::ax25::testing {
namespace {

using Event = LinkEvent::Kind;

std::vector<std::string> calls(const std::vector<Digipeater>& path) {
  std::vector<std::string> out;
  for (const Digipeater& d : path) out.push_back(d.call + (d.repeated ? "*" : ""));
  return out;
}

std::vector<Kind> kinds(const std::vector<Frame>& frames) {
  std::vector<Kind> out;
  for (const Frame& f : frames) out.push_back(f.kind);
  return out;
}

std::vector<Kind> kinds(const std::vector<Sent>& sent) {
  std::vector<Kind> out;
  for (const Sent& s : sent) out.push_back(s.frame.kind);
  return out;
}

std::string text(const Frame& f) { return std::string(f.info.begin(), f.info.end()); }

bool is_poll(const Frame& f) {
  return (f.kind == Kind::I || is_supervisory(f.kind)) && f.role == Role::Command && f.poll_final;
}

TEST(Ax25Link, ConnectsExchangesDataAndDisconnects) {
  RawPeer p;
  p.link.connect("qx2bbb", {}, p.now);
  EXPECT_EQ(p.link.state(), LinkState::Connecting);
  auto out = p.take();
  ASSERT_EQ(kinds(out), std::vector<Kind>{Kind::SABM});
  EXPECT_EQ(out[0].destination, kPeerCall);
  EXPECT_EQ(out[0].source, kLinkCall);
  EXPECT_EQ(out[0].role, Role::Command);
  EXPECT_TRUE(out[0].poll_final);

  p.now += millis(500);
  p.feed(RawPeer::peer(Kind::UA, Role::Response, true));
  EXPECT_EQ(p.events(), std::vector<Event>{Event::Connected});
  EXPECT_EQ(p.link.state(), LinkState::Connected);

  const std::string hello = "hello";
  EXPECT_EQ(p.send(hello), hello.size());
  out = p.take();
  ASSERT_EQ(kinds(out), std::vector<Kind>{Kind::I});
  EXPECT_EQ(out[0].ns, 0);
  EXPECT_EQ(out[0].nr, 0);
  EXPECT_EQ(out[0].pid, kPidNoLayer3);
  EXPECT_EQ(text(out[0]), hello);

  p.now += millis(500);
  p.feed(RawPeer::supervisory(Kind::RR, Role::Response, 1));
  p.feed(RawPeer::info(0, 1, "world"));
  const auto acks = p.run_for(seconds(60));  // acknowledged: T1 has nothing to do
  ASSERT_EQ(kinds(acks), std::vector<Kind>{Kind::RR});
  EXPECT_EQ(acks[0].frame.nr, 1);
  EXPECT_EQ(acks[0].frame.role, Role::Response);
  EXPECT_EQ(p.received(), "world");

  p.link.disconnect(p.now);
  EXPECT_EQ(p.link.state(), LinkState::Disconnecting);
  out = p.take();
  ASSERT_EQ(kinds(out), std::vector<Kind>{Kind::DISC});
  p.feed(RawPeer::peer(Kind::UA, Role::Response, true));
  EXPECT_EQ(p.events(), std::vector<Event>{Event::Disconnected});
  EXPECT_EQ(p.link.state(), LinkState::Disconnected);
}

TEST(Ax25Link, SabmeGetsDmSoTheCallerFallsBackToSabm) {
  RawPeer p;
  p.feed(RawPeer::peer(Kind::SABME, Role::Command, true));
  auto out = p.take();
  ASSERT_EQ(kinds(out), std::vector<Kind>{Kind::DM});
  EXPECT_TRUE(out[0].poll_final);
  EXPECT_EQ(out[0].role, Role::Response);
  EXPECT_EQ(out[0].destination, kPeerCall);
  EXPECT_EQ(p.link.state(), LinkState::Disconnected);

  p.feed(RawPeer::peer(Kind::SABM, Role::Command, true));
  out = p.take();
  ASSERT_EQ(kinds(out), std::vector<Kind>{Kind::UA});
  EXPECT_TRUE(out[0].poll_final);
  EXPECT_EQ(p.events(), std::vector<Event>{Event::Incoming});
  EXPECT_EQ(p.link.remote(), kPeerCall);
}

TEST(Ax25Link, ASecondCallerGetsDmAndTheConnectionGoesOn) {
  RawPeer p;
  p.accept_call();
  p.feed(RawPeer::from("QX3CCC-1", Kind::SABM, Role::Command, true));
  p.feed(RawPeer::from("QX3CCC-1", Kind::RR, Role::Command, true));   // thinks it is connected
  p.feed(RawPeer::from("QX3CCC-1", Kind::UA, Role::Response, true));  // nothing to answer
  const auto out = p.take();
  ASSERT_EQ(kinds(out), (std::vector<Kind>{Kind::DM, Kind::DM}));
  for (const Frame& f : out) {
    EXPECT_EQ(f.destination, "QX3CCC-1");
    EXPECT_TRUE(f.poll_final);
  }
  EXPECT_EQ(p.link.remote(), kPeerCall);
  EXPECT_TRUE(p.events().empty());
  p.feed(RawPeer::info(0, 0, "still here", true));
  EXPECT_EQ(p.received(), "still here");
}

TEST(Ax25Link, TheDigipeaterPathIsCarriedAndRepliesGoBackAlongIt) {
  RawPeer p;
  p.link.connect(kPeerCall, {"RELAY", "wide2-2"}, p.now);
  auto out = p.take();
  ASSERT_EQ(out.size(), 1u);
  EXPECT_EQ(calls(out[0].digipeaters), (std::vector<std::string>{"RELAY", "WIDE2-2"}));

  // The answer comes back the other way; heard before the last hop, it is not ours yet.
  Frame ua = RawPeer::peer(Kind::UA, Role::Response, true);
  ua.digipeaters = {{"WIDE2-2", true}, {"RELAY", false}};
  p.feed(ua);
  EXPECT_EQ(p.link.state(), LinkState::Connecting);
  EXPECT_EQ(p.link.counters().not_ours, 1u);
  ua.digipeaters[1].repeated = true;
  p.feed(ua);
  EXPECT_EQ(p.link.state(), LinkState::Connected);

  RawPeer q;
  Frame sabm = RawPeer::peer(Kind::SABM, Role::Command, true);
  sabm.digipeaters = {{"A1", true}, {"B2-1", true}};
  q.feed(sabm);
  out = q.take();
  ASSERT_EQ(kinds(out), std::vector<Kind>{Kind::UA});
  EXPECT_EQ(calls(out[0].digipeaters), (std::vector<std::string>{"B2-1", "A1"}));
  LinkEvent event;
  ASSERT_TRUE(q.link.take_event(event));
  EXPECT_EQ(event.kind, Event::Incoming);
  EXPECT_EQ(event.via, (std::vector<std::string>{"A1", "B2-1"}));
  q.now += seconds(1);
  q.send("x");
  out = q.take();
  ASSERT_EQ(kinds(out), std::vector<Kind>{Kind::I});
  EXPECT_EQ(calls(out[0].digipeaters), (std::vector<std::string>{"B2-1", "A1"}));
}

TEST(Ax25Link, APollIsAnsweredAtOnceAndABurstWithOneAcknowledgement) {
  RawPeer p;
  p.accept_call();
  p.feed(RawPeer::info(0, 0, "a", true));
  auto out = p.take();
  ASSERT_EQ(kinds(out), std::vector<Kind>{Kind::RR});
  EXPECT_TRUE(out[0].poll_final);
  EXPECT_EQ(out[0].nr, 1);

  // Three frames of a burst: one RR once the next would have come.
  p.run_for(seconds(5));
  for (std::uint8_t ns : {1, 2, 3}) p.feed(RawPeer::info(ns, 0, "b"));
  EXPECT_TRUE(p.take().empty());
  const Micros burst_end = p.now;
  const auto acks = p.run_for(seconds(10));
  ASSERT_EQ(kinds(acks), std::vector<Kind>{Kind::RR});
  EXPECT_EQ(acks[0].frame.nr, 4);
  EXPECT_FALSE(acks[0].frame.poll_final);
  EXPECT_LT(acks[0].at - burst_end, seconds(1));

  // The peer sends three at a time: the third is acknowledged at once.
  for (std::uint8_t ns : {4, 5}) p.feed(RawPeer::info(ns, 0, "c"));
  EXPECT_TRUE(p.take().empty());
  p.feed(RawPeer::info(6, 0, "c"));
  out = p.take();
  ASSERT_EQ(kinds(out), std::vector<Kind>{Kind::RR});
  EXPECT_EQ(out[0].nr, 7);
  EXPECT_EQ(p.received(), "abbbccc");
}

TEST(Ax25Link, AGapIsRejectedOnceAndFilledInOrder) {
  RawPeer p;
  p.accept_call();
  p.feed(RawPeer::info(0, 0, "a"));
  p.feed(RawPeer::info(2, 0, "c"));
  p.feed(RawPeer::info(3, 0, "d"));
  auto out = p.take();
  ASSERT_EQ(kinds(out), std::vector<Kind>{Kind::REJ});
  EXPECT_EQ(out[0].nr, 1);
  EXPECT_EQ(out[0].role, Role::Response);
  for (std::uint8_t ns : {1, 2, 3}) p.feed(RawPeer::info(ns, 0, std::string(1, static_cast<char>('b' + ns - 1))));
  EXPECT_EQ(p.received(), "abcd");
  EXPECT_EQ(p.link.counters().rej_sent, 1u);
}

TEST(Ax25Link, ARejectSendsAgainFromItsNumber) {
  RawPeer p({.paclen = 4});
  p.accept_call();
  const std::string data = "aaaabbbbcccc";
  p.send(data);
  // Three frames in one transmission (about half a second); the last asks
  // for the answer, which comes once they have gone.
  const auto sent = p.run_for(millis(700));
  ASSERT_EQ(sent.size(), 3u);
  EXPECT_TRUE(sent[2].frame.poll_final);
  p.feed(RawPeer::supervisory(Kind::REJ, Role::Response, 1, true));
  auto out = p.take();
  ASSERT_EQ(kinds(out), (std::vector<Kind>{Kind::I, Kind::I}));
  EXPECT_EQ(out[0].ns, 1);
  EXPECT_EQ(text(out[0]), "bbbb");
  EXPECT_EQ(out[1].ns, 2);
  EXPECT_EQ(p.link.counters().retransmitted, 2u);
}

TEST(Ax25Link, TheLastFrameOfATransmissionPollsAndItsAnswerBringsWhatWasLostAtOnce) {
  RawPeer p({.paclen = 4});
  p.accept_call();
  p.send("aaaabbbbcccc");
  const auto sent = p.run_for(millis(700));
  ASSERT_EQ(kinds(sent), (std::vector<Kind>{Kind::I, Kind::I, Kind::I}));
  EXPECT_FALSE(sent[0].frame.poll_final);
  EXPECT_FALSE(sent[1].frame.poll_final);
  EXPECT_TRUE(is_poll(sent[2].frame));

  // The peer took the first only: the other two go again without T1.
  p.feed(RawPeer::supervisory(Kind::RR, Role::Response, 1, true));
  auto out = p.take();
  ASSERT_EQ(kinds(out), (std::vector<Kind>{Kind::I, Kind::I}));
  EXPECT_EQ(out[0].ns, 1);
  EXPECT_TRUE(out[1].poll_final);
  p.run_for(millis(500));
  p.feed(RawPeer::supervisory(Kind::RR, Role::Response, 3, true));
  EXPECT_TRUE(p.run_for(seconds(20)).empty());
  EXPECT_EQ(p.link.counters().retransmitted, 2u);
  EXPECT_EQ(p.link.counters().timeouts, 0u);
}

TEST(Ax25Link, TheAnswerToAnEarlierPollDoesNotBringAgainWhatALaterOneCovers) {
  // Data that comes while the transmitter is busy joins it, each part with
  // its poll: the peer answers each, the first before the last.
  RawPeer p({.paclen = 4});
  p.accept_call();
  p.send("aaaa");
  auto out = p.take();
  ASSERT_EQ(out.size(), 1u);
  EXPECT_TRUE(out[0].poll_final);
  p.run_for(millis(50));
  p.send("bbbb");
  const auto second = p.run_for(millis(600));
  ASSERT_EQ(second.size(), 1u);
  EXPECT_TRUE(second[0].frame.poll_final);
  p.feed(RawPeer::supervisory(Kind::RR, Role::Response, 1, true));
  EXPECT_TRUE(p.take().empty()) << "frame 1 has its own answer coming";
  p.feed(RawPeer::supervisory(Kind::RR, Role::Response, 2, true));
  EXPECT_TRUE(p.run_for(seconds(20)).empty());
  EXPECT_EQ(p.link.counters().retransmitted, 0u);
}

TEST(Ax25Link, ATncFasterThanReckonedDoesNotHoldTheLastFrameBack) {
  // Six full frames are reckoned eleven seconds on the air at 1200 bit/s.
  // The last of them holds on for more to join it, but not for the whole
  // reckoning: a frame's time after the one before went.
  RawPeer p;
  p.accept_call();  // ends at 1 s
  p.send(std::string(6 * 256, 'a'));
  ASSERT_EQ(p.take().size(), 5u);
  const auto held = p.run_until_sent(seconds(20));
  ASSERT_EQ(held.size(), 1u);
  EXPECT_LT(held[0].at, seconds(1) + seconds(2));
  // The peer has them all before the reckoning is through: the transmitter
  // is free, and the next frame goes at once.
  p.feed(RawPeer::supervisory(Kind::RR, Role::Response, 6, true));
  p.send(std::string(256, 'b'));
  EXPECT_EQ(kinds(p.take()), std::vector<Kind>{Kind::I});
}

TEST(Ax25Link, AfterFrmrOnlyAResetOrDisconnectIsTaken) {
  RawPeer p;
  p.accept_call();
  p.feed(RawPeer::info(0, 3, "bad N(R)"));  // nothing of ours is outstanding
  auto out = p.take();
  ASSERT_EQ(kinds(out), std::vector<Kind>{Kind::FRMR});
  EXPECT_EQ(out[0].role, Role::Response);
  // The rejected control field, then V(S), C/R and V(R), then Z.
  EXPECT_EQ(out[0].info, (std::vector<std::uint8_t>{0x60, 0x00, 0x08}));
  EXPECT_EQ(p.received(), "");

  p.feed(RawPeer::info(0, 0, "ignored"));
  out = p.take();
  ASSERT_EQ(kinds(out), std::vector<Kind>{Kind::FRMR}) << "each command hears the FRMR again";
  p.feed(RawPeer::supervisory(Kind::RR, Role::Response, 0));
  EXPECT_TRUE(p.take().empty());
  EXPECT_EQ(p.received(), "");

  p.feed(RawPeer::peer(Kind::SABM, Role::Command, true));
  ASSERT_EQ(kinds(p.take()), std::vector<Kind>{Kind::UA});
  p.feed(RawPeer::info(0, 0, "fine", true));
  EXPECT_EQ(p.received(), "fine");
  EXPECT_EQ(p.link.state(), LinkState::Connected);
  EXPECT_TRUE(p.events().empty());
  EXPECT_EQ(p.link.counters().frmr_sent, 2u);
}

TEST(Ax25Link, AnUnansweredFrmrEndsTheLinkAfterItsTries) {
  RawPeer p({.retries = 3});
  p.accept_call();
  p.feed(RawPeer::supervisory(Kind::RR, Role::Response, 5));
  const auto sent = p.run_for(seconds(120));
  EXPECT_EQ(kinds(sent), (std::vector<Kind>{Kind::FRMR, Kind::FRMR, Kind::FRMR, Kind::DM}));
  EXPECT_EQ(p.events(), std::vector<Event>{Event::RetryOut});
  EXPECT_EQ(p.link.state(), LinkState::Disconnected);
}

TEST(Ax25Link, AFrmrFromThePeerResetsTheLinkAndWhatWasNotAcknowledgedGoesAgain) {
  RawPeer p;
  p.accept_call();
  const std::string data = "abc";
  p.send(data);
  ASSERT_EQ(kinds(p.take()), std::vector<Kind>{Kind::I});
  Frame frmr = RawPeer::peer(Kind::FRMR, Role::Response);
  frmr.info = {0x00, 0x00, 0x01};
  p.feed(frmr);
  auto out = p.take();
  ASSERT_EQ(kinds(out), std::vector<Kind>{Kind::SABM});
  EXPECT_EQ(p.link.state(), LinkState::Connected);
  p.feed(RawPeer::peer(Kind::UA, Role::Response, true));
  const auto sent = p.run_until_sent(seconds(5));
  ASSERT_EQ(kinds(sent), std::vector<Kind>{Kind::I});
  EXPECT_EQ(sent[0].frame.ns, 0);
  EXPECT_EQ(text(sent[0].frame), data);
  EXPECT_TRUE(p.events().empty());
  EXPECT_EQ(p.link.counters().frmr_received, 1u);
}

TEST(Ax25Link, OurBusyIsAnnouncedAndWhatCameMeanwhileIsTakenAgain) {
  RawPeer p({.receive_buffer = 8});
  p.accept_call();
  p.link.set_busy(true, p.now);
  auto out = p.take();
  ASSERT_EQ(kinds(out), std::vector<Kind>{Kind::RNR});
  p.feed(RawPeer::info(0, 0, "dropped", true));
  out = p.take();
  ASSERT_EQ(kinds(out), std::vector<Kind>{Kind::RNR});
  EXPECT_TRUE(out[0].poll_final);
  EXPECT_EQ(out[0].nr, 0);
  // Ready again: what was dropped is asked for at once.
  p.link.set_busy(false, p.now);
  out = p.take();
  ASSERT_EQ(kinds(out), std::vector<Kind>{Kind::REJ});
  EXPECT_EQ(out[0].nr, 0);

  // A full receive buffer holds the peer as well, until the program reads.
  p.feed(RawPeer::info(0, 0, "12345678"));
  p.feed(RawPeer::info(1, 0, "9"));
  out = p.take();
  ASSERT_EQ(kinds(out), std::vector<Kind>{Kind::RNR});
  EXPECT_EQ(out[0].nr, 1);
  EXPECT_EQ(p.received(), "12345678");
  out = p.take();
  ASSERT_EQ(kinds(out), std::vector<Kind>{Kind::REJ});
  EXPECT_EQ(out[0].nr, 1);
  p.feed(RawPeer::info(1, 0, "9"));
  EXPECT_EQ(p.received(), "9");

  // Busy and ready again with nothing dropped: RR.
  p.link.set_busy(true, p.now);
  ASSERT_EQ(kinds(p.take()), std::vector<Kind>{Kind::RNR});
  p.link.set_busy(false, p.now);
  ASSERT_EQ(kinds(p.take()), std::vector<Kind>{Kind::RR});
}

TEST(Ax25Link, ABusyPeerHoldsUsAsLongAsItAnswersOurPolls) {
  RawPeer p({.retries = 3});
  p.accept_call();
  p.send("abc");
  ASSERT_EQ(kinds(p.take()), std::vector<Kind>{Kind::I});
  p.feed(RawPeer::supervisory(Kind::RNR, Role::Response, 1));
  p.send("def");
  int polls = 0;
  for (int round = 0; round < 10; ++round) {
    const auto sent = p.run_until_sent(seconds(20));
    ASSERT_EQ(kinds(sent), std::vector<Kind>{Kind::RR}) << "round " << round;
    EXPECT_TRUE(is_poll(sent[0].frame));
    ++polls;
    p.feed(RawPeer::supervisory(Kind::RNR, Role::Response, 1, true));
  }
  EXPECT_EQ(polls, 10);
  EXPECT_EQ(p.link.state(), LinkState::Connected);
  p.feed(RawPeer::supervisory(Kind::RR, Role::Response, 1));
  const auto sent = p.run_until_sent(seconds(5));
  ASSERT_EQ(kinds(sent), std::vector<Kind>{Kind::I});
  EXPECT_EQ(sent[0].frame.ns, 1);
  EXPECT_EQ(text(sent[0].frame), "def");
}

TEST(Ax25Link, AnIdleLinkIsCheckedAndEndsWhenTheCheckGoesUnanswered) {
  const LinkSettings settings{.retries = 4, .t3 = seconds(30)};
  RawPeer p(settings);
  p.accept_call();  // heard at 0, now 1 s
  EXPECT_TRUE(p.run_for(seconds(28)).empty());
  auto sent = p.run_for(seconds(2));
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_TRUE(is_poll(sent[0].frame));
  p.feed(RawPeer::supervisory(Kind::RR, Role::Response, 0, true));
  EXPECT_TRUE(p.run_for(seconds(29)).empty());

  sent = p.run_for(seconds(600));
  const auto polls = std::count_if(sent.begin(), sent.end(), [](const Sent& s) { return is_poll(s.frame); });
  EXPECT_EQ(polls, settings.retries);
  ASSERT_FALSE(sent.empty());
  EXPECT_EQ(sent.back().frame.kind, Kind::DM);
  EXPECT_EQ(p.events(), std::vector<Event>{Event::RetryOut});
}

TEST(Ax25Link, TheCallAnsweredWithDmIsBusy) {
  RawPeer p;
  p.link.connect(kPeerCall, {}, p.now);
  p.take();
  p.feed(RawPeer::peer(Kind::DM, Role::Response, true));
  EXPECT_EQ(p.events(), std::vector<Event>{Event::Busy});
  EXPECT_EQ(p.link.state(), LinkState::Disconnected);
}

}  // namespace
}  // namespace tnc::ax25::testing
