#pragma once
// One-line messages from the serial backends to the user ("COM1: connect the
// TNC side to /dev/pts/4"). They go where the host's notices go (below the
// PC's screen, or standard error) unless a test takes them. Any thread.
#include <functional>
#include <string>

namespace host::serial {

void notice(const std::string& line);
// Replaces where notices go; an empty function restores the host's notices.
void set_notice_sink(std::function<void(const std::string&)> sink);

}  // namespace host::serial
