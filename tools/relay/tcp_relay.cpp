#include "relay/tcp_relay.h"

#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <optional>
#include <poll.h>
#include <stdexcept>
#include <string>
#include <sys/socket.h>
#include <unistd.h>

namespace redeem::relay {
namespace {

// How long one write to a side, or the wait for the server's answer to a
// commit, may take before the relay gives that connection up.
constexpr int sideTimeoutMilliseconds = 10000;

// Firebird's wire protocol (XDR, big-endian): a commit is the operation
// code 30 followed by the transaction's handle, each in four bytes. The
// client sends it last in its write and then waits for the answer; deferred
// packets may come before it in the same write.
constexpr unsigned char commitOperation = 30;

[[noreturn]] void fail(const char *what)
{
    throw std::runtime_error(std::string("tcp relay: ") + what + ": " + std::strerror(errno));
}

sockaddr_in loopback(int port)
{
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    return address;
}

// Closed with a reset rather than an orderly end, as when the line breaks.
void closeHard(int socket)
{
    linger abrupt{};
    abrupt.l_onoff = 1;
    abrupt.l_linger = 0;
    setsockopt(socket, SOL_SOCKET, SO_LINGER, &abrupt, sizeof abrupt);
    close(socket);
}

bool writeAll(int socket, const unsigned char *data, std::size_t size)
{
    while (size > 0) {
        pollfd writable{socket, POLLOUT, 0};
        if (poll(&writable, 1, sideTimeoutMilliseconds) <= 0)
            return false;
        const ssize_t written = send(socket, data, size, MSG_NOSIGNAL);
        if (written < 0 && (errno == EINTR || errno == EAGAIN))
            continue;
        if (written <= 0)
            return false;
        data += written;
        size -= static_cast<std::size_t>(written);
    }
    return true;
}

bool endsWithCommit(const unsigned char *data, std::size_t size)
{
    if (size < 8)
        return false;
    const unsigned char *packet = data + size - 8;
    // A handle is a 16-bit number carried in four bytes.
    return packet[0] == 0 && packet[1] == 0 && packet[2] == 0 && packet[3] == commitOperation &&
           packet[4] == 0 && packet[5] == 0;
}

} // namespace

TcpRelay::TcpRelay(int targetPort) : targetPort_(targetPort)
{
    listener_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (listener_ < 0)
        fail("socket");
    const int reuse = 1;
    setsockopt(listener_, SOL_SOCKET, SO_REUSEADDR, &reuse, sizeof reuse);
    sockaddr_in address = loopback(0);
    if (bind(listener_, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0)
        fail("bind");
    if (listen(listener_, 16) != 0)
        fail("listen");
    socklen_t length = sizeof address;
    if (getsockname(listener_, reinterpret_cast<sockaddr *>(&address), &length) != 0)
        fail("getsockname");
    port_ = ntohs(address.sin_port);
    int wake[2];
    if (pipe2(wake, O_CLOEXEC | O_NONBLOCK) != 0)
        fail("pipe");
    wakeRead_ = wake[0];
    wakeWrite_ = wake[1];
    thread_ = std::thread([this] {
        run();
        const std::lock_guard lock(mutex_);
        finished_ = true;
        silenceHeeded_.notify_all();
    });
}

TcpRelay::~TcpRelay()
{
    {
        const std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake();
    thread_.join();
    cutAll();
    for (const Pair &pair : silenced_) {
        closeHard(pair.client);
        closeHard(pair.server);
    }
    close(listener_);
    close(wakeRead_);
    close(wakeWrite_);
}

void TcpRelay::setTargetPort(int targetPort)
{
    const std::lock_guard lock(mutex_);
    targetPort_ = targetPort;
}

void TcpRelay::cutAfterClientBytes(std::int64_t bytes, std::function<void()> beforeCut)
{
    arm(bytes, false, AtCommit::Withheld, std::move(beforeCut));
}

void TcpRelay::cutAtCommit(std::int64_t bytes, AtCommit how, std::function<void()> beforeCut)
{
    arm(bytes, true, how, std::move(beforeCut));
}

void TcpRelay::arm(std::int64_t bytes, bool atCommit, AtCommit how, std::function<void()> beforeCut)
{
    const std::lock_guard lock(mutex_);
    armed_ = Armed{clientBytes_ + bytes, atCommit, how, std::move(beforeCut)};
    cut_ = false;
}

bool TcpRelay::waitForCut(int milliseconds)
{
    std::unique_lock lock(mutex_);
    return cutDone_.wait_for(lock, std::chrono::milliseconds(milliseconds), [this] { return cut_; });
}

void TcpRelay::setRefusing(bool refusing)
{
    const std::lock_guard lock(mutex_);
    refusing_ = refusing;
}

void TcpRelay::setSilent(bool silent)
{
    std::unique_lock lock(mutex_);
    silent_ = silent;
    // A step of the relay's own thread (before a cut) is heeded from its
    // next round; any other caller waits for a round that began after it.
    if (std::this_thread::get_id() == thread_.get_id())
        return;
    const std::uint64_t asked = ++silenceAsked_;
    lock.unlock();
    wake();
    lock.lock();
    silenceHeeded_.wait(lock, [&] { return silenceSeen_ >= asked || finished_; });
}

std::int64_t TcpRelay::clientBytes() const
{
    const std::lock_guard lock(mutex_);
    return clientBytes_;
}

void TcpRelay::setDelay(std::chrono::microseconds oneWay)
{
    {
        const std::lock_guard lock(mutex_);
        delay_ = oneWay;
    }
    wake();
}

std::int64_t TcpRelay::clientRequests() const
{
    const std::lock_guard lock(mutex_);
    return clientRequests_;
}

void TcpRelay::wake()
{
    const char byte = 0;
    [[maybe_unused]] const ssize_t written = write(wakeWrite_, &byte, 1);
}

void TcpRelay::run()
{
    std::vector<pollfd> watched;
    for (;;) {
        bool silent = false;
        {
            const std::lock_guard lock(mutex_);
            silent = silent_;
            silenceSeen_ = silenceAsked_;
        }
        silenceHeeded_.notify_all();
        watched.clear();
        watched.push_back({wakeRead_, POLLIN, 0});
        watched.push_back({listener_, POLLIN, 0});
        // Silent, the connections are not read: what the ends send waits.
        if (!silent) {
            const auto now = std::chrono::steady_clock::now();
            for (Pair &pair : pairs_)
                if (!deliverDue(pair, now)) {
                    closeHard(pair.client);
                    closeHard(pair.server);
                    pair = Pair{-1, -1};
                }
            std::erase_if(pairs_, [](const Pair &pair) { return pair.client < 0; });
            for (const Pair &pair : pairs_) {
                watched.push_back({pair.client, POLLIN, 0});
                watched.push_back({pair.server, POLLIN, 0});
            }
        }
        // Held bytes wake the relay when they come due, to the microsecond:
        // a delay of half a millisecond is one of the lines measured.
        const auto wait =
            silent ? std::chrono::microseconds(-1) : untilNextDue(std::chrono::steady_clock::now());
        timespec timeout{};
        timeout.tv_sec = static_cast<time_t>(wait.count() / 1000000);
        timeout.tv_nsec = static_cast<long>(wait.count() % 1000000) * 1000;
        if (ppoll(watched.data(), watched.size(), wait.count() < 0 ? nullptr : &timeout, nullptr) < 0) {
            if (errno == EINTR)
                continue;
            return;
        }
        if (watched[0].revents != 0) {
            char drained[64];
            while (read(wakeRead_, drained, sizeof drained) > 0) {
            }
            const std::lock_guard lock(mutex_);
            if (stopping_)
                return;
        }
        if (watched[1].revents != 0)
            accept();
        // Pairs accepted just now were not polled; a cut empties the list.
        const std::size_t polled = (watched.size() - 2) / 2;
        for (std::size_t index = 0; index < polled && index < pairs_.size(); ++index) {
            bool open = true;
            if (watched[2 + 2 * index].revents != 0)
                open = relay(pairs_[index], true);
            if (pairs_.empty())
                break; // cut: every connection is closed
            if (open && watched[3 + 2 * index].revents != 0)
                open = relay(pairs_[index], false);
            if (!open) {
                closeHard(pairs_[index].client);
                closeHard(pairs_[index].server);
                pairs_[index] = Pair{-1, -1};
            }
        }
        std::erase_if(pairs_, [](const Pair &pair) { return pair.client < 0; });
    }
}

void TcpRelay::accept()
{
    const int client = accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
    if (client < 0)
        return;
    int target = 0;
    {
        const std::lock_guard lock(mutex_);
        if (refusing_) {
            closeHard(client);
            return;
        }
        target = targetPort_;
    }
    const int server = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address = loopback(target);
    if (server < 0 || connect(server, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0) {
        if (server >= 0)
            close(server);
        closeHard(client);
        return;
    }
    const int noDelay = 1;
    setsockopt(server, IPPROTO_TCP, TCP_NODELAY, &noDelay, sizeof noDelay);
    setsockopt(client, IPPROTO_TCP, TCP_NODELAY, &noDelay, sizeof noDelay);
    pairs_.push_back({client, server});
}

bool TcpRelay::relay(Pair &pair, bool fromClient)
{
    unsigned char buffer[65536];
    const int from = fromClient ? pair.client : pair.server;
    const int to = fromClient ? pair.server : pair.client;
    const ssize_t got = recv(from, buffer, sizeof buffer, 0);
    if (got < 0 && (errno == EINTR || errno == EAGAIN))
        return true;
    if (got <= 0)
        return false;
    const auto size = static_cast<std::size_t>(got);
    if (!fromClient) {
        pair.clientsTurn = false;
        return forward(pair, false, buffer, size);
    }

    Armed firing;
    bool passOn = true;
    {
        const std::lock_guard lock(mutex_);
        clientBytes_ += got;
        if (!pair.clientsTurn)
            ++clientRequests_;
        pair.clientsTurn = true;
        const bool due = armed_.atBytes >= 0 && clientBytes_ >= armed_.atBytes;
        if (due && (!armed_.atCommit || endsWithCommit(buffer, size))) {
            passOn = false;
            firing = std::move(armed_);
            armed_ = Armed{};
        }
    }
    if (passOn)
        return forward(pair, true, buffer, size);
    if (firing.atCommit && firing.how == AtCommit::AnswerDropped) {
        // The server commits before it answers: once the answer is here, the
        // transaction is stored, and the client never learns it.
        if (writeAll(to, buffer, size)) {
            pollfd answered{pair.server, POLLIN, 0};
            if (poll(&answered, 1, sideTimeoutMilliseconds) > 0)
                recv(pair.server, buffer, sizeof buffer, 0);
        }
    }
    // The test's own step; what it throws must not end the test program
    // from this thread, and the test sees its effect (or its absence).
    try {
        if (firing.beforeCut)
            firing.beforeCut();
    } catch (...) {
    }
    if (firing.atCommit && firing.how == AtCommit::Silenced)
        writeAll(to, buffer, size);
    // Marked first: an end that sees the cut may ask at once whether it was
    // made.
    {
        const std::lock_guard lock(mutex_);
        cut_ = true;
    }
    cutDone_.notify_all();
    if (firing.atCommit && firing.how == AtCommit::Silenced) {
        silenced_.insert(silenced_.end(), pairs_.begin(), pairs_.end());
        pairs_.clear();
    } else {
        cutAll();
    }
    return true;
}

bool TcpRelay::forward(Pair &pair, bool fromClient, const unsigned char *data, std::size_t size)
{
    std::chrono::microseconds delay{0};
    {
        const std::lock_guard lock(mutex_);
        delay = delay_;
    }
    std::deque<Held> &held = fromClient ? pair.toServer : pair.toClient;
    // Nothing held back: passed on at once, as without a delay.
    if (delay.count() == 0 && held.empty())
        return writeAll(fromClient ? pair.server : pair.client, data, size);
    held.push_back({std::chrono::steady_clock::now() + delay, std::vector<unsigned char>(data, data + size)});
    return true;
}

bool TcpRelay::deliverDue(Pair &pair, std::chrono::steady_clock::time_point now)
{
    for (const bool toServer : {true, false}) {
        std::deque<Held> &held = toServer ? pair.toServer : pair.toClient;
        while (!held.empty() && held.front().due <= now) {
            if (!writeAll(toServer ? pair.server : pair.client, held.front().bytes.data(),
                          held.front().bytes.size()))
                return false;
            held.pop_front();
        }
    }
    return true;
}

std::chrono::microseconds TcpRelay::untilNextDue(std::chrono::steady_clock::time_point now) const
{
    std::optional<std::chrono::steady_clock::time_point> next;
    for (const Pair &pair : pairs_)
        for (const std::deque<Held> *held : {&pair.toServer, &pair.toClient})
            if (!held->empty() && (!next || held->front().due < *next))
                next = held->front().due;
    if (!next)
        return std::chrono::microseconds(-1);
    // Rounded up, so that the relay never wakes just before the bytes are due.
    return std::max(std::chrono::ceil<std::chrono::microseconds>(*next - now), std::chrono::microseconds(0));
}

void TcpRelay::cutAll()
{
    for (const Pair &pair : pairs_) {
        if (pair.client < 0)
            continue;
        closeHard(pair.client);
        closeHard(pair.server);
    }
    pairs_.clear();
}

} // namespace redeem::relay
