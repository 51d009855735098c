// Direct writes into text memory. A write that runs past column 80 goes on in
// column 1 of the next row, as on the PC; cells past the end of the screen are
// dropped rather than written into the next page.
#include "pc/machine.h"
#include "terminal/screen/screen.h"

namespace screen {

namespace {

constexpr int kRowBytes = kColumns * 2;

// Byte offset of the first cell of a write: the hardware cursor for row 0.
int StartOffset(int row, int col) {
  if (row == 0) {
    const pc::CursorPos p = pc::this_pc().video().cursor(0);
    return p.row * kRowBytes + p.col * 2;
  }
  return (row - 1) * kRowBytes + (col - 1) * 2;
}

void PutByte(int offset, std::uint8_t value) {
  if (offset < 0 || offset >= kScreenBytes) return;
  pc::this_pc().memory().poke(Screen().VideoSegment, static_cast<std::uint16_t>(offset), value);
}

std::uint8_t GetByte(int offset) {
  return pc::this_pc().memory().peek(Screen().VideoSegment, static_cast<std::uint16_t>(offset));
}

// The hardware cursor to the cell at offset (just past the last one written).
void CursorToOffset(int offset) {
  const int row = offset / kRowBytes;
  const int col = (offset % kRowBytes) / 2;
  pc::this_pc().video().set_cursor(0, {static_cast<std::uint8_t>(row < kRows ? row : kRows - 1),
                                       static_cast<std::uint8_t>(col)});
}

// One run of cells: a character (when hasChar) and an attribute (when hasAttr).
template <typename CellFn>
void WriteRun(int row, int col, int count, bool moveCursor, CellFn cell) {
  int offset = StartOffset(row, col);
  for (int i = 0; i < count; ++i, offset += 2) cell(i, offset);
  if (moveCursor) CursorToOffset(offset);
}

template <typename CellFn>
void FillRect(int top, int left, int bottom, int right, CellFn cell) {
  const int width = right - left + 1;
  for (int r = top; r <= bottom; ++r) {
    int offset = (r - 1) * kRowBytes + (left - 1) * 2;
    for (int i = 0; i < width; ++i, offset += 2) cell(offset);
  }
}

}  // namespace

void WriteText(int row, int col, std::string_view text, bool moveCursor) {
  WriteRun(row, col, static_cast<int>(text.size()), moveCursor,
           [&](int i, int offset) { PutByte(offset, static_cast<std::uint8_t>(text[i])); });
}

void WriteTextAttr(int row, int col, std::string_view text, std::uint8_t attr, bool moveCursor) {
  WriteRun(row, col, static_cast<int>(text.size()), moveCursor, [&](int i, int offset) {
    PutByte(offset, static_cast<std::uint8_t>(text[i]));
    PutByte(offset + 1, attr);
  });
}

void WriteChars(int row, int col, std::uint8_t ch, int count, bool moveCursor) {
  WriteRun(row, col, count, moveCursor, [&](int, int offset) { PutByte(offset, ch); });
}

void WriteCharsAttr(int row, int col, std::uint8_t ch, int count, std::uint8_t attr, bool moveCursor) {
  WriteRun(row, col, count, moveCursor, [&](int, int offset) {
    PutByte(offset, ch);
    PutByte(offset + 1, attr);
  });
}

void WriteAttrs(int row, int col, std::uint8_t attr, int count, bool moveCursor) {
  WriteRun(row, col, count, moveCursor, [&](int, int offset) { PutByte(offset + 1, attr); });
}

void FillBlock(int top, int left, int bottom, int right, std::uint8_t ch, std::uint8_t attr) {
  FillRect(top, left, bottom, right, [&](int offset) {
    PutByte(offset, ch);
    PutByte(offset + 1, attr);
  });
}

void FillBlockChars(int top, int left, int bottom, int right, std::uint8_t ch) {
  FillRect(top, left, bottom, right, [&](int offset) { PutByte(offset, ch); });
}

void FillBlockAttrs(int top, int left, int bottom, int right, std::uint8_t attr) {
  FillRect(top, left, bottom, right, [&](int offset) { PutByte(offset + 1, attr); });
}

std::uint8_t ReadAttr(int col, int row) { return GetByte((row - 1) * kRowBytes + (col - 1) * 2 + 1); }

std::uint8_t ReadChar(int col, int row) { return GetByte((row - 1) * kRowBytes + (col - 1) * 2); }

namespace {

constexpr std::uint16_t kStatusPort = 0x3DA;
constexpr std::uint8_t kHorizontalRetrace = 0x01;
constexpr std::uint8_t kVerticalRetrace = 0x08;

void WaitWhileDrawing() {
  auto& pc = pc::this_pc();
  while (pc.in(kStatusPort) & kHorizontalRetrace) {
  }
}

// Each word of a snow-checked copy waits until the display is not drawing,
// then for a retrace, and moves with interrupts held off for that word only.
// The status port's retrace bits change on every read, so each wait ends
// after a read or two.
template <typename MoveWord>
void SnowCheckedCopy(std::uint16_t bytes, std::uint8_t retrace, MoveWord move) {
  auto& pc = pc::this_pc();
  for (std::uint16_t i = 0; i < bytes; i += 2) {
    WaitWhileDrawing();
    pc::InterruptGuard cli;
    while ((pc.in(kStatusPort) & retrace) == 0) {
    }
    move(i);
  }
}

}  // namespace

// The video side is one screen in VideoSegment and the other side program
// memory, so the two never overlap and one direction serves.
void MoveToVideo(const std::uint8_t* source, std::uint16_t videoOffset, std::uint16_t count) {
  auto& mem = pc::this_pc().memory();
  const std::uint32_t base = pc::linear(Screen().VideoSegment, videoOffset);
  const std::uint16_t bytes = count & ~1u;
  if (!Screen().SnowCheck) {
    mem.write_block(base, source, bytes);
    return;
  }
  SnowCheckedCopy(bytes, kHorizontalRetrace | kVerticalRetrace, [&](std::uint16_t i) {
    mem.write8(base + i, source[i]);
    mem.write8(base + i + 1, source[i + 1]);
  });
}

void MoveFromVideo(std::uint16_t videoOffset, std::uint8_t* destination, std::uint16_t count) {
  auto& mem = pc::this_pc().memory();
  const std::uint32_t base = pc::linear(Screen().VideoSegment, videoOffset);
  const std::uint16_t bytes = count & ~1u;
  if (!Screen().SnowCheck) {
    mem.read_block(base, destination, bytes);
    return;
  }
  SnowCheckedCopy(bytes, kHorizontalRetrace, [&](std::uint16_t i) {
    destination[i] = mem.read8(base + i);
    destination[i + 1] = mem.read8(base + i + 1);
  });
}

}  // namespace screen
