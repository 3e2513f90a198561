// The floor of the server load figures: a one-thread epoll server that
// sends every line back as it came, and does nothing else. Whatever it
// costs, no line server on this machine costs less.
//
//   Zeilenecho PORT      (listens on 127.0.0.1; stops on SIGINT or SIGTERM)
#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/epoll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string.h>
#include <string>
#include <unordered_map>

namespace {

volatile std::sig_atomic_t Stop = 0;

void OnSignal(int) {
    Stop = 1;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fputs("Aufruf: Zeilenecho PORT\n", stderr);
        return 2;
    }
    std::signal(SIGPIPE, SIG_IGN);
    std::signal(SIGINT, OnSignal);
    std::signal(SIGTERM, OnSignal);
    const int listener = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    const int one = 1;
    ::setsockopt(listener, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    sa.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    sa.sin_port = htons(std::uint16_t(std::atoi(argv[1])));
    if (::bind(listener, reinterpret_cast<sockaddr*>(&sa), sizeof sa) != 0 || ::listen(listener, 128) != 0) {
        std::perror("Zeilenecho");
        return 1;
    }
    const int ep = ::epoll_create1(EPOLL_CLOEXEC);
    epoll_event ev{};
    ev.events = EPOLLIN;
    ev.data.fd = listener;
    ::epoll_ctl(ep, EPOLL_CTL_ADD, listener, &ev);
    // Per connection only the unfinished line; complete lines go straight back.
    std::unordered_map<int, std::string> pending;
    char buf[16384];
    epoll_event events[256];
    while (!Stop) {
        const int n = ::epoll_wait(ep, events, 256, 200);
        for (int i = 0; i < n; ++i) {
            const int fd = events[i].data.fd;
            if (fd == listener) {
                int c;
                while ((c = ::accept4(listener, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC)) >= 0) {
                    ::setsockopt(c, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
                    epoll_event cev{};
                    cev.events = EPOLLIN;
                    cev.data.fd = c;
                    ::epoll_ctl(ep, EPOLL_CTL_ADD, c, &cev);
                    pending[c];
                }
                continue;
            }
            const ssize_t got = ::recv(fd, buf, sizeof buf, 0);
            if (got <= 0) {
                ::close(fd);
                pending.erase(fd);
                continue;
            }
            std::string& line = pending[fd];
            const char* end = static_cast<const char*>(::memrchr(buf, '\n', std::size_t(got)));
            if (!end) {
                line.append(buf, std::size_t(got));
                continue;
            }
            std::string out;
            out.swap(line);
            out.append(buf, std::size_t(end + 1 - buf));
            line.assign(end + 1, std::size_t(buf + got - end - 1));
            // Loopback takes a few lines at once: a short write is not worth a buffer here.
            [[maybe_unused]] const ssize_t w = ::send(fd, out.data(), out.size(), MSG_NOSIGNAL);
        }
    }
    return 0;
}
