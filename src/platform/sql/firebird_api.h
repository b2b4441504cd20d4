#pragma once
// What every part of this layer needs from Firebird's own interface: the
// master, a status that raises, owned references and the translation of
// Firebird's failures into SqlError.

#include "platform/sql/sql_error.h"

#include <firebird/Interface.h>

#include <utility>

namespace redeem::sql::fb {

// Firebird's master interface. Its first call starts Firebird in this
// process: an embedded database is settled before (useEmbeddedEngineFor).
Firebird::IMaster *master();
Firebird::IUtil *util();

// The status of a sequence of calls; a failing call raises FbException.
class Status {
  public:
    Status() : wrapper_(master()->getStatus()) {}
    ~Status() { wrapper_.dispose(); }
    Status(const Status &) = delete;
    Status &operator=(const Status &) = delete;

    Firebird::ThrowStatusWrapper *get() { return &wrapper_; }

  private:
    Firebird::ThrowStatusWrapper wrapper_;
};

// One reference to a Firebird interface, released when no longer held.
// Calls that end an object (commit, detach, close, free) release it
// themselves when they succeed: forget() the reference then.
template <typename T> class Ref {
  public:
    Ref() = default;
    explicit Ref(T *object) : object_(object) {}
    ~Ref() { reset(); }
    Ref(Ref &&other) noexcept : object_(std::exchange(other.object_, nullptr)) {}
    Ref &operator=(Ref &&other) noexcept
    {
        if (this != &other) {
            reset();
            object_ = std::exchange(other.object_, nullptr);
        }
        return *this;
    }
    Ref(const Ref &) = delete;
    Ref &operator=(const Ref &) = delete;

    T *get() const { return object_; }
    T *operator->() const { return object_; }
    explicit operator bool() const { return object_ != nullptr; }
    void forget() { object_ = nullptr; }
    void reset()
    {
        if (object_)
            std::exchange(object_, nullptr)->release();
    }

  private:
    T *object_ = nullptr;
};

// A parameter block (DPB, TPB) under construction.
class ParameterBlock {
  public:
    explicit ParameterBlock(unsigned kind);
    ~ParameterBlock();
    ParameterBlock(const ParameterBlock &) = delete;
    ParameterBlock &operator=(const ParameterBlock &) = delete;

    void addTag(unsigned char tag);
    void addInt(unsigned char tag, int value);
    void addText(unsigned char tag, const QByteArray &value);
    unsigned length();
    const unsigned char *buffer();

  private:
    Status status_;
    Firebird::IXpbBuilder *builder_;
};

// How the texts inside a Firebird message are written: in the connection's
// character set once attached, in the file-system encoding before.
enum class MessageText { Big5, Local };

SqlError toSqlError(const Firebird::FbException &failure, MessageText text = MessageText::Big5,
                    const QString &prefix = {});

// Runs `call`, raising Firebird's failures as SqlError.
template <typename Call> decltype(auto) translated(Call &&call)
{
    try {
        return call();
    } catch (const Firebird::FbException &failure) {
        throw toSqlError(failure);
    }
}

} // namespace redeem::sql::fb
