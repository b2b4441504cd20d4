#pragma once

#include <QList>
#include <QString>

namespace redeem {

// What the system itself said about a failure, beside what the clerk is
// told: the database's own message with its error codes, SQLSTATE and
// SQLCODE, or the text of another failure. Shown under a box's details and
// written to the diagnostic log; never holds a password.
struct Diagnosis {
    QString text;
    QList<qint64> codes;
    QString sqlState;
    int sqlCode = 0;

    bool isEmpty() const { return text.isEmpty() && codes.isEmpty(); }
    // For a person: the text, then the codes, SQLSTATE and SQLCODE when known.
    QString details() const;
};

} // namespace redeem
