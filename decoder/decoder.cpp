#include "decoder/decoder.h"

#include <cstdio>
#include <string>
#include <vector>

#include "decoder/picture_walk.h"
#include "pc/console.h"
#include "pc/dos/dos.h"
#include "pc/machine.h"

namespace decoder {

namespace {

constexpr std::uint16_t kScreenSegment = 0xB800;
constexpr std::uint8_t kPictureMode = 6;  // 640 x 200, two colours
constexpr std::uint8_t kTextMode = 3;

// The file a byte at a time, read a block at a time. A read error ends the
// data as its end does.
class FileBytes final : public ByteSource {
 public:
  explicit FileBytes(pc::dos::Handle handle) : handle_(handle) {}

  int next() override {
    if (pos_ == len_) {
      const pc::dos::Result<std::size_t> got = pc::dos::read(handle_, block_, sizeof block_);
      if (!got.ok() || got.value == 0) return kEndOfData;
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

class VideoMemory final : public ScreenSink {
 public:
  void put(std::uint16_t offset, std::uint8_t screen_byte) override {
    pc::this_pc().memory().poke(kScreenSegment, offset, screen_byte);
  }
};

}  // namespace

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
  FileBytes in(file.value);
  VideoMemory screen;
  const std::int16_t row = draw_picture(in, screen);
  m.key_read();
  m.video().set_mode(kTextMode);
  pc::dos::close(file.value);
  char report[32];
  std::snprintf(report, sizeof report, "row was %d", row);
  m.con().write(report);
  return 0;
}

}  // namespace decoder
