// FAX files and streams: reading (both scans), writing back, the picture, printing.
#include <algorithm>

#include "fuzz/pictures/fuzz_checks.h"
#include "pictures/formats/fax_file.h"
#include "pictures/formats/printer_streams.h"

using namespace pictures;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::span<const uint8_t> input(data, size);
  for (FaxScan scan : {FaxScan::Strict, FaxScan::SkipUnknown}) {
    const FaxReadResult read = ReadFaxFile(input, scan);
    Require(read.stopOffset <= size);
    Require(SameBytes(WriteFaxFile(read.file), input));
    for (const GraphicsLine& line : read.file.lines) Require(line.dotColumns.size() <= DeclaredWidth(line).value_or(0));
  }
  CheckImage(DecodeFaxImage(input));
  for (PrintPolarity polarity : {PrintPolarity::Normal, PrintPolarity::Reversed}) {
    const PrintStreamResult printed = FaxFilePrintStream(input, polarity);
    if (printed.status != FormatStatus::BadWidthCode) Require(!printed.bytes.empty() && printed.bytes.back() == 0x0A);
  }
  return 0;
}
