// What serve mode's sockets do the same way on every system: the address
// calls are the same on POSIX systems and in Winsock 2; only making and
// binding a socket differs (platform/*/socket.cpp).
#ifdef _WIN32
#include <winsock2.h>
#include <ws2tcpip.h>
#else
#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>
#endif

#include "socket.h"

namespace zelvor::net {

bool isLoopbackAddress(std::string_view text) {
  std::string host(text);
  in_addr v4{};
  if (inet_pton(AF_INET, host.c_str(), &v4) == 1) return (ntohl(v4.s_addr) >> 24) == 127;
  if (host.size() > 2 && host.front() == '[' && host.back() == ']') host = host.substr(1, host.size() - 2);
  in6_addr v6{};
  return inet_pton(AF_INET6, host.c_str(), &v6) == 1 && IN6_IS_ADDR_LOOPBACK(&v6);
}

Result<Socket> listenOn(const std::string& host, int port, int& boundPort) {
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  hints.ai_flags = AI_PASSIVE | AI_NUMERICSERV;
  addrinfo* found = nullptr;
  const std::string service = std::to_string(port);
  if (getaddrinfo(host.c_str(), service.c_str(), &hints, &found) != 0 || !found) {
    return fail(ErrorKind::Unavailable, "cannot listen on " + host + ": not an address of this machine");
  }
  const Owner<addrinfo*, freeaddrinfo> addresses(found);
  std::string reason = "no address";
  for (const addrinfo* at = found; at; at = at->ai_next) {
    Socket listener = detail::listenAt(at->ai_family, at->ai_socktype, at->ai_protocol, at->ai_addr,
                                       static_cast<int>(at->ai_addrlen), reason);
    if (!listener) continue;
    sockaddr_storage bound{};
    socklen_t length = sizeof bound;
    getsockname(static_cast<decltype(::socket(0, 0, 0))>(listener.get()), reinterpret_cast<sockaddr*>(&bound), &length);
    boundPort = ntohs(bound.ss_family == AF_INET6 ? reinterpret_cast<sockaddr_in6*>(&bound)->sin6_port
                                                  : reinterpret_cast<sockaddr_in*>(&bound)->sin_port);
    return listener;
  }
  return fail(ErrorKind::Unavailable, "cannot listen on " + host + ":" + service + ": " + reason);
}

}  // namespace zelvor::net
