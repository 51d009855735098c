#pragma once
// Where "LPT1" goes on the host: a file it appends to, the standard input
// of a command (such as lpr), or nothing. A sink that fails reads as not
// ready from then on; it never stops the program.
#include <chrono>
#include <memory>
#include <string>

#include "pc/dos/backends.h"

namespace host::dos {

// Appends to a file, which is made at the first byte printed.
class FilePrinterSink final : public pc::dos::PrinterSink {
 public:
  explicit FilePrinterSink(std::string path);
  ~FilePrinterSink() override;
  FilePrinterSink(const FilePrinterSink&) = delete;
  FilePrinterSink& operator=(const FilePrinterSink&) = delete;

  bool write(const std::uint8_t* data, std::size_t n) override;
  bool ready() override { return !failed_; }

 private:
  std::string path_;
  int fd_ = -1;
  bool failed_ = false;
};

// Feeds the standard input of `sh -c COMMAND`, started at once; the
// command's own output is discarded so that it cannot disturb the screen.
// A command that stops reading for half a minute counts as failed.
class PipePrinterSink final : public pc::dos::PrinterSink {
 public:
  explicit PipePrinterSink(std::string command);
  ~PipePrinterSink() override;  // close()
  PipePrinterSink(const PipePrinterSink&) = delete;
  PipePrinterSink& operator=(const PipePrinterSink&) = delete;

  bool write(const std::uint8_t* data, std::size_t n) override;
  // False once the command has stopped reading (it ended, or a write failed).
  bool ready() override;

  // Ends the input and waits (at most the time given) for the command to
  // finish, as a print job is complete only then.
  void close(std::chrono::milliseconds patience = std::chrono::seconds(5));
  // Waits until the command no longer reads its input; false on time-out.
  bool await_reader_gone(std::chrono::milliseconds timeout);

 private:
  int fd_ = -1;
  int pid_ = -1;
  bool failed_ = false;
};

struct PrinterChoice {
  enum class Kind { File, Pipe, Pages, None } kind = Kind::File;
  std::string target;  // the path, command or directory
};

// Parses "file:PATH", "pipe:COMMAND", "pages:DIR" or "none"; an error text
// when the value is none of these.
std::string parse_printer_choice(const std::string& value, PrinterChoice& out);

// The sink for a choice; nullptr for none.
std::unique_ptr<pc::dos::PrinterSink> make_printer_sink(const PrinterChoice& choice);

}  // namespace host::dos
