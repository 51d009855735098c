// What the serial path costs, measured on a real pty and the wall clock:
//   throughput  bytes a peer writes into the pty, through the UART's
//               received-data interrupts into a handler's 5120-byte ring
//               with RTS flow control, as the programs run it (budget:
//               10 MB/s or more);
//   idle        an open port with a peer attached and nothing sent, the
//               program idling (budget: under 0.1% of one core).
// The transfer runs in rounds; the best round counts, as other load on the
// machine only ever slows one down.
//   serial_bench [megabytes a round] [idle seconds] [rounds]
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>
#include <vector>

#include "host/real_clock.h"
#include "host/serial/pty_line.h"
#include "bench/support/cpu_time.h"
#include "bench/support/ring_driver.h"
#include "pc/machine.h"
#include "pc/uart.h"

int main(int argc, char** argv) {
  const std::size_t megabytes = argc > 1 ? std::strtoul(argv[1], nullptr, 10) : 64;
  const int idle_seconds = argc > 2 ? std::atoi(argv[2]) : 10;
  const int rounds = argc > 3 ? std::max(1, std::atoi(argv[3])) : 3;
  const std::size_t total = megabytes << 20;

  host::RealClock clock;
  pc::Machine machine(clock);
  pc::SerialPorts ports(machine);
  std::string error;
  auto line = host::serial::PtyLine::create("COM1", error);
  if (!line) {
    std::fprintf(stderr, "serial_bench: %s\n", error.c_str());
    return 2;
  }
  ports.com(1).connect(line.get());
  const int peer = open(line->path().c_str(), O_RDWR | O_NOCTTY);

  std::vector<std::uint8_t> data(1 << 16);
  std::uint64_t sent_sum = 0;
  for (std::size_t i = 0; i < data.size(); ++i) data[i] = static_cast<std::uint8_t>(i * 7 + i / 256);
  for (std::size_t i = 0; i < total; ++i) sent_sum += data[i % data.size()];
  sent_sum *= static_cast<std::uint64_t>(rounds);

  std::vector<double> mb_per_s;
  double idle_share = 0;
  bool intact = false;
  std::atomic<bool> idle_done{false};
  std::thread peer_thread([&] {
    for (int r = 0; r < rounds; ++r) {
      for (std::size_t done = 0; done < total;) {
        const std::size_t n = std::min(data.size() - done % data.size(), total - done);
        const ssize_t w = write(peer, data.data() + done % data.size(), n);
        if (w <= 0) break;
        done += static_cast<std::size_t>(w);
      }
    }
    std::this_thread::sleep_for(std::chrono::seconds(idle_seconds + 1));
    while (!idle_done.load()) std::this_thread::sleep_for(std::chrono::milliseconds(50));
  });

  machine.run([&] {
    bench::open_ring_port(machine);
    for (int r = 0; r < rounds; ++r) {
      const auto start = std::chrono::steady_clock::now();
      bench::receive_into_ring(machine, total);
      const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
      mb_per_s.push_back(static_cast<double>(total) / seconds / 1e6);
    }
    intact = bench::ring_sum() == sent_sum;

    // The port stays open, the peer attached and silent.
    const double cpu_start = bench::cpu_seconds();
    const auto idle_start = std::chrono::steady_clock::now();
    const auto idle_end = idle_start + std::chrono::seconds(idle_seconds);
    while (std::chrono::steady_clock::now() < idle_end) machine.idle();
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - idle_start).count();
    idle_share = 100.0 * (bench::cpu_seconds() - cpu_start) / wall;
    idle_done = true;
    return 0;
  });
  peer_thread.join();
  ports.com(1).connect(nullptr);
  line.reset();
  close(peer);

  std::printf("throughput: %d rounds of %zu MB from a pty into the handler's ring:", rounds, megabytes);
  for (double r : mb_per_s) std::printf(" %.1f", r);
  const double best = *std::max_element(mb_per_s.begin(), mb_per_s.end());
  std::printf(" MB/s (best %.1f), %s\n", best, intact ? "nothing lost" : "DATA LOST");
  std::printf("idle: open port for %d s, %.4f%% of one core\n", idle_seconds, idle_share);
  const bool ok = intact && best >= 10.0 && idle_share < 0.1;
  std::printf("serial bench %s\n", ok ? "passed" : "FAILED");
  return ok ? 0 : 1;
}
