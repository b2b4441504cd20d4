/*
 * Wraps another set of message boxes and logs the warnings and errors that pass through, with the
 * user, operation and document of the moment. Each such call writes its log entry first and then
 * hands over to the wrapped boxes, whose answer it returns. Questions and notices pass through
 * unlogged.
 */
#include "cashing/diagnostic_boxes.h"

namespace redeem::cashing {

// The wrapped boxes are held by reference and must outlive this object.
DiagnosticBoxes::DiagnosticBoxes(ui::MessageBoxes &shown, hostfiles::DiagnosticLog log,
                                 std::function<Context()> context)
    : shown_(shown), log_(std::move(log)), context_(std::move(context))
{
}

int DiagnosticBoxes::warning(QWidget *parent, const QString &text)
{
    record(text, {});
    return shown_.warning(parent, text);
}

int DiagnosticBoxes::confirm(QWidget *parent, const QString &text)
{
    return shown_.confirm(parent, text);
}

void DiagnosticBoxes::notice(QWidget *parent, const QString &text)
{
    shown_.notice(parent, text);
}

void DiagnosticBoxes::error(QWidget *parent, const QString &text)
{
    // The log gets the text as errorBoxText renders it, while the wrapped box receives the plain
    // one.
    record(ui::errorBoxText(text), {});
    shown_.error(parent, text);
}

int DiagnosticBoxes::warningWithDetails(QWidget *parent, const QString &text, const Diagnosis &diagnosis)
{
    record(text, diagnosis);
    return shown_.warningWithDetails(parent, text, diagnosis);
}

void DiagnosticBoxes::errorWithDetails(QWidget *parent, const QString &text, const Diagnosis &diagnosis)
{
    record(ui::errorBoxText(text), diagnosis);
    shown_.errorWithDetails(parent, text, diagnosis);
}

void DiagnosticBoxes::record(const QString &told, const Diagnosis &diagnosis) const
{
    // Recording a failure must not fail: a window half gone tells less.
    Context context;
    // With no context function, or one that throws a std::exception, the entry is still written,
    // with the context as first constructed.
    try {
        if (context_)
            context = context_();
    } catch (const std::exception &) {
    }
    log_.write(hostfiles::DiagnosticEntry{QDateTime::currentDateTime(), context.user,
                                          QString::fromLatin1(windowName), context.operation,
                                          context.document, told, diagnosis});
}

} // namespace redeem::cashing
