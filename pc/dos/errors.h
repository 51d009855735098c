#pragma once
// DOS error codes as the services return them, and the result record that
// carries a value or one of them.
#include <cstdint>
#include <utility>

namespace pc::dos {

enum class Error : std::uint16_t {
  None = 0,
  InvalidFunction = 1,
  FileNotFound = 2,
  PathNotFound = 3,
  TooManyOpenFiles = 4,
  AccessDenied = 5,
  InvalidHandle = 6,
  InvalidAccess = 12,
  InvalidDrive = 15,
  NoMoreFiles = 18,
  WriteFault = 29,
  ReadFault = 30,
  GeneralFailure = 31,
};

inline int code(Error e) { return static_cast<int>(e); }

template <class T>
struct Result {
  T value{};
  Error error = Error::None;

  Result() = default;
  Result(T v) : value(std::move(v)) {}  // NOLINT: a value is a success
  Result(Error e) : error(e) {}         // NOLINT: an error is a failure
  bool ok() const { return error == Error::None; }
};

}  // namespace pc::dos
