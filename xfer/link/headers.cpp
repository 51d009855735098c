#include "xfer/link/headers.h"

#include <cstdarg>
#include <cstdio>

#include "xfer/link/link.h"
#include "xfer/link/transfer_state.h"

namespace xfer {

namespace {

// Calls are at most 9 characters, names 12 and free texts short, so every
// header fits; a longer field is cut.
constexpr std::size_t kHeaderMax = 160;

}  // namespace

std::string header_text(const std::string& remote_call, const std::string& own_call, const char* body, ...) {
  char text[kHeaderMax];
  const int head = std::snprintf(text, sizeof text, "\r`%s-%s,", remote_call.c_str(), own_call.c_str());
  std::size_t at = head < 0 ? 0 : std::min(static_cast<std::size_t>(head), sizeof text - 2);
  va_list args;
  va_start(args, body);
  const int n = std::vsnprintf(text + at, sizeof text - 1 - at, body, args);
  va_end(args);
  if (n > 0) at = std::min(at + static_cast<std::size_t>(n), sizeof text - 2);
  text[at++] = '\r';
  text[at] = '\0';
  return text;
}

std::string file_request_text(const std::string& remote_call, const std::string& own_call, const std::string& name) {
  return header_text(remote_call, own_call, "Fd,%s", name.c_str());
}

std::string file_listing_request_text(const std::string& remote_call, const std::string& own_call,
                                      const std::string& kind) {
  return header_text(remote_call, own_call, "Fw,Request for %s directory.", kind.c_str());
}

std::string file_offer_text(const std::string& remote_call, const std::string& own_call, const std::string& name,
                            std::int32_t size) {
  return header_text(remote_call, own_call, "Fu,%s,%ld,%d", name.c_str(), static_cast<long>(size),
                     static_cast<int>(block_count(size)));
}

std::string picture_offer_text(const std::string& remote_call, const std::string& own_call, const std::string& name,
                               std::int32_t size) {
  return header_text(remote_call, own_call, "Pu,%s,%ld,%d", name.c_str(), static_cast<long>(size),
                     static_cast<int>(block_count(size)));
}

std::string picture_answer_offer_text(const std::string& remote_call, const std::string& own_call,
                                      const std::string& name, std::uint32_t size) {
  return header_text(remote_call, own_call, "Pu,%s,%lu,%d", name.c_str(), static_cast<unsigned long>(size),
                     static_cast<int>(block_count(static_cast<std::int32_t>(size))));
}

std::string picture_request_text(const std::string& remote_call, const std::string& own_call, const std::string& name) {
  return header_text(remote_call, own_call, "Pd,%s", name.c_str());
}

std::string picture_listing_request_text(const std::string& remote_call, const std::string& own_call) {
  return header_text(remote_call, own_call, "Pw,Request for Picture Directory.");
}

}  // namespace xfer
