#pragma once
// The TCP side shared by the backends that reach a server over the network
// (a network serial server, a software TNC's AGW port): HOST:PORT as the
// settings give it, and a connection made within a time-out.
#include <chrono>
#include <functional>
#include <string>

namespace host::serial {

struct HostPort {
  std::string host;  // a name or an address, without the brackets of IPv6
  std::string port;
};

// "HOST:PORT", an IPv6 host in brackets; with a default_port, "HOST" alone
// too. An empty string, or what is wrong.
std::string parse_host_port(const std::string& text, HostPort& out, const std::string& default_port = {});

// A non-blocking socket connected to one of the host's addresses, each given
// up to timeout; -1 with error set (no prefix) when none answers. give_up is
// asked every 100 ms, so that a closing backend is not held up by a dead host.
int connect_tcp(const HostPort& to, std::chrono::milliseconds timeout, const std::function<bool()>& give_up,
                std::string& error);

}  // namespace host::serial
