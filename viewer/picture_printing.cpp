#include "viewer/picture_printing.h"

#include <cstdint>
#include <optional>
#include <vector>

#include "pc/dos/byte_file.h"
#include "pc/dos/dos.h"
#include "pc/machine.h"
#include "pictures/formats/fax_file.h"
#include "pictures/formats/offset_encoding.h"
#include "pictures/formats/printer_streams.h"
#include "viewer/viewer_state.h"

namespace viewer {

namespace {

// Every byte waits for a ready printer; once it is not, nothing more goes.
class Channels {
 public:
  explicit Channels(pictures::PicturePrinter& printer) : printer_(printer) {}
  bool ok() const { return ok_; }
  void Device(std::uint8_t byte) {
    if (Ready()) printer_.ToDevice(byte);
  }
  void Bios(std::uint8_t byte) {
    if (Ready()) printer_.ToBios(byte);
  }

 private:
  bool Ready() { return ok_ = ok_ && printer_.Ready(); }

  pictures::PicturePrinter& printer_;
  bool ok_ = true;
};

enum class LineEnd : std::uint8_t { Read, BadWidthCode, EndOfFile };

// The line after its "K": none when the file ends inside its header or its
// `WidthCode` is not in the table; cut short when the file ends inside it.
std::optional<pictures::GraphicsLine> ReadLine(pc::dos::ByteFile& in, LineEnd& end) {
  std::uint8_t header[pictures::kGraphicsLineHeader - 1];
  for (std::uint8_t& byte : header) {
    const std::optional<std::uint8_t> next = in.next();
    if (!next) {
      end = LineEnd::EndOfFile;
      return std::nullopt;
    }
    byte = *next;
  }
  pictures::GraphicsLine line;
  for (std::size_t k = 0; k < pictures::kCommandBytes; ++k) line.command[k] = pictures::FromOffset(header[k]);
  line.widthCode = header[pictures::kCommandBytes];
  line.widthHigh = pictures::FromOffset(header[pictures::kCommandBytes + 1]);
  const std::optional<std::uint32_t> width = pictures::DeclaredWidth(line);
  if (!width) {
    end = LineEnd::BadWidthCode;
    return std::nullopt;
  }
  line.dotColumns.reserve(*width);
  while (line.dotColumns.size() < *width) {
    const std::optional<std::uint8_t> column = in.next();
    if (!column) {
      end = LineEnd::EndOfFile;
      break;
    }
    line.dotColumns.push_back(pictures::FromOffset(*column));
  }
  return line;
}

// Escape, commands and count bytes lead the printed line; its CR LF ends it.
constexpr std::size_t kPrintedHeader = pictures::kGraphicsLineHeader;
constexpr std::size_t kPrintedLineEnd = 2;

void PrintLine(const pictures::GraphicsLine& line, bool reversed, Channels& out) {
  std::vector<std::uint8_t> bytes;
  pictures::AppendGraphicsLinePrint(line, reversed ? pictures::PrintPolarity::Reversed : pictures::PrintPolarity::Normal,
                                    bytes);
  for (std::size_t k = 0; k < bytes.size() && out.ok(); ++k) {
    if (k < kPrintedHeader || k >= bytes.size() - kPrintedLineEnd)
      out.Device(bytes[k]);
    else
      out.Bios(bytes[k]);
  }
}

}  // namespace

void OpenPrinter() {
  const pc::dos::Result<pc::dos::Handle> lpt = pc::dos::open("LPT1", pc::dos::Access::Write);
  if (!lpt.ok()) return;
  Viewer().lpt1 = lpt.value;
  const pc::dos::Result<std::uint16_t> info = pc::dos::device_info(lpt.value);
  if (info.ok()) pc::dos::set_device_info(lpt.value, static_cast<std::uint16_t>((info.value & 0xFF) | pc::dos::device::kRaw));
}

pictures::PcPicturePrinter RunPrinter() { return pictures::PcPicturePrinter(Viewer().lpt1); }

void ReportNotReady() {
  constexpr unsigned kHz = 440, kMs = 300;
  pc::this_pc().speaker().beep(kHz, kMs);
}

bool PrintGraphicsFile(std::string_view name, bool reversed, pictures::PicturePrinter& printer) {
  const pc::dos::Result<pc::dos::Handle> file = pc::dos::open(name, pc::dos::Access::Read);
  if (!file.ok()) return false;
  pc::dos::ByteFile in(file.value);
  Channels out(printer);
  LineEnd end = LineEnd::Read;
  while (end == LineEnd::Read && out.ok()) {
    const std::optional<std::uint8_t> c = in.next();
    if (!c) {
      end = LineEnd::EndOfFile;
    } else if (*c == pictures::kEscapeChar) {
      // A line cut short by the end of the file is still printed, completed.
      if (const std::optional<pictures::GraphicsLine> line = ReadLine(in, end)) PrintLine(*line, reversed, out);
    }
  }
  pc::dos::close(file.value);
  if (end == LineEnd::EndOfFile) out.Device(pictures::kPrinterLineFeed);
  return out.ok();
}

bool PrintScreenImage(const pictures::ScreenImageFile& image, bool reversed, pictures::PicturePrinter& printer) {
  Channels out(printer);
  const auto polarity = reversed ? pictures::PrintPolarity::Reversed : pictures::PrintPolarity::Normal;
  for (const std::uint8_t byte : pictures::ScreenImagePrintStream(image, polarity)) {
    out.Device(byte);
    if (!out.ok()) break;
  }
  return out.ok();
}

}  // namespace viewer
