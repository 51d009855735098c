#pragma once
// The automatic binary file transfer between two terminals: the operator's
// Alt-B offers a file, and the terminal at the other end answers a request
// line by itself. Both are modal and return to the receive window.
#include <string_view>

namespace autobin {

// Alt-B: picks a file, offers it under a name the operator confirms and
// sends it in blocks once the other end accepts.
void AutoBinSend();

// Answers a received line that begins "~~\": refuses it, or accepts it and
// stores the blocks that follow in a new file of the current directory.
void AutoBinReceive(std::string_view line);

}  // namespace autobin
