// "LPT1": the DOS text device, raw mode, the BIOS printer service and the
// status port, all into one host sink in the order the program sent them.
#include "host/dos/printer_sinks.h"
#include "pc/dos/text_file.h"
#include "tests/dos/dos_fixture.h"

namespace dos = pc::dos;
using dos::Error;
using Printer = pc::dos::Printer;

namespace {

constexpr std::uint16_t kStatusPort = 0x379;

// Prints through every path the programs use, interleaved.
void print_everything() {
  dos::TextFile lpt;
  ASSERT_EQ(dos::create_text(lpt, "LPT1"), Error::None);  // as the terminal opens it
  EXPECT_EQ(dos::write_line(lpt, "Hello"), Error::None);
  for (int b : {0x1B, 0x40, 0x1A}) EXPECT_EQ(dos::printer_print(static_cast<std::uint8_t>(b)), Printer::kBiosReady);
  // Cooked, the device takes text up to a Ctrl-Z.
  EXPECT_EQ(dos::write(lpt.handle, "AB\x1A" "C", 4).value, 2u);
  // Raw mode, as the viewer sets it, passes every byte.
  auto info = dos::device_info(lpt.handle);
  ASSERT_TRUE(info.ok());
  EXPECT_TRUE(info.value & dos::device::kIsDevice);
  ASSERT_EQ(dos::set_device_info(lpt.handle, (info.value & 0xFF) | dos::device::kRaw), Error::None);
  EXPECT_EQ(dos::write(lpt.handle, "X\x1AY", 3).value, 3u);
  EXPECT_EQ(dos::write(dos::Kernel::kPrinterHandle, "P", 1).value, 1u);  // PRN, the standard printer handle
  EXPECT_EQ(dos::printer_print('Z'), Printer::kBiosReady);
  EXPECT_EQ(dos::close_text(lpt), Error::None);
  auto prn = dos::open("prn", dos::Access::Write);
  ASSERT_TRUE(prn.ok());
  EXPECT_EQ(dos::write(prn.value, "\r\n", 2).value, 2u);
  dos::close(prn.value);
}

const std::string kPrinted = std::string("Hello\r\n") + "\x1B@\x1A" + "AB" + "X\x1AY" + "P" + "Z" + "\r\n";

}  // namespace

TEST_F(DosTest, PrinterToAFileReceivesEveryByteInOrder) {
  tree.write("printer.out", "earlier job|");
  host::dos::FilePrinterSink sink(tree.at("printer.out"));
  pc.machine().dos().printer().set_sink(&sink);
  run([] {
    EXPECT_EQ(pc::this_pc().in(kStatusPort), Printer::kPortReady);
    EXPECT_EQ(dos::printer_status(), Printer::kBiosReady);
    print_everything();
  });
  pc.machine().dos().printer().set_sink(nullptr);
  EXPECT_EQ(sink.close(), "");  // what was printed has reached the file
  EXPECT_EQ(tree.read("printer.out"), "earlier job|" + kPrinted);  // appended
}

TEST_F(DosTest, PrinterToAPipeReceivesEveryByteInOrder) {
  host::dos::PipePrinterSink sink("cat > '" + tree.at("piped.out") + "'");
  pc.machine().dos().printer().set_sink(&sink);
  run(print_everything);
  pc.machine().dos().printer().set_sink(nullptr);
  sink.close();  // the job is complete when the command has finished
  EXPECT_EQ(tree.read("piped.out"), kPrinted);
}

TEST_F(DosTest, APipeWhoseCommandEndedReadsNotReadyAndTheProgramGoesOn) {
  host::dos::PipePrinterSink sink("exit 0");
  ASSERT_TRUE(sink.await_reader_gone(std::chrono::seconds(10)));
  pc.machine().dos().printer().set_sink(&sink);
  const int code = run([] {
    const std::uint8_t status = pc::this_pc().in(kStatusPort);
    EXPECT_EQ(status & 0x08, 0);  // the error line: not ready
    EXPECT_EQ(dos::printer_status(), Printer::kBiosNotReady);
    EXPECT_EQ(dos::printer_print('x'), Printer::kBiosNotReady);
    auto lpt = dos::open("LPT1", dos::Access::Write);
    ASSERT_TRUE(lpt.ok());
    EXPECT_EQ(dos::write(lpt.value, "lost", 4).error, Error::WriteFault);
    dos::close(lpt.value);
    dos::exit(7);
  });
  EXPECT_EQ(code, 7);
}

TEST_F(DosTest, NoPrinterOrAFailedOneReadsNotReady) {
  host::dos::FilePrinterSink broken("/nonexistent-directory/printer.out");
  run([&] {
    EXPECT_EQ(pc::this_pc().in(kStatusPort), Printer::kPortNotReady);  // --lpt1=none
    EXPECT_EQ(dos::printer_print('x'), Printer::kBiosNotReady);
    pc::this_pc().dos().printer().set_sink(&broken);
    EXPECT_EQ(pc::this_pc().in(kStatusPort) & 0x08, 0);
    auto lpt = dos::open("LPT1", dos::Access::Write);
    ASSERT_TRUE(lpt.ok());
    EXPECT_EQ(dos::write(lpt.value, "x", 1).error, Error::WriteFault);
  });
}

TEST(PrinterChoice, ParsesTheSettingsValue) {
  host::dos::PrinterChoice c;
  using Kind = host::dos::PrinterChoice::Kind;
  EXPECT_EQ(host::dos::parse_printer_choice("file:/tmp/p.out", c), "");
  EXPECT_EQ(c.kind, Kind::File);
  EXPECT_EQ(c.target, "/tmp/p.out");
  EXPECT_EQ(host::dos::parse_printer_choice("pipe:lpr -P office", c), "");
  EXPECT_EQ(c.kind, Kind::Pipe);
  EXPECT_EQ(c.target, "lpr -P office");
  EXPECT_EQ(host::dos::parse_printer_choice("pages:/tmp/pages", c), "");
  EXPECT_EQ(c.kind, Kind::Pages);
  EXPECT_EQ(host::dos::parse_printer_choice("none", c), "");
  EXPECT_EQ(c.kind, Kind::None);
  for (const char* bad : {"", "file:", "lpr", "pipe", "None"}) EXPECT_NE(host::dos::parse_printer_choice(bad, c), "") << bad;
}
