// Serve mode's sockets on Linux and other POSIX systems.
#include "socket.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/uio.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace zelvor::net {
namespace {

int fd(SocketHandle socket) { return static_cast<int>(socket); }

bool transient() { return errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR; }

}  // namespace

int detail::closeSocket(SocketHandle socket) noexcept { return ::close(fd(socket)); }

bool start() { return true; }

Socket detail::listenAt(int family, int type, int protocol, const void* address, int length, std::string& reason) {
  Socket listener(::socket(family, type | SOCK_CLOEXEC | SOCK_NONBLOCK, protocol));
  if (!listener) return listener;
  const int on = 1;
  setsockopt(fd(listener.get()), SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
  if (::bind(fd(listener.get()), static_cast<const sockaddr*>(address), static_cast<socklen_t>(length)) != 0 ||
      ::listen(fd(listener.get()), SOMAXCONN) != 0) {
    reason = std::strerror(errno);
    return Socket();
  }
  return listener;
}

Accepted accept(SocketHandle listener) {
  Accepted accepted;
  accepted.socket = Socket(accept4(fd(listener), nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC));
  if (!accepted.socket) {
    accepted.outOfResources = errno == EMFILE || errno == ENFILE || errno == ENOBUFS || errno == ENOMEM;
    return accepted;
  }
  const int on = 1;
  setsockopt(fd(accepted.socket.get()), IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
  return accepted;
}

Transfer receive(SocketHandle socket, std::span<char> into) {
  const ssize_t got = recv(fd(socket), into.data(), into.size(), MSG_DONTWAIT);
  if (got > 0) return {static_cast<std::size_t>(got), false, false};
  if (got < 0 && transient()) return {0, true, false};
  return {0, false, true};
}

Transfer send(SocketHandle socket, std::span<const char> first, std::span<const char> second) {
  iovec parts[2];
  int count = 0;
  if (!first.empty()) parts[count++] = {const_cast<char*>(first.data()), first.size()};
  if (!second.empty()) parts[count++] = {const_cast<char*>(second.data()), second.size()};
  msghdr message{};
  message.msg_iov = parts;
  message.msg_iovlen = static_cast<std::size_t>(count);
  const ssize_t sent = sendmsg(fd(socket), &message, MSG_NOSIGNAL | MSG_DONTWAIT);
  if (sent >= 0) return {static_cast<std::size_t>(sent), false, false};
  if (transient()) return {0, true, false};
  return {0, false, true};
}

void shutdownWrite(SocketHandle socket) { ::shutdown(fd(socket), SHUT_WR); }

Result<Waker> makeWaker() {
  int ends[2];
  if (pipe2(ends, O_CLOEXEC | O_NONBLOCK) != 0) {
    return fail(ErrorKind::Unavailable, std::string("cannot create a pipe: ") + std::strerror(errno));
  }
  return Waker{Socket(ends[0]), Socket(ends[1])};
}

void wake(SocketHandle writeEnd) {
  const char byte = 1;
  [[maybe_unused]] const auto written = ::write(fd(writeEnd), &byte, 1);
}

void drain(SocketHandle readEnd) {
  char bytes[256];
  while (::read(fd(readEnd), bytes, sizeof bytes) > 0) {
  }
}

bool poll(std::vector<Watched>& watched, int timeoutMs) {
  std::vector<pollfd> polled;
  polled.reserve(watched.size());
  for (const auto& item : watched) {
    polled.push_back(pollfd{fd(item.socket), static_cast<short>(item.forWrite ? POLLOUT : POLLIN), 0});
  }
  if (::poll(polled.data(), polled.size(), timeoutMs) < 0) {
    for (auto& item : watched) item.ready = false;
    return errno == EINTR;
  }
  for (std::size_t i = 0; i < watched.size(); ++i) watched[i].ready = polled[i].revents != 0;
  return true;
}

}  // namespace zelvor::net
