// Any bytes from the TNC into the SSTV and FAX receivers' buffers: the
// picture buffer and the line buffer are never written past their ends,
// and what is drawn of a line never reaches past what it holds. A NUL byte
// stands for the operator's L (SSTV) and for the end of a burst (FAX).
#include <cstdint>
#include <span>
#include <vector>

#include "fuzz/pictures/fuzz_checks.h"
#include "pictures/display/strip.h"
#include "pictures/formats/grey_patterns.h"
#include "pictures/reception/fax_line.h"
#include "pictures/reception/sstv_frame.h"

using namespace reception;

namespace {

void Sstv(std::span<const uint8_t> input, pictures::GreyLevels levels) {
  std::vector<uint8_t> buffer(kPictureBufferSize);
  pictures::GreyPlotState plot = pictures::GreyPlotGeometry(pictures::DisplayKind::Hercules);
  SstvFrame frame(buffer, plot);
  frame.StartPicture();
  std::vector<uint8_t> screenLine(plot.bytesPerLine);
  for (uint8_t b : input) {
    if (b == 0) {
      frame.Force();
    } else if (frame.Take(b)) {
      pictures::PlotGreyByteInLine(screenLine, plot.col, plot.maxCol, b, levels);
    }
    pictures::Require(frame.Kept().size() <= kPictureBufferSize);
    if (frame.frameDone()) frame.StartPicture();
  }
}

void CheckDrawn(const FaxLine& line) {
  pictures::Require(line.lineLength <= kFaxLineBufferSize);
  for (auto kind : {pictures::DisplayKind::Cga, pictures::DisplayKind::Hercules}) {
    const std::size_t groups = FaxGroups(line.lineLength, kind);
    if (!line.IsLine()) {
      pictures::Require(groups == 0);
      continue;
    }
    const std::size_t size = static_cast<std::size_t>(pictures::GroupSize(FaxPattern(kind)));
    pictures::Require(kFaxLineHeader + groups * size <= line.lineLength);
  }
}

void Fax(std::span<const uint8_t> input) {
  FaxLine line;
  for (uint8_t b : input) {
    if (b == 0) {
      CheckDrawn(line);
      line.Clear();
    } else {
      line.Add(b);
    }
  }
  CheckDrawn(line);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::span<const uint8_t> input(data, size);
  Sstv(input, pictures::GreyLevels::Eight);
  Sstv(input, pictures::GreyLevels::Four);
  Fax(input);
  return 0;
}
