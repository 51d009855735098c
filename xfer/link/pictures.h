#pragma once
// Pictures between the two stations: the block protocol with the picture's
// own steps (its 18-byte header first, as a packet of its own; the receiver
// shows the picture while it arrives when the display can), and the picture
// menu with its viewer.
#include <cstdint>

#include "pictures/display/gfx_screen.h"

namespace xfer {

// The sending side once the remote accepted a picture offer; xfer_ok.
int picture_send();

// The block protocol with the picture steps, from the prepared state.
int picture_transfer_run();

// The picture header, shared by the viewer, the sender and the receiver.
pictures::GfxHeaderBytes& picture_header();

// Whether this display shows a picture of the mode while it arrives.
bool display_shows_mode(char display_type, std::uint8_t mode);

}  // namespace xfer
