// Serve mode's sockets on Windows (Winsock 2).
#include <winsock2.h>
#include <ws2tcpip.h>

#include "socket.h"

namespace zelvor::net {
namespace {

SOCKET handle(SocketHandle socket) { return static_cast<SOCKET>(socket); }
SocketHandle wrap(SOCKET socket) { return socket == INVALID_SOCKET ? kNoSocket : static_cast<SocketHandle>(socket); }

bool transient() {
  const int error = WSAGetLastError();
  return error == WSAEWOULDBLOCK || error == WSAEINTR || error == WSAEINPROGRESS;
}

bool makeNonBlocking(SocketHandle socket) {
  u_long on = 1;
  return ioctlsocket(handle(socket), FIONBIO, &on) == 0;
}

// Windows' own wording of a Winsock error, or its number when there is none.
std::string errorText(int error) {
  char text[256] = {};
  const DWORD length = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
                                      static_cast<DWORD>(error), 0, text, sizeof text, nullptr);
  std::string message(text, length);
  while (!message.empty() && (message.back() == '\n' || message.back() == '\r' || message.back() == '.')) {
    message.pop_back();
  }
  return message.empty() ? "Winsock error " + std::to_string(error) : message;
}

}  // namespace

int detail::closeSocket(SocketHandle socket) noexcept { return ::closesocket(handle(socket)); }

bool start() {
  WSADATA data;
  return WSAStartup(MAKEWORD(2, 2), &data) == 0;
}

Socket detail::listenAt(int family, int type, int protocol, const void* address, int length, std::string& reason) {
  Socket listener(wrap(::socket(family, type, protocol)));
  if (!listener) return listener;
  // Windows lets a second program bind a port in use when either asks for
  // SO_REUSEADDR; exclusive use keeps another process off this origin.
  const BOOL on = TRUE;
  setsockopt(handle(listener.get()), SOL_SOCKET, SO_EXCLUSIVEADDRUSE, reinterpret_cast<const char*>(&on), sizeof on);
  SetHandleInformation(reinterpret_cast<HANDLE>(handle(listener.get())), HANDLE_FLAG_INHERIT, 0);
  if (::bind(handle(listener.get()), static_cast<const sockaddr*>(address), length) != 0 ||
      ::listen(handle(listener.get()), SOMAXCONN) != 0 || !makeNonBlocking(listener.get())) {
    reason = errorText(WSAGetLastError());
    return Socket();
  }
  return listener;
}

Accepted accept(SocketHandle listener) {
  Accepted accepted;
  accepted.socket = Socket(wrap(::accept(handle(listener), nullptr, nullptr)));
  if (!accepted.socket) {
    const int error = WSAGetLastError();
    accepted.outOfResources = error == WSAEMFILE || error == WSAENOBUFS;
    return accepted;
  }
  SetHandleInformation(reinterpret_cast<HANDLE>(handle(accepted.socket.get())), HANDLE_FLAG_INHERIT, 0);
  // A socket accepted from a non-blocking listener is non-blocking too, on
  // Windows as elsewhere; set it anyway, since the loop relies on it.
  makeNonBlocking(accepted.socket.get());
  const BOOL on = TRUE;
  setsockopt(handle(accepted.socket.get()), IPPROTO_TCP, TCP_NODELAY, reinterpret_cast<const char*>(&on), sizeof on);
  return accepted;
}

Transfer receive(SocketHandle socket, std::span<char> into) {
  const int got = ::recv(handle(socket), into.data(), static_cast<int>(into.size()), 0);
  if (got > 0) return {static_cast<std::size_t>(got), false, false};
  if (got < 0 && transient()) return {0, true, false};
  return {0, false, true};
}

Transfer send(SocketHandle socket, std::span<const char> first, std::span<const char> second) {
  WSABUF parts[2];
  DWORD count = 0;
  if (!first.empty()) parts[count++] = {static_cast<ULONG>(first.size()), const_cast<char*>(first.data())};
  if (!second.empty()) parts[count++] = {static_cast<ULONG>(second.size()), const_cast<char*>(second.data())};
  DWORD sent = 0;
  if (WSASend(handle(socket), parts, count, &sent, 0, nullptr, nullptr) == 0) return {sent, false, false};
  if (transient()) return {0, true, false};
  return {0, false, true};
}

void shutdownWrite(SocketHandle socket) { ::shutdown(handle(socket), SD_SEND); }

// Windows' poll() watches sockets only, so the waker is a connected pair of
// loopback sockets rather than a pipe.
Result<Waker> makeWaker() {
  int port = 0;
  auto listener = listenOn("127.0.0.1", 0, port);
  if (!listener) return std::unexpected(listener.error());
  Socket writeEnd(wrap(::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP)));
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<u_short>(port));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (!writeEnd || ::connect(handle(writeEnd.get()), reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
    return fail(ErrorKind::Unavailable, "cannot connect the wake-up sockets: " + errorText(WSAGetLastError()));
  }
  // The listener is non-blocking: wait for the connection to arrive.
  std::vector<Watched> ready{{listener->get(), false, false}};
  poll(ready, 5000);
  Socket readEnd(wrap(::accept(handle(listener->get()), nullptr, nullptr)));
  if (!readEnd) return fail(ErrorKind::Unavailable, "cannot accept the wake-up socket: " + errorText(WSAGetLastError()));
  makeNonBlocking(readEnd.get());
  makeNonBlocking(writeEnd.get());
  const BOOL on = TRUE;
  setsockopt(handle(writeEnd.get()), IPPROTO_TCP, TCP_NODELAY, reinterpret_cast<const char*>(&on), sizeof on);
  return Waker{std::move(readEnd), std::move(writeEnd)};
}

void wake(SocketHandle writeEnd) {
  const char byte = 1;
  ::send(handle(writeEnd), &byte, 1, 0);
}

void drain(SocketHandle readEnd) {
  char bytes[256];
  while (::recv(handle(readEnd), bytes, sizeof bytes, 0) > 0) {
  }
}

bool poll(std::vector<Watched>& watched, int timeoutMs) {
  // WSAPoll fails on an invalid socket where poll() would skip it.
  std::vector<WSAPOLLFD> live;
  std::vector<std::size_t> at;
  for (std::size_t i = 0; i < watched.size(); ++i) {
    watched[i].ready = false;
    if (watched[i].socket == kNoSocket) continue;
    live.push_back(WSAPOLLFD{handle(watched[i].socket), static_cast<SHORT>(watched[i].forWrite ? POLLWRNORM : POLLRDNORM), 0});
    at.push_back(i);
  }
  if (live.empty()) {
    Sleep(timeoutMs < 0 ? INFINITE : static_cast<DWORD>(timeoutMs));
    return true;
  }
  if (WSAPoll(live.data(), static_cast<ULONG>(live.size()), timeoutMs) == SOCKET_ERROR) return false;
  for (std::size_t i = 0; i < live.size(); ++i) watched[at[i]].ready = live[i].revents != 0;
  return true;
}

}  // namespace zelvor::net
