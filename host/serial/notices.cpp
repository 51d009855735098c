#include "host/serial/notices.h"

#include <mutex>

#include "host/terminal/terminal.h"

namespace host::serial {

namespace {
std::mutex mutex;
std::function<void(const std::string&)>& sink() {
  static std::function<void(const std::string&)> s;
  return s;
}
}  // namespace

void notice(const std::string& line) {
  std::lock_guard lock(mutex);
  if (sink()) {
    sink()(line);
  } else {
    host::notice(line);
  }
}

void set_notice_sink(std::function<void(const std::string&)> s) {
  std::lock_guard lock(mutex);
  sink() = std::move(s);
}

}  // namespace host::serial
