#include "platform/os/termination_signals.h"

#include <QSocketNotifier>

#include <atomic>
#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace redeem::os {
namespace {

// A signal handler may touch nothing but lock-free atomics and the few
// system calls that are safe there, write() among them.
static_assert(std::atomic<int>::is_always_lock_free);
std::atomic<int> pipeWriteEnd{-1};
std::atomic<int> firstSignal{0};

void noteSignal(int signalNumber)
{
    const int savedErrno = errno;
    int none = 0;
    firstSignal.compare_exchange_strong(none, signalNumber);
    if (const int writeEnd = pipeWriteEnd.load(); writeEnd >= 0) {
        const char wake = 1;
        // A full pipe already holds a wake-up, so a failed write loses nothing.
        [[maybe_unused]] const ssize_t written = ::write(writeEnd, &wake, 1);
    }
    errno = savedErrno;
}

} // namespace

TerminationSignals::TerminationSignals(const QList<int> &signalNumbers, std::function<void()> onSignal)
    : onSignal_(std::move(onSignal))
{
    // Without a pipe the signals keep the handlers they have.
    if (::pipe2(pipe_, O_CLOEXEC | O_NONBLOCK) != 0)
        return;
    firstSignal = 0;
    pipeWriteEnd = pipe_[1];
    notifier_ = std::make_unique<QSocketNotifier>(pipe_[0], QSocketNotifier::Read);
    QObject::connect(notifier_.get(), &QSocketNotifier::activated, [this] {
        char wakes[64];
        while (::read(pipe_[0], wakes, sizeof wakes) > 0) {
        }
        onSignal_();
    });

    struct sigaction action = {};
    action.sa_handler = &noteSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (const int signalNumber : signalNumbers) {
        Taken taken{signalNumber, {}};
        if (::sigaction(signalNumber, &action, &taken.previous) == 0)
            taken_ << taken;
    }
}

TerminationSignals::~TerminationSignals()
{
    restore();
}

int TerminationSignals::restore()
{
    for (const Taken &taken : std::as_const(taken_))
        ::sigaction(taken.signalNumber, &taken.previous, nullptr);
    taken_.clear();
    if (pipe_[0] >= 0) {
        received_ = firstSignal.exchange(0);
        pipeWriteEnd = -1;
        notifier_.reset();
        for (int &end : pipe_) {
            ::close(end);
            end = -1;
        }
    }
    return received_;
}

} // namespace redeem::os
