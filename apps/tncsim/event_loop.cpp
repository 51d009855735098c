#include "apps/tncsim/event_loop.h"

#include <poll.h>
#include <signal.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>

namespace tncsim {

namespace {

volatile sig_atomic_t g_stop = 0;

void on_signal(int) { g_stop = 1; }

tnc::Micros monotonic_now() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<tnc::Micros>(ts.tv_sec) * tnc::kSecond + ts.tv_nsec / 1000;
}

int poll_timeout_ms(tnc::Micros deadline, tnc::Micros now) {
  if (deadline == tnc::kNever) return -1;
  if (deadline <= now) return 0;
  // Rounded up, so the loop never wakes before the deadline and spins.
  const tnc::Micros ms = (deadline - now + tnc::kMillisecond - 1) / tnc::kMillisecond;
  return static_cast<int>(std::min<tnc::Micros>(ms, INT_MAX));
}

// What the program may send while its output runs: all but the room kept
// for what is in flight when it stops.
std::size_t open_room(const tnc::Station& station) {
  const std::size_t room = station.input_room();
  return room > kInFlightRoom ? room - kInFlightRoom : 0;
}

// CTS for the program: off while the station has no open room beyond what waits.
void update_flow(const tnc::Station& station, StationPort& port) {
  port.hold_input(port.incoming.size() >= open_room(station));
}

// Hands over what the port gave and the station could not take yet.
void feed_station(tnc::Station& station, StationPort& port, tnc::Micros now) {
  if (!port.incoming.empty()) {
    const std::size_t taken = station.from_program(port.incoming, now);
    port.incoming.erase(port.incoming.begin(), port.incoming.begin() + static_cast<std::ptrdiff_t>(taken));
  }
  update_flow(station, port);
}

void collect_output(tnc::Station& station, StationPort& port, tnc::Micros now) {
  if (!port.outgoing.empty()) return;
  std::array<std::uint8_t, 4096> buffer{};
  const std::size_t n = station.to_program(buffer, now);
  port.outgoing.assign(buffer.begin(), buffer.begin() + static_cast<std::ptrdiff_t>(n));
}

enum class Io { Ok, HungUp, Failed };

Io read_port(tnc::Station& station, StationPort& port) {
  std::array<std::uint8_t, 4096> buffer{};
  // Held off, all it sent before is in flight: the whole room is for it.
  const std::size_t room = port.holding() ? station.input_room() : open_room(station);
  const std::size_t want = std::min(buffer.size(), room);
  if (want == 0) return Io::Ok;
  const ssize_t n = ::read(port.fd(), buffer.data(), want);
  if (n > 0) {
    port.incoming.insert(port.incoming.end(), buffer.begin(), buffer.begin() + n);
    // At once: the program writes on while the loop turns.
    update_flow(station, port);
  } else if (n == 0) {
    return Io::HungUp;
  } else if (errno != EAGAIN && errno != EINTR) {
    std::fprintf(stderr, "tncsim: reading %s: %s\n", port.path().c_str(), std::strerror(errno));
    return Io::Failed;
  }
  return Io::Ok;
}

Io write_port(StationPort& port) {
  const ssize_t n = ::write(port.fd(), port.outgoing.data(), port.outgoing.size());
  if (n > 0) {
    port.outgoing.erase(port.outgoing.begin(), port.outgoing.begin() + n);
  } else if (n < 0 && errno != EAGAIN && errno != EINTR) {
    std::fprintf(stderr, "tncsim: writing %s: %s\n", port.path().c_str(), std::strerror(errno));
    return Io::Failed;
  }
  return Io::Ok;
}

// What poll() reported for one port, its data read first.
Io serve(tnc::Station& station, StationPort& port, short got) {
  Io io = Io::Ok;
  if (got & POLLIN) io = read_port(station, port);
  if (io == Io::Ok && (got & POLLOUT)) io = write_port(port);
  if (io == Io::Ok && (got & POLLHUP)) io = Io::HungUp;
  if (io == Io::Ok && (got & (POLLERR | POLLNVAL))) {
    std::fprintf(stderr, "tncsim: %s failed\n", port.path().c_str());
    io = Io::Failed;
  }
  if (io == Io::HungUp) std::fprintf(stderr, "tncsim: %s: the other end hung up\n", port.path().c_str());
  return io;
}

}  // namespace

void install_stop_signals() {
  struct sigaction sa {};
  sa.sa_handler = on_signal;
  sigemptyset(&sa.sa_mask);
  sigaction(SIGINT, &sa, nullptr);
  sigaction(SIGTERM, &sa, nullptr);
  signal(SIGPIPE, SIG_IGN);
  // Held back (in every thread made later too) but while the loop waits, so
  // that none comes between its look at the flag and the wait, unseen.
  sigset_t stops;
  sigemptyset(&stops);
  sigaddset(&stops, SIGINT);
  sigaddset(&stops, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &stops, nullptr);
}

int run_event_loop(tnc::Simulator& sim, std::vector<StationPort*> ports, int wake_fd) {
  sigset_t waiting;
  pthread_sigmask(SIG_SETMASK, nullptr, &waiting);
  sigdelset(&waiting, SIGINT);
  sigdelset(&waiting, SIGTERM);
  std::vector<pollfd> fds(ports.size() + 1);
  while (!g_stop) {
    tnc::Micros now = monotonic_now();
    sim.advance(now);
    for (std::size_t i = 0; i < ports.size(); ++i) {
      feed_station(sim.station(i), *ports[i], now);
      collect_output(sim.station(i), *ports[i], now);
    }
    sim.advance(now);  // taking output may have let the link move on
    for (std::size_t i = 0; i < ports.size(); ++i) {
      short events = 0;
      if (ports[i]->incoming.empty() && sim.station(i).input_room() > 0) events |= POLLIN;
      if (!ports[i]->outgoing.empty()) events |= POLLOUT;
      fds[i] = pollfd{ports[i]->fd(), events, 0};
    }
    fds.back() = pollfd{wake_fd, POLLIN, 0};
    const int timeout = poll_timeout_ms(sim.next_deadline(), now);
    const timespec wait{timeout / 1000, (timeout % 1000) * 1'000'000L};
    if (::ppoll(fds.data(), fds.size(), timeout < 0 ? nullptr : &wait, &waiting) < 0 && errno != EINTR) {
      std::fprintf(stderr, "tncsim: poll: %s\n", std::strerror(errno));
      return 1;
    }
    for (std::size_t i = 0; i < ports.size(); ++i) {
      const Io io = serve(sim.station(i), *ports[i], fds[i].revents);
      if (io != Io::Ok) return io == Io::HungUp ? 0 : 1;
    }
    if (fds.back().revents & POLLIN) {
      std::uint64_t count = 0;
      [[maybe_unused]] const ssize_t n = ::read(wake_fd, &count, sizeof count);
    }
  }
  return 0;
}

}  // namespace tncsim
