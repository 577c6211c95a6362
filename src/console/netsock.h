// The socket calls of the network stand-ins. Without a broker they are the
// host's; with one (console/netbroker.h) every socket is a virtual one whose
// traffic the broker carries. Addresses stay 127.0.0.N with the port shift
// added, as on the host, so the callers do not tell the two apart.
#pragma once

#include <poll.h>
#include <sys/socket.h>
#include <sys/types.h>

namespace nsock {

int socket(int domain, int type, int protocol);
int bind(int fd, const sockaddr* addr, socklen_t len);
int listen(int fd, int backlog);
int accept4(int fd, sockaddr* addr, socklen_t* len, int flags);
int connect(int fd, const sockaddr* addr, socklen_t len);
ssize_t send(int fd, const void* data, size_t size, int flags);
ssize_t recv(int fd, void* buffer, size_t size, int flags);
ssize_t sendto(int fd, const void* data, size_t size, int flags, const sockaddr* to, socklen_t len);
ssize_t recvfrom(int fd, void* buffer, size_t size, int flags, sockaddr* from, socklen_t* len);
int getsockname(int fd, sockaddr* addr, socklen_t* len);
int getsockopt(int fd, int level, int name, void* value, socklen_t* len);
int setsockopt(int fd, int level, int name, const void* value, socklen_t len);
int poll(pollfd* fds, nfds_t n, int timeoutMs);
int close(int fd);

}  // namespace nsock
