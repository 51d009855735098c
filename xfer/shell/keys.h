#pragma once
// The keyboard between transfers: typed characters go to the TNC, extended
// keys to the commands.
#include "pc/keyboard.h"

namespace xfer {

void handle_key(const pc::Key& key);

// F8: the menus that start file and picture transfers.
void transfer_menus();

// 0 when a station is connected; otherwise says what to do, waits for a key
// and returns 1.
int require_connection();

}  // namespace xfer
