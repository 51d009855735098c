#pragma once
// The whole viewer on a headless PC of a chosen adapter: drive C: on a
// temporary tree, a printer that records what reaches it, keys in and the
// screen, video memory and the viewer's own record read back.
#include <gtest/gtest.h>

#include <cstdint>
#include <mutex>
#include <optional>
#include <string>

#include "pc/dos/backends.h"
#include "pc/keys.h"
#include "tests/support/drives.h"
#include "tests/support/program_fixture.h"
#include "tests/viewer/fax_builder.h"
#include "viewer/nevik.h"
#include "viewer/viewer_state.h"

namespace viewer_test {

// What reached "LPT1" by any channel, in order; not ready after `room` bytes.
class RecordingPrinter final : public pc::dos::PrinterSink {
 public:
  bool write(const std::uint8_t* data, std::size_t n) override {
    std::lock_guard lock(mutex_);
    if (printed_.size() + n > room_) return false;
    printed_.append(reinterpret_cast<const char*>(data), n);
    return true;
  }
  bool ready() override {
    std::lock_guard lock(mutex_);
    return printed_.size() < room_;
  }
  void set_room(std::size_t room) {
    std::lock_guard lock(mutex_);
    room_ = room;
  }
  std::string printed() {
    std::lock_guard lock(mutex_);
    return printed_;
  }

 private:
  std::mutex mutex_;
  std::string printed_;
  std::size_t room_ = SIZE_MAX;
};

inline constexpr pc::Key kEnter{'\r', pc::scan::kEnter};
inline constexpr pc::Key kEscape{0x1B, pc::scan::kEsc};
inline constexpr pc::Key kAltC{0, 0x2E}, kAltR{0, 0x13}, kAltD{0, 0x20};
inline constexpr pc::Key kRight{0, pc::scan::kRight}, kLeft{0, pc::scan::kLeft}, kUp{0, pc::scan::kUp},
    kDown{0, pc::scan::kDown}, kPgUp{0, pc::scan::kPgUp}, kPgDn{0, pc::scan::kPgDn};
inline constexpr pc::Key kF5 = pc::scan::f(5), kShiftF5 = pc::scan::shift_f(5);

class NevikTest : public headless::ProgramFixture {
 protected:
  // nevik up to its help screen; the test fills the tree first.
  void Start(pc::Adapter adapter = pc::Adapter::Cga) {
    drives_.reset();
    pc_.reset();
    pc_ = std::make_unique<headless::HeadlessPc>(headless::Options{.adapter = adapter});
    drives_.emplace(*pc_);
    drives_->mount('C', tree.path());
    pc_->machine().dos().printer().set_sink(&printer);
    pc_->start([] { return viewer::nevik_main(); });
    ASSERT_TRUE(pc_->settle());
  }
  // Past the help screen to the picker.
  void StartPicker(pc::Adapter adapter = pc::Adapter::Cga) {
    Start(adapter);
    Key({' ', pc::scan::kSpace});
  }
  // The only (or first) file of the tree, shown.
  void Show(const std::string& name, const std::string& bytes, pc::Adapter adapter = pc::Adapter::Cga) {
    tree.write(name, bytes);
    StartPicker(adapter);
    Key(kEnter);
  }
  void ShowFax(const std::vector<FaxLine>& lines, pc::Adapter adapter = pc::Adapter::Cga) {
    Show("PIC.FAX", FaxBytes(lines), adapter);
  }

  viewer::StripView View() {
    return OnPc([] { return viewer::Viewer().strips; });
  }
  std::uint8_t Video(std::uint16_t segment, std::uint16_t offset) { return pc_->machine().memory().peek(segment, offset); }
  std::uint8_t VideoMode() {
    return OnPc([] { return pc::this_pc().video().mode(); });
  }

  void TearDown() override {
    headless::ProgramFixture::TearDown();
    if (pc_) pc_->machine().dos().printer().set_sink(nullptr);
  }

  headless::TempTree tree;
  RecordingPrinter printer;

 private:
  std::optional<headless::Drives> drives_;
};

}  // namespace viewer_test
