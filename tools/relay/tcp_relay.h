#pragma once
// A TCP relay on 127.0.0.1 that a test puts between the module and a Firebird
// server to break the connection the way a network does: at a moment the test
// chooses, without the server shutting down cleanly. It keeps accepting new
// connections after a cut, so that a window opened afterwards reaches the
// server again, or refuses them while the test plays a server that does not
// answer. It can also fall silent, as a network that drops packets.
//
// Far from the server, it holds what each end sends for a delay before
// passing it on, as a long line does, and counts the client's requests: the
// round trips a client waits for (see clientRequests()).

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace redeem::relay {

class TcpRelay {
  public:
    // How a cut armed at a commit treats the commit.
    enum class AtCommit {
        // The commit never reaches the server: the transaction is rolled back
        // once the server sees its client gone.
        Withheld,
        // The commit reaches the server, which commits and answers; the
        // answer is dropped, so the client cannot know.
        AnswerDropped,
        // The commit reaches the server; from then on the connections open
        // at that moment fall silent both ways and stay open until the relay
        // ends, so that neither end learns anything more on them (the server
        // goes on with the commit as long as it takes). Connections made
        // afterwards are relayed as ever.
        Silenced,
    };

    // Listens on a free port of 127.0.0.1 and relays each connection to
    // `targetPort` of 127.0.0.1.
    explicit TcpRelay(int targetPort);
    ~TcpRelay();
    TcpRelay(const TcpRelay &) = delete;
    TcpRelay &operator=(const TcpRelay &) = delete;

    int port() const { return port_; }
    // Where connections accepted from now on are relayed to.
    void setTargetPort(int targetPort);

    // Cuts every open connection once clients have sent `bytes` more bytes
    // (all connections together) after this call. `beforeCut` runs on the
    // relay's thread just before, while nothing is relayed.
    void cutAfterClientBytes(std::int64_t bytes, std::function<void()> beforeCut = {});
    // Cuts every open connection at the first commit a client sends once
    // clients have sent `bytes` more bytes after this call. Recognising the
    // commit needs a wire that is not encrypted.
    void cutAtCommit(std::int64_t bytes, AtCommit how, std::function<void()> beforeCut = {});
    // Whether the armed cut has happened, waiting at most `milliseconds`. A
    // cut is marked before either end can see it.
    bool waitForCut(int milliseconds);

    // While refusing, a new connection is closed as soon as it is accepted,
    // as a server host that does not answer.
    void setRefusing(bool refusing);

    // While silent, nothing is relayed either way, and no connection is
    // closed: what each end sends waits unread in the relay, as on a network
    // that drops every packet. A new connection is taken as ever, and nothing
    // is relayed on it either. The relay's own TCP still acknowledges what
    // each end sends (until its buffers fill) and answers keep-alive probes,
    // so TCP's own time-outs never fire: only the ends' own waits notice.
    // Once no longer silent, what waited is relayed. Called from any thread
    // but the relay's own (a step before a cut), it returns once the relay
    // heeds it: nothing sent after that is relayed while silent.
    void setSilent(bool silent);

    // Bytes clients have sent through the relay since it started.
    std::int64_t clientBytes() const;

    // What either end sends from now on reaches the other end `oneWay`
    // later, in the order it was sent; a round trip takes twice as long.
    // Meant for measuring: a cut or silence is meant for a relay without a
    // delay, and what is held back when a connection is cut is dropped.
    void setDelay(std::chrono::microseconds oneWay);

    // The requests clients have sent since the relay started, all
    // connections together. A request is a turn of a connection's client:
    // what it sends after the server last spoke, or first on a new
    // connection, however many reads and packets it takes, counts once. A
    // client that sends and then waits for the answer makes one; packets it
    // defers and sends with the next one add none. So the count is the round
    // trips the clients waited for, besides TCP's own connection set-up.
    std::int64_t clientRequests() const;

  private:
    // What one end sent, held until it is due at the other.
    struct Held {
        std::chrono::steady_clock::time_point due;
        std::vector<unsigned char> bytes;
    };
    struct Pair {
        Pair(int clientSocket, int serverSocket) : client(clientSocket), server(serverSocket) {}
        int client;
        int server;
        // The client has spoken since the server last did.
        bool clientsTurn = false;
        std::deque<Held> toServer;
        std::deque<Held> toClient;
    };
    struct Armed {
        std::int64_t atBytes = -1; // clientBytes_ from which the cut fires; -1: none armed
        bool atCommit = false;
        AtCommit how = AtCommit::Withheld;
        std::function<void()> beforeCut;
    };

    void arm(std::int64_t bytes, bool atCommit, AtCommit how, std::function<void()> beforeCut);
    void run();
    void accept();
    // Relays what `from` has to say; false when the pair is done.
    bool relay(Pair &pair, bool fromClient);
    // Passes on, or holds for the delay, what `from` said.
    bool forward(Pair &pair, bool fromClient, const unsigned char *data, std::size_t size);
    // Writes what has come due; false when the pair is done.
    bool deliverDue(Pair &pair, std::chrono::steady_clock::time_point now);
    // How long until the next held bytes come due; negative when none are held.
    std::chrono::microseconds untilNextDue(std::chrono::steady_clock::time_point now) const;
    void cutAll();
    void wake();

    int listener_ = -1;
    int port_ = 0;
    int wakeRead_ = -1;
    int wakeWrite_ = -1;
    std::vector<Pair> pairs_;    // the relay thread's own
    std::vector<Pair> silenced_; // the relay thread's own, closed when the relay ends

    mutable std::mutex mutex_;
    std::condition_variable cutDone_;
    std::condition_variable silenceHeeded_;
    int targetPort_;
    bool refusing_ = false;
    bool silent_ = false;
    std::uint64_t silenceAsked_ = 0; // setSilent calls waiting on the relay
    std::uint64_t silenceSeen_ = 0;  // of those, how many the relay's round has seen
    bool finished_ = false;          // the relay's thread has ended
    bool stopping_ = false;
    bool cut_ = false;
    std::int64_t clientBytes_ = 0;
    std::int64_t clientRequests_ = 0;
    std::chrono::microseconds delay_{0};
    Armed armed_;

    std::thread thread_;
};

} // namespace redeem::relay
