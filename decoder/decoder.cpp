#include "decoder/decoder.h"

#include <cstdio>
#include <string>
#include <vector>

#include "pc/console.h"
#include "pc/dos/dos.h"
#include "pc/machine.h"

namespace decoder {

namespace {

constexpr std::uint16_t kScreenSegment = 0xB800;
constexpr std::uint16_t kOddBankOffset = 0x2000;
constexpr std::uint8_t kPictureMode = 6;  // 640 x 200, two colours
constexpr std::uint8_t kTextMode = 3;
constexpr std::uint8_t kValueOffset = 0x30;
constexpr int kEnd = -1;

bool is_marker(int c) { return c == 'p' || c == 'q' || c == 'r'; }
bool is_sync_or_marker(int c) { return c == '!' || is_marker(c); }

// The file a byte at a time, read a block at a time; kEnd where the data
// ends, which a read error also does.
class ByteReader {
 public:
  explicit ByteReader(pc::dos::Handle handle) : handle_(handle) {}

  int next() {
    if (pos_ == len_) {
      const pc::dos::Result<std::size_t> got = pc::dos::read(handle_, block_, sizeof block_);
      if (!got.ok() || got.value == 0) return kEnd;
      len_ = got.value;
      pos_ = 0;
    }
    return block_[pos_++];
  }

 private:
  pc::dos::Handle handle_;
  std::uint8_t block_[512];
  std::size_t pos_ = 0, len_ = 0;
};

// Where the next screen byte of the picture goes.
struct Cursor {
  std::int16_t row = 0;  // picture line
  std::int16_t col = 0;  // screen byte of the line
  std::uint16_t sp = 0;  // its offset in the video segment
};

std::uint16_t line_start(std::int16_t row) {
  return static_cast<std::uint16_t>((row % 2 ? kOddBankOffset : 0) + (row / 2) * kBytesPerLine);
}

// Bytes past the 80th of a line are not shown. The column stops counting
// there, so that no length of line can wrap it back onto the screen.
void put(Cursor& at, int pixel_byte) {
  if (at.col >= kBytesPerLine) return;
  pc::this_pc().memory().poke(kScreenSegment, at.sp, screen_byte(static_cast<std::uint8_t>(pixel_byte)));
  ++at.col;
  ++at.sp;
}

// After the byte that ended a marker run: the first pixel byte of the new
// line, passing over sync bytes and markers; kEnd at the end of the data or
// when more than kMaxLineStartBytes were read (the sync between pictures).
int next_line_start(ByteReader& in) {
  for (int count = 1; count <= kMaxLineStartBytes + 1; ++count) {
    const int b = in.next();
    if (b == kEnd) return kEnd;
    if (!is_sync_or_marker(b)) return count <= kMaxLineStartBytes ? b : kEnd;
  }
  return kEnd;
}

// Draws the picture and returns the line it ended on.
std::int16_t draw_picture(ByteReader& in) {
  Cursor at;
  int b = in.next();
  while (is_sync_or_marker(b)) b = in.next();
  while (b != kEnd) {
    put(at, b);
    b = in.next();
    if (!is_marker(b)) continue;  // the next pixel byte of the line, or the end
    while (is_marker(b)) b = in.next();
    if (b == kEnd) break;
    // b ends the line and is passed over.
    ++at.row;
    at.col = 0;
    at.sp = line_start(at.row);
    if (at.row >= kMaxRows || b == 'x') break;
    b = next_line_start(in);
  }
  return at.row;
}

}  // namespace

std::uint8_t screen_byte(std::uint8_t pixel_byte) {
  const auto v = static_cast<std::uint8_t>(pixel_byte - kValueOffset);
  return static_cast<std::uint8_t>(lut[(v & 0x38) >> 3] << 4 | lut[v & 0x07]);
}

int decoder_main() {
  pc::Machine& m = pc::this_pc();
  m.con().clear();
  const std::vector<std::string>& args = m.args();
  const std::string name = args.empty() ? kDefaultFile : args.front();
  const pc::dos::Result<pc::dos::Handle> file = pc::dos::open(name, pc::dos::Access::Read);
  if (!file.ok()) {
    m.con().write(kOpenFailure);
    return 0;
  }
  m.video().set_mode(kPictureMode);
  ByteReader in(file.value);
  const std::int16_t row = draw_picture(in);
  m.key_read();
  m.video().set_mode(kTextMode);
  pc::dos::close(file.value);
  char report[32];
  std::snprintf(report, sizeof report, "row was %d", row);
  m.con().write(report);
  return 0;
}

}  // namespace decoder
