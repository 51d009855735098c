// Small decoders of the TNC's picture streams, written for the tests from the
// stream description alone, so the simulator's encoders are checked against
// something independent.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

namespace tnc::testing {

struct FaxLine {
  std::array<std::uint8_t, 4> command{};  // after taking off 30h
  std::uint8_t width_code = 0;
  std::vector<std::uint8_t> columns;  // six dots each, bit 5 on top
};

struct FaxPicture {
  std::vector<FaxLine> lines;
  // Dot rows, true for black.
  std::vector<std::vector<bool>> rows() const;
};

// The pictures a stream completes (each closed by a "<"). Bytes outside
// lines that are not separators are skipped, as a reader scanning for "K"
// does; `bad_width_codes` counts lines whose code is not in the table.
std::vector<FaxPicture> decode_fax(std::string_view stream, int* bad_width_codes = nullptr);

struct SstvPicture {
  std::vector<std::vector<int>> lines;    // pixel levels, 0 white
  std::vector<std::size_t> line_bytes;    // pixel bytes of each line
  std::vector<std::size_t> line_end_runs; // markers between lines
  std::size_t opening_run = 0;
  std::size_t closing_run = 0;
  // What a receiver keeps: the opening markers, the lines with their markers
  // and the closing markers up to the ninth.
  std::size_t kept_bytes = 0;
};

// Pictures between frame markers (runs of at least nine of "p", "q", "r").
std::vector<SstvPicture> decode_sstv(std::string_view stream, int levels);

}  // namespace tnc::testing
