#pragma once
// The picture window: an SDL2 window on a thread of its own that shows the
// latest image given to it, scaled to the monitor's 4:3 shape. Keys pressed
// in it go to on_key; F12 calls on_snapshot. Closing it hides it until the
// screen has been back to text.
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "host/display/image.h"
#include "pc/keyboard.h"

namespace host::optional {
struct SdlApi;
}

namespace host::display {

class Window {
 public:
  struct Callbacks {
    std::function<void(pc::Key)> on_key;
    std::function<void()> on_snapshot;
  };

  // Opens SDL (at the first window) and starts the window's thread; nullptr
  // and an error text when SDL is missing or finds no display to open a
  // window on.
  static std::unique_ptr<Window> open(const std::string& title, Callbacks callbacks, std::string& error);
  ~Window();
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;

  // Any thread. Shows the window with this picture.
  void show(Image image);
  void hide();
  bool visible();

  // Waits until everything given so far is on the window and returns its
  // pixels as drawn (for tests and checks).
  std::optional<Image> read_back(std::chrono::milliseconds timeout);

 private:
  Window(std::string title, Callbacks callbacks);
  void run();
  void wake(int ticket = 0);
  void draw();

  struct Sdl;
  const optional::SdlApi* api_ = nullptr;
  std::string title_;
  Callbacks callbacks_;
  std::unique_ptr<Sdl> sdl_;
  std::thread thread_;
  std::uint32_t wake_event_ = 0;

  std::mutex mutex_;
  std::condition_variable cv_;
  bool started_ = false;
  std::string start_error_;
  bool quit_ = false;
  bool want_visible_ = false;
  bool closed_ = false;  // by the user, for these pictures
  bool visible_ = false;
  std::optional<Image> pending_;
  std::uint64_t requests_ = 0;   // updates asked for
  std::uint64_t done_ = 0;       // updates drawn
  int read_back_ticket_ = 0;
  std::optional<Image> read_back_;
};

}  // namespace host::display
