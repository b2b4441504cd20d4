#pragma once
// The files of a host directory as a host writes them, one writer per file,
// so that a test can lay out a working directory and then break one file.

#include <QColor>
#include <QList>
#include <QSize>
#include <QString>

namespace redeem::test {

// One text field of a saved record set and its value in the single row.
struct SavedText {
    QString field;
    QString value;
};

// "Power.dat" with one row for `formName`, every right set to `right`.
void writePermissions(const QString &hostDirectory, const QString &formName, qint64 right = 1);

// "Kestrel.dat" with one row of the text fields given, in their order.
void writeSignInRecord(const QString &hostDirectory, const QList<SavedText> &fields);

// "Kestrel.ini" holding `userId` under `section`.
void writeSignedInUser(const QString &hostDirectory, const QString &userId,
                       const QString &section = QStringLiteral("privite"));

// A bitmap of one colour named `fileName` in the host directory.
void writePicture(const QString &hostDirectory, const QString &fileName, QSize size = QSize(16, 16),
                  const QColor &colour = Qt::darkGreen);

// "dbxconnections.ini" naming the embedded database `databasePath` as
// definition `name`, for user SYSDBA.
void writeConnectionDefinition(const QString &hostDirectory, const QString &databasePath,
                               const QString &name = QStringLiteral("Orbis"));

// Everything the cashing window reads at creation, so that it opens without
// a box: every right for "FormRedeem", user "U001", department "D01" with
// the given ACC_LINK, and the three tick pictures. No "Bill.ini".
void writeWindowFiles(const QString &hostDirectory, const QString &accLink = QStringLiteral("Y"));

} // namespace redeem::test
