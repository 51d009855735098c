#pragma once
// The byte stream of an Epson-compatible 9-pin printer taken apart into what
// the page renderer draws: text, carriage return, line feed, form feed, line
// spacing (ESC 3 n, ESC A n) and bit-image columns (ESC K, L, Y, Z and ESC *
// with the 8-pin densities). Every other escape sequence is passed over by its
// known length, so that its parameters never print as text, and reported as
// skipped; an escape the table does not know passes over its own letter only.
#include <cstdint>
#include <span>

namespace host::printer {

class PrinterEvents {
 public:
  virtual ~PrinterEvents() = default;
  virtual void text(std::uint8_t ch) = 0;  // a printable character (20h-7Eh, 80h-FFh)
  virtual void carriage_return() = 0;
  virtual void line_feed() = 0;
  virtual void form_feed() = 0;
  virtual void backspace() = 0;
  virtual void tab() = 0;
  virtual void line_spacing(int units216) = 0;  // in 1/216 inch
  // One column of a bit image: bit 7 is the top pin; `dpi` sets its width.
  virtual void image_column(int dpi, std::uint8_t pins) = 0;
  virtual void skipped(std::uint8_t command) = 0;
};

class EscpDecoder {
 public:
  explicit EscpDecoder(PrinterEvents& out) : out_(out) {}

  void feed(std::span<const std::uint8_t> bytes);
  // The stream ended: a command cut short is dropped (what of a bit image
  // arrived has been drawn already).
  void finish();

 private:
  enum class State : std::uint8_t { Text, Escape, Params, Data, UntilNul };

  void byte(std::uint8_t b);
  void control(std::uint8_t b);
  void command(std::uint8_t c);
  void params_complete();

  PrinterEvents& out_;
  State state_ = State::Text;
  std::uint8_t command_ = 0;
  std::uint8_t params_[4] = {};
  int have_ = 0, want_ = 0;
  // Data that follows the parameters: `remaining` bytes, drawn as columns of
  // `dpi` when it is a bit image we render (`dpi` 0: passed over).
  long remaining_ = 0;
  int dpi_ = 0;
  int until_nul_left_ = 0;
};

}  // namespace host::printer
