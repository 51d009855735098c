#pragma once
// Every header text this station sends: a carriage return, a backquote, the
// addressee's call, a hyphen, the sender's call, a comma, the command and
// its fields, a carriage return. The addressee is always the connected
// station and the sender this one.
#include <cstdint>
#include <string>

namespace xfer {

// The header with the command and fields of body (a printf format).
std::string header_text(const std::string& remote_call, const std::string& own_call, const char* body, ...)
    __attribute__((format(printf, 3, 4)));

std::string file_offer_text(const std::string& remote_call, const std::string& own_call, const std::string& name,
                            std::int32_t size);
std::string picture_offer_text(const std::string& remote_call, const std::string& own_call, const std::string& name,
                               std::int32_t size);
// The offer that answers the remote's picture request.
std::string picture_answer_offer_text(const std::string& remote_call, const std::string& own_call,
                                      const std::string& name, std::uint32_t size);
std::string picture_request_text(const std::string& remote_call, const std::string& own_call, const std::string& name);
std::string picture_listing_request_text(const std::string& remote_call, const std::string& own_call);

// Answers; the command and its free text.
inline constexpr char kFileAcceptance[] = "A,Going to binary receive";
inline constexpr char kPictureAcceptance[] = "A,Going to Picture receive";
inline constexpr char kFileFetchRefusal[] = "N,Remote bin download denied, option not on.";
inline constexpr char kPictureFetchRefusal[] = "N,Remote picture download denied, option not enabled.";
inline constexpr char kNotFoundRefusal[] = "N,Cannot find file %s";
inline constexpr char kListingRefusal[] = "N,Remote %s xfer is not enabled at this time.";
inline constexpr char kFileReceiveRefusal[] = "N,Bin File receive from remote is not enabled.";
inline constexpr char kPictureReceiveRefusal[] = "N,Picture receive from remote is not enabled.";
inline constexpr char kExistsRefusal[] = "N,File already exists";
inline constexpr char kNoRoomRefusal[] = "N,Not enough room on disk (%ld bytes free)";

}  // namespace xfer
