// Two real doranex in ptys on the two stations of `tncsim --pair`: files
// fetched both ways, pictures both ways, listings, refusals by the user
// flags, and a failure that ends through the cancel handshake with no
// partial file. Real time: every transfer has its quiet times of 5 s around
// the way out of transparent mode, so each test keeps to a few transfers.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "pictures/formats/gfx_file.h"
#include "tests/terminal/program_in_pty.h"
#include "tests/terminal/tncsim_process.h"
#include "xfer/shell/station_config.h"

namespace {

using namespace std::chrono_literals;
using terminal_test::ProgramInPty;
using terminal_test::ScratchDir;
using terminal_test::TncsimProcess;

const std::string kF1 = "\033OP", kF8 = "\033[19~";
constexpr auto kTransfer = 90s;

std::string Content(std::size_t size, int seed) {
  std::string s;
  for (std::size_t i = 0; i < size; ++i) s += static_cast<char>((i * 13 + static_cast<std::size_t>(seed)) & 0xFF);
  return s;
}

void Write(const std::filesystem::path& p, const std::string& content) {
  std::ofstream(p, std::ios::binary) << content;
}

std::string Read(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

// One station's directory: DORANEX.CFG with its call, flags and the four
// transfer directories below it.
void Prepare(const std::filesystem::path& dir, const char* call, std::uint8_t flags) {
  xfer::StationConfig c = xfer::default_config();
  xfer::set_call_sign(c, call);
  c.user_flags = flags;
  xfer::set_directory(c, xfer::kOutboundFiles, "C:\\OUT");
  xfer::set_directory(c, xfer::kInboundFiles, "C:\\IN");
  xfer::set_directory(c, xfer::kOutboundPictures, "C:\\POUT");
  xfer::set_directory(c, xfer::kInboundPictures, "C:\\PIN");
  std::uint8_t bytes[xfer::kConfigBytes];
  xfer::encode_config(c, bytes);
  Write(dir / "DORANEX.CFG", std::string(reinterpret_cast<const char*>(bytes), sizeof bytes));
  for (const char* d : {"OUT", "IN", "POUT", "PIN"}) std::filesystem::create_directories(dir / d);
}

std::string Screen(ProgramInPty& p) {
  std::string all;
  for (int r = 1; r <= 25; ++r) all += p.row(r) + "\n";
  return all;
}

// Waits for a text on one program's screen while reading the other's too,
// so that neither stalls on a full pty.
bool WaitFor(ProgramInPty& p, const std::string& text, ProgramInPty& other, std::chrono::milliseconds timeout) {
  const auto end = std::chrono::steady_clock::now() + timeout;
  while (std::chrono::steady_clock::now() < end) {
    if (p.wait_for(text, 100ms)) return true;
    other.drain(20ms);
  }
  return false;
}

class DoranexOnPair : public ::testing::Test {
 protected:
  void StartPair(std::uint8_t first_flags = 0x0F, std::uint8_t second_flags = 0x0F) {
    tncsim = std::make_unique<TncsimProcess>(TNCSIM_PATH, std::vector<std::string>{"--pair", "--rate", "115200",
                                                                                     "--latency-ms", "5"});
    const std::vector<std::string> paths = tncsim->paths(2);
    ASSERT_EQ(paths.size(), 2u);
    Prepare(first_dir.path(), "QX1AAA", first_flags);
    Prepare(second_dir.path(), "QX2BBB", second_flags);
    first = Start(paths[0], first_dir);
    second = Start(paths[1], second_dir);
    ASSERT_TRUE(first->wait_for("No Connect"));
    ASSERT_TRUE(second->wait_for("No Connect"));
    // The TNC's echo is off, as for any program that switches it to
    // transparent mode: an echo that comes late would be read as a packet.
    for (ProgramInPty* p : {first.get(), second.get()}) {
      p->type(kF1);
      p->type("\r");
      ASSERT_TRUE(p->wait_for("cmd:"));
      p->type("ECHO OFF\r");
      ASSERT_TRUE(p->wait_for("ECHO OFF"));
    }
    first->type("C QX2BBB\r");
    ASSERT_TRUE(first->wait_for("*** CONNECTED to QX2BBB"));
    ASSERT_TRUE(second->wait_for("*** CONNECTED to QX1AAA"));
  }
  std::unique_ptr<ProgramInPty> Start(const std::string& tnc, const ScratchDir& dir) {
    return std::make_unique<ProgramInPty>(
        DORANEX_PATH,
        std::vector<std::string>{"--sound=none", "--display=none", "--com1=" + tnc, "--lock-dir=" + locks.path().string()},
        dir.path());
  }
  // F8, B, D and the name: asks the other station for a file.
  static void Fetch(ProgramInPty& p, const std::string& name) {
    p.type(kF8);
    ASSERT_TRUE(p.wait_for(" SELECT FILE TYPE "));
    p.type("b");
    ASSERT_TRUE(p.wait_for(" Select File Xfer Options "));
    p.type("d");
    ASSERT_TRUE(p.wait_for("Filename :"));
    p.type(name + "\r");
  }
  // A file from the other station's OUT into this one's IN.
  void FetchFile(ProgramInPty& to, ProgramInPty& from, const std::string& name) {
    Fetch(to, name);
    ASSERT_TRUE(WaitFor(to, "C:\\IN\\" + name + " saved to disk.", from, kTransfer)) << Screen(to) << Screen(from);
    ASSERT_TRUE(WaitFor(from, name + " - File successfully sent from disk.", to, kTransfer)) << Screen(from);
    ASSERT_TRUE(WaitFor(from, name + " xfer complete", to, 10s));
  }

  ScratchDir locks, first_dir, second_dir;
  std::unique_ptr<TncsimProcess> tncsim;
  std::unique_ptr<ProgramInPty> first, second;
};

TEST_F(DoranexOnPair, SmallFilesBothWays) {
  StartPair();
  Write(second_dir.path() / "OUT" / "F0.BIN", "");
  Write(second_dir.path() / "OUT" / "F1025.BIN", Content(1025, 1));
  Write(first_dir.path() / "OUT" / "F1.BIN", Content(1, 2));
  Write(first_dir.path() / "OUT" / "F1024.BIN", Content(1024, 3));
  FetchFile(*first, *second, "F0.BIN");
  FetchFile(*second, *first, "F1.BIN");
  FetchFile(*first, *second, "F1025.BIN");
  FetchFile(*second, *first, "F1024.BIN");
  EXPECT_EQ(Read(first_dir.path() / "IN" / "F0.BIN"), "");
  EXPECT_TRUE(std::filesystem::exists(first_dir.path() / "IN" / "F0.BIN"));
  EXPECT_EQ(Read(first_dir.path() / "IN" / "F1025.BIN"), Content(1025, 1));
  EXPECT_EQ(Read(second_dir.path() / "IN" / "F1.BIN"), Content(1, 2));
  EXPECT_EQ(Read(second_dir.path() / "IN" / "F1024.BIN"), Content(1024, 3));
}

TEST_F(DoranexOnPair, LargerFilesBothWays) {
  StartPair();
  Write(second_dir.path() / "OUT" / "F128.BIN", Content(128, 4));
  Write(first_dir.path() / "OUT" / "BIG.BIN", Content(100000, 5));
  FetchFile(*first, *second, "F128.BIN");
  FetchFile(*second, *first, "BIG.BIN");
  EXPECT_EQ(Read(first_dir.path() / "IN" / "F128.BIN"), Content(128, 4));
  EXPECT_EQ(Read(second_dir.path() / "IN" / "BIG.BIN"), Content(100000, 5));
}

TEST_F(DoranexOnPair, PicturesBothWays) {
  StartPair();
  std::vector<std::uint8_t> pixels(160 * 200);
  for (std::size_t i = 0; i < pixels.size(); ++i) pixels[i] = static_cast<std::uint8_t>(i / 160);
  const auto gfx = pictures::WriteGfxFile(pictures::MakeGfxFile(pictures::DefaultGfxHeader(0x0D), pixels));
  const std::string picture(gfx.begin(), gfx.end());
  Write(first_dir.path() / "POUT" / "ONE.GFX", picture);
  Write(second_dir.path() / "POUT" / "TWO.GFX", picture);
  for (auto [to, from, name] : {std::tuple{first.get(), second.get(), "TWO.GFX"},
                                std::tuple{second.get(), first.get(), "ONE.GFX"}}) {
    to->type(kF8);
    ASSERT_TRUE(to->wait_for(" SELECT FILE TYPE "));
    to->type("p");
    ASSERT_TRUE(to->wait_for(" PIC XFER OPTIONS "));
    to->type("d");
    ASSERT_TRUE(to->wait_for("Picture name :"));
    to->type(std::string(name) + "\r");
    ASSERT_TRUE(WaitFor(*to, std::string(name) + " - Picture is saved to disk.", *from, kTransfer)) << Screen(*to);
    ASSERT_TRUE(WaitFor(*from, std::string(name) + " - Picture xfer has been completed.", *to, kTransfer));
    ASSERT_TRUE(WaitFor(*from, std::string(name) + " xfer complete", *to, 10s));
  }
  EXPECT_EQ(Read(first_dir.path() / "PIN" / "TWO.GFX"), picture);
  EXPECT_EQ(Read(second_dir.path() / "PIN" / "ONE.GFX"), picture);
}

TEST_F(DoranexOnPair, ListingsRefusalsAndAnAbortLeavingNoPartialFile) {
  StartPair(0x0F, 0x01);  // the second lets its files be fetched, nothing else
  Write(second_dir.path() / "OUT" / "LIST.TXT", "12345");
  Write(second_dir.path() / "OUT" / "LONG.BIN", Content(200000, 6));
  Write(first_dir.path() / "OUT" / "UP.BIN", "x");

  first->type(kF8);
  ASSERT_TRUE(first->wait_for(" SELECT FILE TYPE "));
  first->type("bw");
  ASSERT_TRUE(WaitFor(*first, "*** DIR END *** 2 ENTRIES ***", *second, 20s)) << Screen(*first);
  ASSERT_TRUE(first->wait_for("LIST.TXT      5"));

  first->type(kF8);
  ASSERT_TRUE(first->wait_for(" SELECT FILE TYPE "));
  first->type("pw");
  ASSERT_TRUE(WaitFor(*first, "N,Remote PICTURE xfer is not enabled at this time.", *second, 20s));

  Fetch(*second, "UP.BIN");
  ASSERT_TRUE(WaitFor(*second, "N,Bin File receive from remote is not enabled.", *first, 20s));

  // Esc at the receiving side in the middle of the blocks.
  Fetch(*first, "LONG.BIN");
  ASSERT_TRUE(WaitFor(*first, "Confirming reception of", *second, 20s)) << Screen(*first);
  first->type("\033");
  ASSERT_TRUE(WaitFor(*first, "Due to problems with xfer", *second, kTransfer)) << Screen(*first);
  ASSERT_TRUE(WaitFor(*second, "LONG.BIN - File xfer attempt was not complete.", *first, kTransfer)) << Screen(*second);
  EXPECT_FALSE(std::filesystem::exists(first_dir.path() / "IN" / "LONG.BIN"));
}

}  // namespace
