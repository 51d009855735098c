// tncsim: the TNC simulator on ptys or serial devices, in real time.
//   tncsim --pty          one station (with its robot) on a new pty
//   tncsim --port=PATH    one station on an existing device or pty, locked in
//                         --lock-dir and left as it was found
//   tncsim --pair         two stations joined by a simulated radio link, each on its pty
// Prints each port's path on a line of its own, then runs until SIGINT or
// SIGTERM, or until an existing port hangs up.
#include <CLI/CLI.hpp>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include <sys/eventfd.h>
#include <unistd.h>

#include "apps/tncsim/event_loop.h"
#include "apps/tncsim/station_port.h"
#include "host/radio/radio_audio.h"
#include "host/serial/notices.h"
#include "host/signals.h"
#include "host/text_wrap.h"
#include "tnc/callsign.h"
#include "tnc/fax_stream.h"
#include "tnc/png_folder.h"
#include "tnc/simulator.h"

namespace {

constexpr int kExitUsage = 2;

struct Options {
  bool pair = false;
  std::string port;
  std::string lock_dir = "/var/lock";
  std::string call = "QX1AAA";
  std::string call2 = "QX2BBB";
  long rate = 1200;
  long latency_ms = 100;
  long guard_ms = 1000;
  std::string robot_call = "ROBOT";
  long robot_idle_s = 180;
  bool no_robot = false;
  std::string pictures;
  int fax_width = tnc::kDefaultFaxWidth;
  long fax_gap_ms = 2500;
  host::radio::RadioAudioSetting radio;
};

// CLI11 sets the descriptions beside a column of option names without
// breaking them: here they are broken into rows that fit the terminal.
class WrappingFormatter final : public CLI::Formatter {
 public:
  std::string make_option_desc(const CLI::Option* option) const override {
    constexpr int kHelpWidth = 80;
    std::string text;
    for (const std::string& row :
         host::wrap_text(CLI::Formatter::make_option_desc(option), kHelpWidth - static_cast<int>(get_column_width()))) {
      text += (text.empty() ? "" : "\n") + row;
    }
    return text;
  }
};

const auto kCallValidator = CLI::Validator(
    [](std::string& value) {
      return tnc::normalise_call(value) ? std::string() : "not a call sign: " + value;
    },
    "CALL");

}  // namespace

int main(int argc, char** argv) {
  Options o;
  // Named here: the usage line would otherwise show the path it was started by.
  CLI::App app{"TNC simulator: the modem at the far end of a serial line, on ptys or devices", "tncsim"};
  app.formatter(std::make_shared<WrappingFormatter>());
  app.set_version_flag("--version", "tncsim " SUITE_VERSION);
  bool single = false;
  auto* pty = app.add_flag("--pty", single, "one station on a new pty (the default)");
  app.add_option("--port", o.port, "the (first) station on this existing device or pty instead of a new pty")
      ->excludes(pty);
  app.add_option("--lock-dir", o.lock_dir, "where --port's device is locked")->type_name("DIR")->capture_default_str();
  app.add_flag("--pair", o.pair, "two stations joined by a radio link, each on its pty")->excludes(pty);
  app.add_option("--call", o.call, "call sign of the (first) station")->check(kCallValidator)->capture_default_str();
  app.add_option("--call2", o.call2, "call sign of the second station")->check(kCallValidator)->capture_default_str();
  app.add_option("--rate", o.rate, "link bit rate, bits per second")->check(CLI::Range(1L, 10000000L))->capture_default_str();
  app.add_option("--latency-ms", o.latency_ms, "link latency")->check(CLI::Range(0L, 600000L))->capture_default_str();
  app.add_option("--guard-ms", o.guard_ms, "quiet time around the three Ctrl-C that end transparent mode")
      ->check(CLI::Range(1L, 600000L))->capture_default_str();
  app.add_option("--robot-call", o.robot_call, "call sign of the robot station")->check(kCallValidator)->capture_default_str();
  app.add_option("--robot-idle", o.robot_idle_s, "seconds without traffic before the robot disconnects (0: never)")
      ->check(CLI::Range(0L, 86400L))->capture_default_str();
  app.add_flag("--no-robot", o.no_robot, "no robot station");
  auto* pictures_option =
      app.add_option("--pictures", o.pictures, "folder of PNG pictures for FAX and SSTV (default: test charts)")
          ->check(CLI::ExistingDirectory);
  app.add_option("--radio-audio", o.radio.source,
                 "the first station's FAX and SSTV modes demodulate this sound card or recording (WAV, FLAC)")
      ->type_name("alsa:DEVICE|wav:PATH")
      ->check(CLI::Validator([](std::string& v) { return host::radio::check_radio_audio(v); }, ""))
      ->excludes(pictures_option);
  app.add_option("--radio-audio-ppm", o.radio.ppm, "the sound card's clock error in parts per million, corrected")
      ->type_name("N")
      ->check(CLI::Range(-10000.0, 10000.0))
      ->capture_default_str();
  app.add_option("--fax-width", o.fax_width, "FAX columns, at most 992 (88, 104, 132, 224, 240 + a multiple of 256)")
      ->check(CLI::Validator([](std::string& v) {
        try {
          return tnc::fax_width_code(std::stoi(v)) ? std::string() : "not a FAX width: " + v;
        } catch (...) {
          return "not a FAX width: " + v;
        }
      }, "WIDTH"))
      ->capture_default_str();
  app.add_option("--fax-gap-ms", o.fax_gap_ms, "quiet between FAX bursts, at least 500")
      ->check(CLI::Range(500L, 600000L))->capture_default_str();
  try {
    app.parse(argc, argv);
  } catch (const CLI::Success& e) {  // --help, --version
    return app.exit(e);
  } catch (const CLI::ParseError& e) {
    std::fprintf(stderr, "tncsim: %s (try --help)\n", e.what());
    return kExitUsage;
  }

  // A crash still puts an existing port's settings back and removes its lock.
  host::install_fatal_handlers();
  tncsim::install_stop_signals();
  host::serial::set_notice_sink([](const std::string& line) { std::fprintf(stderr, "tncsim: %s\n", line.c_str()); });

  std::shared_ptr<tnc::PictureSource> pictures;
  if (!o.pictures.empty()) {
    auto folder = std::make_shared<tnc::PngFolderSource>(o.pictures);
    std::fprintf(stderr, "tncsim: %zu PNG pictures in %s\n", folder->list().size(), o.pictures.c_str());
    pictures = folder;
  }

  tnc::LinkConfig link;
  link.bit_rate = o.rate;
  link.latency = tnc::millis(o.latency_ms);

  std::vector<tnc::StationConfig> configs(o.pair ? 2 : 1);
  for (std::size_t i = 0; i < configs.size(); ++i) {
    tnc::StationConfig& c = configs[i];
    c.mycall = i == 0 ? o.call : o.call2;
    c.guard_time = tnc::millis(o.guard_ms);
    c.send_buffer += tncsim::kInFlightRoom;
    c.robot.enabled = !o.no_robot;
    c.robot.call = o.robot_call;
    c.robot.idle_timeout = tnc::seconds(o.robot_idle_s);
    c.robot_link = link;
    c.pictures.fax_width = o.fax_width;
    c.pictures.fax_burst_gap = tnc::millis(o.fax_gap_ms);
    c.picture_source = pictures;
  }
  // A capture's thread wakes the event loop through this.
  const int wake_fd = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  std::unique_ptr<host::radio::RadioAudio> radio;
  if (!o.radio.source.empty()) {
    radio = std::make_unique<host::radio::RadioAudio>(
        o.radio, [](const std::string& line) { std::fprintf(stderr, "tncsim: %s\n", line.c_str()); });
    radio->set_waker([wake_fd] {
      const std::uint64_t one = 1;
      [[maybe_unused]] const ssize_t n = ::write(wake_fd, &one, sizeof one);
    });
    configs[0].picture_streams = radio->picture_streams();
  }
  tnc::Simulator sim(configs, link);

  std::vector<std::unique_ptr<tncsim::StationPort>> ports;
  std::vector<tncsim::StationPort*> port_list;
  for (std::size_t i = 0; i < sim.station_count(); ++i) {
    std::string error;
    auto port = i == 0 && !o.port.empty() ? tncsim::StationPort::existing(o.port, o.lock_dir, error)
                                          : tncsim::StationPort::new_pty(error);
    if (!port) {
      std::fprintf(stderr, "tncsim: %s\n", error.c_str());
      return 1;
    }
    std::fprintf(stderr, "tncsim: %s on %s\n", sim.station(i).mycall().c_str(), port->path().c_str());
    std::printf("%s\n", port->path().c_str());
    port_list.push_back(port.get());
    ports.push_back(std::move(port));
  }
  std::fflush(stdout);
  return tncsim::run_event_loop(sim, port_list, wake_fd);
}
