#pragma once
// Why a DOS call failed, in words for a one-line report.
#include <string>

#include "pc/dos/errors.h"

namespace files {

std::string FailureText(pc::dos::Error error);

}  // namespace files
