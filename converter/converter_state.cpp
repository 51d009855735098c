#include "converter/converter_state.h"

#include "pc/machine.h"

namespace converter {

namespace {

thread_local ConverterState converter;

}  // namespace

ConverterState& state() { return converter; }

bool allocate_buffers() {
  pc::Heap& heap = pc::this_pc().heap();
  ConverterState& s = converter;
  s.old_picture = static_cast<std::uint8_t*>(heap.allocate(pictures::kOldPictureReadSize));
  s.work = static_cast<std::uint8_t*>(heap.allocate(kWorkBufferSize));
  s.output = static_cast<std::uint8_t*>(heap.allocate(kOutputBufferSize));
  if (!s.old_picture || !s.work || !s.output) {
    release_buffers();
    return false;
  }
  s.old_picture_length = 0;
  s.header = pictures::WriteGfxHeader(pictures::DefaultGfxHeader());
  s.report.clear();
  return true;
}

void release_buffers() {
  pc::Heap& heap = pc::this_pc().heap();
  ConverterState& s = converter;
  for (std::uint8_t** buffer : {&s.old_picture, &s.work, &s.output}) {
    if (*buffer) heap.release(*buffer);
    *buffer = nullptr;
  }
}

std::span<std::uint8_t> work_buffer() { return {converter.work, kWorkBufferSize}; }
std::span<std::uint8_t> output_buffer() { return {converter.output, kOutputBufferSize}; }

}  // namespace converter
