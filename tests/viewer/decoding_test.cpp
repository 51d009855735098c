// The viewer's own decoding of a FAX file into strips of `DotColumn`
// values, on byte buffers.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/viewer/fax_builder.h"
#include "viewer/graphics_decoding.h"

namespace viewer_test {
namespace {

using viewer::DecodeEnd;
using viewer::DecodeResult;

struct Decoded {
  DecodeResult result;
  std::vector<std::uint8_t> values;  // the decoded front of the buffer
};

Decoded Decode(const std::string& file) {
  std::vector<std::uint8_t> buffer(file.begin(), file.end());
  Decoded d{viewer::DecodeGraphicsFile(buffer), {}};
  d.values.assign(buffer.begin(), buffer.begin() + d.result.decoded);
  return d;
}

Columns Concatenated(const std::vector<FaxLine>& lines) {
  Columns all;
  for (const FaxLine& line : lines) all.insert(all.end(), line.columns.begin(), line.columns.end());
  return all;
}

TEST(DecodeGraphicsFile, LinesBecomeStripsOfDotColumnsInPlace) {
  const auto lines = Picture(480, 4, Pattern);
  const Decoded d = Decode(FaxBytes(lines) + "=:");
  EXPECT_EQ(d.result.end, DecodeEnd::EndOfData);
  EXPECT_EQ(d.result.width, 480);
  EXPECT_EQ(d.result.stripCount, 4);
  EXPECT_EQ(d.values, Concatenated(lines));
}

TEST(DecodeGraphicsFile, TheWidthIsThatOfTheLastLine) {
  std::vector<FaxLine> lines = Picture(480, 1, Pattern);
  lines.push_back(Picture(88, 1, Pattern)[0]);
  const Decoded d = Decode(FaxBytes(lines));
  EXPECT_EQ(d.result.width, 88);
  EXPECT_EQ(d.result.stripCount, 2);
  EXPECT_EQ(d.values, Concatenated(lines));
}

TEST(DecodeGraphicsFile, ALineCutShortIsCopiedAsFarAsTheDataGoes) {
  auto lines = Picture(900, 2, Pattern);
  std::string file = FaxBytes(lines);
  file.resize(file.size() - 600);
  lines.back().columns.resize(300);
  const Decoded d = Decode(file);
  EXPECT_EQ(d.result.end, DecodeEnd::EndOfData);
  EXPECT_EQ(d.result.width, 900);
  EXPECT_EQ(d.result.stripCount, 2);
  EXPECT_EQ(d.values, Concatenated(lines));
}

TEST(DecodeGraphicsFile, AWidthCodeOutsideTheTableStopsAtThatLine) {
  const auto lines = Picture(480, 2, Pattern);
  std::string bad = LineBytes(Picture(480, 1, Pattern)[0]);
  bad[2 + 5] = 0x09;
  const Decoded d = Decode(FaxBytes(lines) + bad + FaxBytes(lines));
  EXPECT_EQ(d.result.end, DecodeEnd::BadWidthCode);
  EXPECT_EQ(d.result.stripCount, 2);
  EXPECT_EQ(d.values, Concatenated(lines));
}

TEST(DecodeGraphicsFile, OtherBytesAreSkippedUntilFiftyBeforeTheEnd) {
  const auto lines = Picture(88, 1, Pattern);
  // Bytes that are no control character pass until the search has to stop.
  const std::string junk(200, 'A');
  Decoded d = Decode(junk + FaxBytes(lines) + junk);
  EXPECT_EQ(d.result.end, DecodeEnd::SyncError);
  const std::size_t n = 200 + LineBytes(lines[0]).size() + 200;
  EXPECT_EQ(d.result.stoppedAt, n - 50);
  EXPECT_EQ(d.result.decoded, 88);
  EXPECT_EQ(d.values, Concatenated(lines));

  // A line that starts in the last 50 bytes is never looked for.
  d = Decode(FaxBytes(lines) + "=:" + std::string(30, 'A') + "K");
  EXPECT_EQ(d.result.end, DecodeEnd::EndOfData);
  EXPECT_EQ(d.result.stripCount, 1);
}

TEST(DecodeGraphicsFile, ShortFilesHoldNothing) {
  for (const std::string& file : {std::string(), std::string("K"), std::string(49, 'K'), std::string(49, 'x')}) {
    const Decoded d = Decode(file);
    EXPECT_EQ(d.result.end, DecodeEnd::EndOfData) << file.size();
    EXPECT_EQ(d.result.stripCount, 0);
  }
}

TEST(DecodeGraphicsFile, OnlyTheBufferIsRead) {
  // 71 lines of 909 bytes: the buffer ends inside the 71st.
  const auto lines = Picture(900, 71, Pattern);
  const std::string file = FaxBytes(lines).substr(0, viewer::kViewerBufferSize);
  const Decoded d = Decode(file);
  EXPECT_EQ(d.result.stripCount, 71);
  EXPECT_EQ(d.result.decoded, 70 * 900 + (viewer::kViewerBufferSize - 70 * 909 - 9));
}

}  // namespace
}  // namespace viewer_test
