#include <cstdio>

#include "xfer/link/link.h"

namespace xfer {

namespace {

// Calls are at most 9 characters and names 12, so every header fits.
constexpr std::size_t kHeaderMax = 160;

}  // namespace

std::string file_request_text(const std::string& remote_call, const std::string& own_call, const std::string& name) {
  char text[kHeaderMax];
  std::snprintf(text, sizeof text, "\r`%s-%s,Fd,%s\r", remote_call.c_str(), own_call.c_str(), name.c_str());
  return text;
}

std::string file_listing_request_text(const std::string& remote_call, const std::string& own_call,
                                      const std::string& kind) {
  char text[kHeaderMax];
  std::snprintf(text, sizeof text, "\r`%s-%s,Fw,Request for %s directory.\r", remote_call.c_str(), own_call.c_str(),
                kind.c_str());
  return text;
}

}  // namespace xfer
