#pragma once
// A serial line whose far end is a host file descriptor (a pty master, a
// tty device, a socket to a network serial server), moved by one I/O thread;
// a protocol on the stream (Telnet) plugs in through decode() and encode().
//
// Back-pressure is real: the thread reads only while the program's RTS is
// raised and the receive ring has room, so the kernel's buffers fill and a
// peer writing into the pty blocks; it writes only what the host takes
// (POLLOUT, and a short output queue on devices), and the UART's "transmit
// holding empty" follows the small transmit ring. When the end goes away the
// line acts as nothing connected and, where the end can come back, waits
// for it and reprograms it with the UART's current settings.
#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "host/serial/mark_decoder.h"
#include "host/serial/spsc_ring.h"
#include "pc/serial_line.h"

namespace host::serial {

class FdLine : public pc::SerialLine {
 public:
  ~FdLine() override;

  void set_format(const pc::LineFormat& format) override;
  void set_control(bool dtr, bool rts) override;
  void set_break(bool on) override;
  bool readable() override;
  pc::RxChar receive() override;
  std::size_t receive_some(pc::RxChar* out, std::size_t max) override;
  bool writable() override;
  void send(std::uint8_t byte) override;
  bool drained() override;
  std::uint8_t modem_lines() override;

  // The host end is there (false after it went away, until it is back).
  bool present() const { return present_.load(); }
  const std::string& name() const { return options_.name; }

 protected:
  struct Options {
    std::string name;           // "COM1", for notices
    std::size_t tx_depth = 16;  // bytes the line holds before THRE drops
    bool marked_input = false;  // the fd delivers PARMRK marks
  };
  explicit FdLine(Options options);

  // Starts the I/O thread on an opened end; derived classes call it last.
  void start(int fd);
  // Joins the thread; derived destructors call it first.
  void stop();
  // The line is being closed: a wait on the I/O thread should end.
  bool stopping() const { return stopping_.load(); }

  // --- the host end, called on the I/O thread ------------------------------
  virtual void configure(int fd, const pc::LineFormat& format, bool dtr, bool rts, bool brk) = 0;
  // DTR and RTS set on the end from the machine's thread, at once; false
  // when only configure() can (the default).
  virtual bool apply_control_now(int fd, bool dtr, bool rts) { (void)fd, (void)dtr, (void)rts; return false; }
  // Bytes in the kernel's output queue, or nothing when it cannot tell (any
  // thread).
  virtual std::optional<int> output_queue(int fd) { (void)fd; return std::nullopt; }
  // Error counts since the last call when the fd has them (devices).
  struct ErrorCounts {
    unsigned parity = 0, framing = 0, overrun = 0, brk = 0;
  };
  virtual ErrorCounts take_error_counts(int fd) { (void)fd; return {}; }
  // The end went away (fd already closed).
  virtual void lost() {}
  // Waits a while for the end to come back: a new fd, or -1.
  virtual int wait_for_return(int wake_fd) { (void)wake_fd; return -1; }
  // Modem lines arrive from the end (any thread).
  void set_lines(std::uint8_t lines);

  // --- a protocol on the stream (a network serial server), I/O thread --------
  // Bytes read from the end; the default takes them as they are, or as
  // PARMRK-marked input. Each character goes on with deliver().
  virtual void decode(int fd, const std::uint8_t* bytes, std::size_t n);
  void deliver(pc::RxChar c);
  // Bytes the program sent, for the end; the default passes them as they are.
  virtual void encode(const std::uint8_t* bytes, std::size_t n) { put(bytes, n); }
  // Queues bytes for the end, after those queued before.
  void put(const std::uint8_t* bytes, std::size_t n);
  // Once a round, before the thread sleeps: reading says whether the end is
  // read now. Returns the milliseconds until the next call is due, or -1.
  virtual int service(bool reading) { (void)reading; return -1; }
  // Writes to the end (either thread); a socket's end says no SIGPIPE.
  virtual ssize_t write_end(int fd, const void* bytes, std::size_t n) { return ::write(fd, bytes, n); }
  // The machine's thread may write this byte straight to the end when
  // nothing is queued before it (any thread; the default: every byte).
  virtual bool passes_as_is(std::uint8_t byte) const { (void)byte; return true; }

 private:
  void run();
  bool serve(int fd);  // one round of the loop; false when the end is gone
  bool read_input(int fd);
  void kick();
  void drop_end(int fd);
  void publish_end(int fd);
  bool send_at_once(std::uint8_t byte);
  bool control_set_now(bool dtr, bool rts);
  void took(std::size_t left_before);

  Options options_;

  static constexpr std::size_t kRxCapacity = 32768;
  static constexpr std::size_t kTxCapacity = 4096;
  SpscRing<std::uint16_t, kRxCapacity> rx_;  // byte | errors << 8
  SpscRing<std::uint8_t, kTxCapacity> tx_;
  std::atomic<std::size_t> tx_in_kernel_{0};  // output queue as last seen
  std::vector<std::uint8_t> out_;  // for the end, taken from tx_ (I/O thread)
  std::atomic<std::size_t> out_pending_{0};
  MarkDecoder decoder_;
  std::uint8_t pending_errors_ = 0;  // an overrun for the next character

  std::mutex settings_mutex_;
  pc::LineFormat format_;
  bool dtr_ = false;
  bool brk_ = false;
  std::atomic<bool> rts_{false};
  std::atomic<bool> settings_dirty_{true};

  std::atomic<bool> present_{false};
  std::atomic<std::uint8_t> lines_{0};
  std::atomic<bool> waiting_room_{false};   // the reader waits for room in rx_
  std::atomic<bool> waiting_rts_{false};    // the reader waits for RTS
  std::atomic<bool> waiting_bytes_{false};  // the writer waits for bytes in tx_
  std::atomic<bool> stopping_{false};
  int wake_fd_ = -1;  // eventfd: settings, bytes to send, room, stop
  // The end as the machine's thread may write to it directly (-1 while there
  // is none); changed and closed under end_mutex_, which also keeps a write
  // and a look at the kernel's queue from crossing.
  std::mutex end_mutex_;
  int direct_fd_ = -1;
  std::thread thread_;
};

}  // namespace host::serial
