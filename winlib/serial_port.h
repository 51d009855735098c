#pragma once
// The link to the TNC: an 8250 UART on COM1-COM4 programmed through its
// ports, an interrupt handler that puts every received byte into a ring, and
// a sender that writes one byte at a time once the UART and the TNC are ready.
// One port is open at a time.
#include <cstdint>

namespace winlib {

struct PortTableEntry {
  std::uint16_t base;
  std::uint8_t irq;
  std::uint8_t vector;
};
inline constexpr int kPortCount = 4;
inline constexpr PortTableEntry kPortTable[kPortCount] = {
    {0x3F8, 4, 0x0C}, {0x2F8, 3, 0x0B}, {0x3E8, 4, 0x0C}, {0x2E8, 3, 0x0B}};

enum Parity { kParityNone = 0, kParityEven = 1, kParityOdd = 2 };

inline constexpr char kRingMemoryMessage[] = "Out of memory allocating rx buffer\n";

// How long send_byte waits for the TNC (CTS) and the UART (transmit holding
// register empty) before it gives the byte up. Once a wait has run out, later
// sends fail at once until the line is ready again, so a TNC that is switched
// off costs one such wait, not one per byte.
inline constexpr unsigned kSendReadyTimeoutMs = 30'000;

// Opens the port (index 0-3; false for any other) with a ring of ring_size
// bytes, which holds at most ring_size - 1. With no memory for the ring the
// program ends (code 0) after saying so. An open port is closed first.
bool port_open(int port_index, unsigned baud, int data_bits, int parity, unsigned ring_size);
// Reprograms the open port; a rate outside the table is taken as 1200.
void port_set_params(unsigned baud, int data_bits, int parity);
void port_close();

std::uint16_t port_count();
// The oldest waiting byte, removed from the ring; 0 when the ring is empty.
std::uint8_t port_get_byte();

// False when the port is closed or the line did not become ready in time:
// the byte (and the rest of the text) is not sent.
bool send_byte(std::uint8_t byte);
bool send_text(const char* text);

}  // namespace winlib
