#pragma once
// The file's own steps of the block protocol: the sender's blocks with an
// acknowledgement awaited after every eighth, and the receiver writing them.
namespace xfer {

void file_sending_data();
void file_receiving_data();

}  // namespace xfer
