#include "terminal/files/failure_text.h"

namespace files {

std::string FailureText(pc::dos::Error error) {
  using pc::dos::Error;
  switch (error) {
    case Error::FileNotFound: return "file not found";
    case Error::PathNotFound: return "path not found";
    case Error::TooManyOpenFiles: return "too many open files";
    case Error::AccessDenied: return "access denied";
    case Error::InvalidDrive: return "no such drive";
    case Error::WriteFault: return "disk full";
    case Error::ReadFault: return "read error";
    default: return "DOS error " + std::to_string(pc::dos::code(error));
  }
}

}  // namespace files
