// The relay that the connection-cut and server-kill tests put between a
// client and a server: silent, it relays nothing and closes nothing, as a
// network that drops packets; a cut is marked before either end can see it.

#include "relay/tcp_relay.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <chrono>
#include <memory>
#include <netinet/in.h>
#include <poll.h>
#include <string>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <utility>
#include <vector>

namespace redeem::relay {
namespace {

// A socket of the test's own, closed when it goes.
class Socket {
  public:
    explicit Socket(int descriptor) : descriptor_(descriptor) {}
    ~Socket()
    {
        if (descriptor_ >= 0)
            ::close(descriptor_);
    }
    Socket(Socket &&other) noexcept : descriptor_(std::exchange(other.descriptor_, -1)) {}
    Socket(const Socket &) = delete;
    Socket &operator=(const Socket &) = delete;
    Socket &operator=(Socket &&) = delete;

    int get() const { return descriptor_; }

  private:
    int descriptor_;
};

sockaddr_in loopback(int port)
{
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    return address;
}

// The server's side: a socket listening on a free port of 127.0.0.1.
Socket listening(int &port)
{
    Socket listener(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
    sockaddr_in address = loopback(0);
    socklen_t length = sizeof address;
    if (::bind(listener.get(), reinterpret_cast<sockaddr *>(&address), sizeof address) != 0 ||
        ::listen(listener.get(), 16) != 0 ||
        ::getsockname(listener.get(), reinterpret_cast<sockaddr *>(&address), &length) != 0)
        ADD_FAILURE() << "no listening socket";
    port = ntohs(address.sin_port);
    return listener;
}

Socket connectedTo(int port)
{
    Socket client(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
    const sockaddr_in address = loopback(port);
    EXPECT_EQ(::connect(client.get(), reinterpret_cast<const sockaddr *>(&address), sizeof address), 0);
    return client;
}

// The next connection the relay makes to the server.
Socket accepted(const Socket &listener)
{
    pollfd waiting{listener.get(), POLLIN, 0};
    EXPECT_EQ(::poll(&waiting, 1, 5000), 1) << "the relay did not connect to the server";
    return Socket(::accept4(listener.get(), nullptr, nullptr, SOCK_CLOEXEC));
}

void send(const Socket &socket, const std::string &text)
{
    ASSERT_EQ(::send(socket.get(), text.data(), text.size(), MSG_NOSIGNAL), ssize_t(text.size()));
}

// What arrives within `milliseconds`: nothing, the text, or "<closed>" when
// the other end closed the connection.
std::string received(const Socket &socket, int milliseconds)
{
    pollfd readable{socket.get(), POLLIN, 0};
    if (::poll(&readable, 1, milliseconds) <= 0)
        return {};
    char buffer[256];
    const ssize_t got = ::recv(socket.get(), buffer, sizeof buffer, 0);
    return got > 0 ? std::string(buffer, std::size_t(got)) : std::string("<closed>");
}

// Long enough for loopback to carry a few bytes many times over.
constexpr int quietMilliseconds = 500;
constexpr int answerMilliseconds = 5000;

TEST(TcpRelay, SilentItRelaysNothingAndClosesNothingUntilItSpeaksAgain)
{
    int serverPort = 0;
    const Socket listener = listening(serverPort);
    TcpRelay relay(serverPort);
    const Socket client = connectedTo(relay.port());
    const Socket server = accepted(listener);
    send(client, "ping");
    ASSERT_EQ(received(server, answerMilliseconds), "ping");
    send(server, "pong");
    ASSERT_EQ(received(client, answerMilliseconds), "pong");

    relay.setSilent(true);
    send(client, "held");
    send(server, "back");
    EXPECT_EQ(received(server, quietMilliseconds), "") << "nothing reaches the server, nor closes";
    EXPECT_EQ(received(client, quietMilliseconds), "") << "nothing reaches the client, nor closes";
    // A new connection is taken, and goes unanswered.
    const Socket late = connectedTo(relay.port());
    const Socket lateServer = accepted(listener);
    send(late, "hello");
    EXPECT_EQ(received(lateServer, quietMilliseconds), "");
    EXPECT_EQ(received(late, quietMilliseconds), "");

    relay.setSilent(false);
    EXPECT_EQ(received(server, answerMilliseconds), "held");
    EXPECT_EQ(received(client, answerMilliseconds), "back");
    EXPECT_EQ(received(lateServer, answerMilliseconds), "hello");
}

TEST(TcpRelay, SilentItStillClosesEveryConnectionAtOnceWhenItGoes)
{
    int serverPort = 0;
    const Socket listener = listening(serverPort);
    auto relay = std::make_unique<TcpRelay>(serverPort);
    const Socket client = connectedTo(relay->port());
    const Socket server = accepted(listener);
    relay->setSilent(true);
    send(client, "held");

    const auto start = std::chrono::steady_clock::now();
    relay.reset();
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1));
    EXPECT_EQ(received(client, answerMilliseconds), "<closed>");
    EXPECT_EQ(received(server, answerMilliseconds), "<closed>");
}

// An end that sees the cut may ask at once whether the relay made it; many
// rounds, since the moment between the two is short.
TEST(TcpRelay, ACutIsMarkedBeforeEitherEndSeesIt)
{
    int serverPort = 0;
    const Socket listener = listening(serverPort);
    TcpRelay relay(serverPort);
    int unmarked = 0;
    for (int round = 0; round < 3000; ++round) {
        const Socket client = connectedTo(relay.port());
        const Socket server = accepted(listener);
        relay.cutAfterClientBytes(1);
        send(client, "x");
        ASSERT_EQ(received(client, answerMilliseconds), "<closed>");
        unmarked += !relay.waitForCut(0);
    }
    EXPECT_EQ(unmarked, 0) << "of 3000 cuts";
}

// What the benchmarks read off the relay: each turn of a client counts once,
// however many sends it makes before the answer, and a delay holds every
// byte that long each way, in order.
TEST(TcpRelay, CountsEachTurnOfAClientAsOneRequestAndDelaysEachWay)
{
    int serverPort = 0;
    const Socket listener = listening(serverPort);
    TcpRelay relay(serverPort);
    constexpr auto oneWay = std::chrono::milliseconds(40);
    relay.setDelay(oneWay);
    const Socket client = connectedTo(relay.port());
    const Socket server = accepted(listener);

    struct Turn {
        std::vector<std::string> sends; // what the client sends before it waits
        std::int64_t requestsAfter;
    };
    const Turn turns[] = {
        {{"one"}, 1},
        {{"deferred", "asked"}, 2}, // a packet sent ahead of the one it waits on
        {{"three"}, 3},
    };
    for (const Turn &turn : turns) {
        const auto sent = std::chrono::steady_clock::now();
        std::string expected;
        for (const std::string &text : turn.sends) {
            // Apart, so that the relay reads each send on its own.
            if (!expected.empty())
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            send(client, text);
            expected += text;
        }
        std::string arrived;
        while (arrived.size() < expected.size()) {
            const std::string part = received(server, answerMilliseconds);
            ASSERT_FALSE(part.empty() || part == "<closed>");
            arrived += part;
        }
        EXPECT_EQ(arrived, expected);
        send(server, "answer");
        ASSERT_EQ(received(client, answerMilliseconds), "answer");
        EXPECT_GE(std::chrono::steady_clock::now() - sent, 2 * oneWay)
            << "a round trip takes the delay twice";
        EXPECT_EQ(relay.clientRequests(), turn.requestsAfter);
    }
    // A new connection's first words are a request of their own.
    relay.setDelay(std::chrono::microseconds(0));
    const Socket second = connectedTo(relay.port());
    const Socket secondServer = accepted(listener);
    send(second, "hello");
    ASSERT_EQ(received(secondServer, answerMilliseconds), "hello");
    EXPECT_EQ(relay.clientRequests(), 4);
}

} // namespace
} // namespace redeem::relay
