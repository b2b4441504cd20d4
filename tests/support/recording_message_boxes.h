#pragma once

#include "platform/ui/message_boxes.h"

#include <QList>
#include <QStringList>

#include <functional>
#include <utility>

namespace redeem::test {

// Message boxes that record what would have been shown and answer questions
// from a queue (Yes when the queue is empty).
class RecordingMessageBoxes final : public ui::MessageBoxes {
  public:
    QStringList warnings, questions, notices, errors;
    QList<int> answers;
    // Runs once, while the next question is open (before it is answered).
    std::function<void()> whileAsking;

    int warning(QWidget *, const QString &text) override
    {
        warnings << text;
        return ui::ResultOk;
    }
    int confirm(QWidget *, const QString &text) override
    {
        questions << text;
        if (whileAsking)
            std::exchange(whileAsking, {})();
        return answers.isEmpty() ? ui::ResultYes : answers.takeFirst();
    }
    void notice(QWidget *, const QString &text) override { notices << text; }
    void error(QWidget *, const QString &text) override { errors << text; }
};

} // namespace redeem::test
