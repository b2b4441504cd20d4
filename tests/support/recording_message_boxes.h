#pragma once

#include "platform/ui/message_boxes.h"

#include <QList>
#include <QStringList>

#include <functional>
#include <string>
#include <utility>

namespace redeem::test {

// Message boxes that record what would have been shown and answer questions
// from a queue (Yes when the queue is empty).
class RecordingMessageBoxes final : public ui::MessageBoxes {
  public:
    QStringList warnings, questions, notices, errors;
    // What the system said under the details of the warning and error boxes
    // shown with details, in the order shown.
    QList<Diagnosis> details;
    QList<int> answers;
    // Runs once, while the next question is open (before it is answered).
    std::function<void()> whileAsking;

    int warning(QWidget *, const QString &text) override
    {
        warnings << text;
        record("warning", text);
        return ui::ResultOk;
    }
    int confirm(QWidget *, const QString &text) override
    {
        questions << text;
        if (whileAsking)
            std::exchange(whileAsking, {})();
        const int answer = answers.isEmpty() ? ui::ResultYes : answers.takeFirst();
        record(answer == ui::ResultYes  ? "question, Yes"
               : answer == ui::ResultNo ? "question, No"
                                        : "question",
               text);
        return answer;
    }
    void notice(QWidget *, const QString &text) override
    {
        notices << text;
        record("notice", text);
    }
    void error(QWidget *, const QString &text) override
    {
        errors << text;
        record("error", text);
    }

    int warningWithDetails(QWidget *parent, const QString &text, const Diagnosis &diagnosis) override
    {
        details << diagnosis;
        return warning(parent, text);
    }
    void errorWithDetails(QWidget *parent, const QString &text, const Diagnosis &diagnosis) override
    {
        details << diagnosis;
        error(parent, text);
    }

    // Every box shown since this object was made, in order, whatever a test
    // cleared since: for the output of a test that failed.
    std::string transcript() const
    {
        return shown_.isEmpty() ? std::string("no box was shown\n") : shown_.join(QString()).toStdString();
    }

  private:
    void record(const char *kind, const QString &text)
    {
        shown_ << QStringLiteral("[%1] %2\n").arg(QLatin1String(kind), text);
    }

    QStringList shown_;
};

} // namespace redeem::test
