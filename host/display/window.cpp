#include "host/display/window.h"

#include "host/display/sdl_keys.h"
#include "host/optional/sdl.h"

namespace host::display {

struct Window::Sdl {
  SDL_Window* window = nullptr;
  SDL_Renderer* renderer = nullptr;
  SDL_Texture* texture = nullptr;
  Image image;
  int tex_w = 0, tex_h = 0;
};

namespace {

// The largest 4:3 rectangle centred in the window.
SDL_Rect fit(int w, int h) {
  SDL_Rect r{0, 0, w, w * 3 / 4};
  if (r.h > h) {
    r.h = h;
    r.w = h * 4 / 3;
  }
  r.x = (w - r.w) / 2;
  r.y = (h - r.h) / 2;
  return r;
}

char32_t decode_utf8(const char*& p) {
  const auto c = static_cast<unsigned char>(*p++);
  if (c < 0x80) return c;
  int extra = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : 1;
  char32_t v = c & (0x3F >> extra);
  while (extra-- > 0 && (static_cast<unsigned char>(*p) & 0xC0) == 0x80) v = (v << 6) | (static_cast<unsigned char>(*p++) & 0x3F);
  return v;
}

}  // namespace

Window::Window(std::string title, Callbacks callbacks)
    : title_(std::move(title)), callbacks_(std::move(callbacks)), sdl_(std::make_unique<Sdl>()) {}

std::unique_ptr<Window> Window::open(const std::string& title, Callbacks callbacks, std::string& error) {
  std::string why;
  const optional::SdlApi* api = optional::sdl_api(&why);
  if (!api) {
    error = "no picture window: " + why;
    return nullptr;
  }
  std::unique_ptr<Window> w(new Window(title, std::move(callbacks)));
  w->api_ = api;
  w->thread_ = std::thread([raw = w.get()] { raw->run(); });
  std::unique_lock lock(w->mutex_);
  w->cv_.wait(lock, [&] { return w->started_; });
  if (!w->start_error_.empty()) {
    error = w->start_error_;
    lock.unlock();
    w->thread_.join();
    w->thread_ = {};
    return nullptr;
  }
  return w;
}

Window::~Window() {
  if (!thread_.joinable()) return;
  {
    std::lock_guard lock(mutex_);
    quit_ = true;
  }
  wake();
  thread_.join();
}

void Window::wake(int ticket) {
  SDL_Event e{};
  e.type = wake_event_;
  e.user.code = ticket;
  api_->SDL_PushEvent(&e);
}

void Window::show(Image image) {
  {
    std::lock_guard lock(mutex_);
    pending_ = std::move(image);
    want_visible_ = !closed_;
    ++requests_;
  }
  wake();
}

void Window::hide() {
  {
    std::lock_guard lock(mutex_);
    want_visible_ = false;
    closed_ = false;  // the next pictures may open it again
    ++requests_;
  }
  wake();
}

bool Window::visible() {
  std::lock_guard lock(mutex_);
  return visible_;
}

std::optional<Image> Window::read_back(std::chrono::milliseconds timeout) {
  std::unique_lock lock(mutex_);
  const std::uint64_t wanted = requests_;
  // Its own event, behind everything queued before it (keys included).
  const int ticket = ++read_back_ticket_;
  read_back_.reset();
  lock.unlock();
  wake(ticket);
  lock.lock();
  if (!cv_.wait_for(lock, timeout, [&] { return done_ >= wanted && read_back_.has_value(); })) return std::nullopt;
  return std::move(read_back_);
}

void Window::draw() {
  Sdl& s = *sdl_;
  int w = 0, h = 0;
  api_->SDL_GetRendererOutputSize(s.renderer, &w, &h);
  api_->SDL_SetRenderDrawColor(s.renderer, 0, 0, 0, 255);
  api_->SDL_RenderClear(s.renderer);
  if (s.texture) {
    const SDL_Rect dest = fit(w, h);
    api_->SDL_RenderCopy(s.renderer, s.texture, nullptr, &dest);
  }
}

void Window::run() {
  api_->SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  api_->SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "0");  // sharp pixels
  std::string error;
  if (api_->SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    error = std::string("no display for the picture window: ") + api_->SDL_GetError();
  } else {
    wake_event_ = api_->SDL_RegisterEvents(1);
    sdl_->window = api_->SDL_CreateWindow(title_.c_str(), SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, 640, 480,
                                    SDL_WINDOW_HIDDEN | SDL_WINDOW_RESIZABLE);
    if (sdl_->window) sdl_->renderer = api_->SDL_CreateRenderer(sdl_->window, -1, 0);
    if (!sdl_->renderer) error = std::string("cannot open the picture window: ") + api_->SDL_GetError();
  }
  {
    std::lock_guard lock(mutex_);
    started_ = true;
    start_error_ = error;
  }
  cv_.notify_all();
  if (!error.empty()) {
    if (sdl_->window) api_->SDL_DestroyWindow(sdl_->window);
    api_->SDL_QuitSubSystem(SDL_INIT_VIDEO);
    api_->SDL_TLSCleanup();
    return;
  }
  Sdl& s = *sdl_;
  api_->SDL_StartTextInput();
  for (;;) {
    SDL_Event e;
    if (!api_->SDL_WaitEvent(&e)) continue;
    bool redraw = false;
    if (e.type == wake_event_) {
      std::unique_lock lock(mutex_);
      if (quit_) break;
      std::optional<Image> image = std::move(pending_);
      pending_.reset();
      const bool want = want_visible_;
      const std::uint64_t upto = requests_;
      lock.unlock();
      if (image) {
        if (!s.texture || s.tex_w != image->width || s.tex_h != image->height) {
          if (s.texture) api_->SDL_DestroyTexture(s.texture);
          s.texture = api_->SDL_CreateTexture(s.renderer, SDL_PIXELFORMAT_RGB24, SDL_TEXTUREACCESS_STREAMING, image->width,
                                        image->height);
          s.tex_w = image->width;
          s.tex_h = image->height;
          const Size size = monitor_size(image->width);
          api_->SDL_SetWindowSize(s.window, size.width, size.height);
        }
        if (s.texture) api_->SDL_UpdateTexture(s.texture, nullptr, image->pixels.data(), image->width * 3);
        redraw = true;
      }
      if (want) {
        api_->SDL_ShowWindow(s.window);
      } else {
        api_->SDL_HideWindow(s.window);
      }
      draw();
      api_->SDL_RenderPresent(s.renderer);
      lock.lock();
      visible_ = want;
      done_ = std::max(done_, upto);
      if (e.user.code != 0 && e.user.code == read_back_ticket_) {
        // Read what was just drawn, before anything else touches it.
        draw();
        int w = 0, h = 0;
        api_->SDL_GetRendererOutputSize(s.renderer, &w, &h);
        Image out(w, h);
        if (api_->SDL_RenderReadPixels(s.renderer, nullptr, SDL_PIXELFORMAT_RGB24, out.pixels.data(), w * 3) == 0) {
          read_back_ = std::move(out);
        }
        api_->SDL_RenderPresent(s.renderer);
      }
      lock.unlock();
      cv_.notify_all();
      continue;
    }
    switch (e.type) {
      case SDL_WINDOWEVENT:
        if (e.window.event == SDL_WINDOWEVENT_CLOSE) {
          api_->SDL_HideWindow(s.window);
          std::lock_guard lock(mutex_);
          closed_ = true;
          want_visible_ = visible_ = false;
        } else if (e.window.event == SDL_WINDOWEVENT_EXPOSED || e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
          redraw = true;
        }
        break;
      case SDL_KEYDOWN:
        if (e.key.keysym.sym == SDLK_F12) {
          if (callbacks_.on_snapshot) callbacks_.on_snapshot();
        } else if (auto k = key_from_press(e.key.keysym.sym, e.key.keysym.mod)) {
          if (callbacks_.on_key) callbacks_.on_key(*k);
        }
        break;
      case SDL_TEXTINPUT:
        for (const char* p = e.text.text; *p;) {
          if (auto k = key_from_text(decode_utf8(p), api_->SDL_GetModState())) {
            if (callbacks_.on_key) callbacks_.on_key(*k);
          }
        }
        break;
      default:
        break;
    }
    if (redraw) {
      draw();
      api_->SDL_RenderPresent(s.renderer);
    }
  }
  api_->SDL_StopTextInput();
  if (s.texture) api_->SDL_DestroyTexture(s.texture);
  api_->SDL_DestroyRenderer(s.renderer);
  api_->SDL_DestroyWindow(s.window);
  api_->SDL_QuitSubSystem(SDL_INIT_VIDEO);
  if (api_->SDL_WasInit(SDL_INIT_EVERYTHING) == 0) api_->SDL_Quit();  // nobody else uses SDL: free all of it
  api_->SDL_TLSCleanup();  // SDL's error text for this thread
}

}  // namespace host::display
