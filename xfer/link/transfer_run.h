#pragma once
// The state machine both stations run, from synchronisation to the closing
// handshake, with a cancel handshake for every failure. Files and pictures
// share it and bring their own data steps.
namespace xfer {

struct TransferKind {
  const char* title;       // at row 1 of the left window
  int title_col;
  const char* start_text;  // shown before the TNC goes transparent (pictures) or after (files)
  bool picture;            // the picture run's small differences
  void (*send_data)();     // "Sending Data"
  void (*receive_data)();  // "Receiving Data"
};

// Switches the TNC to transparent mode, runs the states from the prepared
// one until Idle, takes the TNC out of transparent mode again; xfer_ok.
int run_transfer(const TransferKind& kind);

// The file transfer (the caller has prepared the state and the file).
int transfer_run();

}  // namespace xfer
