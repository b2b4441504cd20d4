/*
 * Tells the host's own signal actions from handlers left over by a call, by comparing what is in
 * place at the start of a call with what the previous one left. callStarting() and callEnded() go
 * around each call in that order, and notIgnored() and deliver() answer from the actions stored.
 */
#include "platform/os/host_signal_actions.h"

namespace redeem::os {
namespace {

const QList<int> askingToEnd = {SIGTERM, SIGINT, SIGHUP};

struct sigaction currentAction(int signalNumber)
{
    struct sigaction action = {};
    ::sigaction(signalNumber, nullptr, &action);
    return action;
}

} // namespace

void HostSignalActions::callStarting()
{
    for (const int signalNumber : askingToEnd) {
        const struct sigaction current = currentAction(signalNumber);
        // A handler equal to the one left behind is not stored, or the leftover would pass for the
        // host's.
        if (!host_.contains(signalNumber) || current.sa_handler != leftBehind_.value(signalNumber))
            host_[signalNumber] = current;
    }
}

void HostSignalActions::callEnded()
{
    for (const int signalNumber : askingToEnd)
        leftBehind_[signalNumber] = currentAction(signalNumber).sa_handler;
}

QList<int> HostSignalActions::notIgnored() const
{
    QList<int> taken;
    for (const int signalNumber : askingToEnd)
        if (host_.value(signalNumber).sa_handler != SIG_IGN)
            taken << signalNumber;
    return taken;
}

void HostSignalActions::deliver(int signalNumber) const
{
    const auto hostHandler = host_.value(signalNumber).sa_handler;
    if (hostHandler == SIG_IGN)
        return;
    // The handler now in place may be a leftover, so the default goes back in before the signal is
    // raised.
    if (hostHandler == SIG_DFL) {
        struct sigaction byDefault = {};
        byDefault.sa_handler = SIG_DFL;
        ::sigaction(signalNumber, &byDefault, nullptr);
    }
    ::raise(signalNumber);
}

} // namespace redeem::os
