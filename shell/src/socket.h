// The few socket calls serve mode makes, in one small interface over the
// system's own API: platform/posix/socket.cpp or platform/windows/socket.cpp
// is linked in. Every socket here is non-blocking.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "owner.h"
#include "result.h"

namespace zelvor::net {

// A descriptor on POSIX systems, a SOCKET on Windows; both fit, and both
// systems' "no socket" is -1 here.
using SocketHandle = std::intptr_t;
inline constexpr SocketHandle kNoSocket = -1;

namespace detail {
int closeSocket(SocketHandle socket) noexcept;
}
using Socket = Owner<SocketHandle, detail::closeSocket, kNoSocket>;

namespace detail {
// The system's part of listenOn(): a non-blocking socket of this family,
// bound to `address` and listening; empty, with `reason` set, on failure.
// (`address` is the system's sockaddr.)
Socket listenAt(int family, int type, int protocol, const void* address, int length, std::string& reason);
}

// Whether `host` is a numeric loopback address (127.0.0.0/8, or ::1 with or
// without brackets).
bool isLoopbackAddress(std::string_view host);

// Makes the system's sockets usable by this process (Windows asks for it
// once); false when they cannot be.
bool start();

// Listens on host:port (port 0: a free one, reported in `boundPort`) with
// the system's largest backlog.
Result<Socket> listenOn(const std::string& host, int port, int& boundPort);

struct Accepted {
  Socket socket;             // empty when no client was waiting, or on failure
  bool outOfResources = false;  // no descriptor or memory free: pause accepting
};
// Takes one waiting client, with Nagle's delay off (answers go out as head
// then body, and delayed acknowledgements would hold each back).
Accepted accept(SocketHandle listener);

// What a read or write did: `bytes` moved, or it would block, or the peer
// is gone (closed, reset, or a failure).
struct Transfer {
  std::size_t bytes = 0;
  bool wouldBlock = false;
  bool gone = false;
};
Transfer receive(SocketHandle socket, std::span<char> into);
// Sends from `first` then `second` in one call where the system can.
Transfer send(SocketHandle socket, std::span<const char> first, std::span<const char> second);
void shutdownWrite(SocketHandle socket);

// Wakes a thread waiting in poll() from another thread: poll() watches
// `readEnd`, wake() makes it readable, drain() clears it.
struct Waker {
  Socket readEnd, writeEnd;
};
Result<Waker> makeWaker();
void wake(SocketHandle writeEnd);
void drain(SocketHandle readEnd);

struct Watched {
  SocketHandle socket = kNoSocket;  // kNoSocket is ignored
  bool forWrite = false;
  bool ready = false;  // set by poll(): readable/writable, or closed or failed
};
// Waits up to `timeoutMs` (-1: no limit) for any of `watched`; false when the
// wait itself failed.
bool poll(std::vector<Watched>& watched, int timeoutMs);

}  // namespace zelvor::net
