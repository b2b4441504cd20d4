#pragma once

#include "platform/diagnosis.h"

#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QLoggingCategory>
#include <QString>

#include <optional>

namespace redeem::hostfiles {

// The category every diagnostic entry goes through ("redeem.diagnostics",
// warnings on by default): QT_LOGGING_RULES="redeem.diagnostics=false"
// turns the log off.
Q_DECLARE_LOGGING_CATEGORY(diagnostics)

// One failure the window reported, for the administrator: when, who, where,
// doing what, on which document, what the clerk was told and what the system
// itself said.
struct DiagnosticEntry {
    QDateTime time;     // local time with its offset
    QString user;       // the signed-in EMPLOYEE_ID
    QString window;     // "FormRedeem"
    QString operation;  // the command the clerk gave ("儲存F8", "刪除F6", ...)
    QString document;   // the document number, empty when none
    QString told;       // the text of the box the clerk saw
    Diagnosis diagnosis;

    // One JSON object, as a line of the log holds it.
    QJsonObject toJson() const;
    // An entry read back; none when `object` is not one.
    static std::optional<DiagnosticEntry> fromJson(const QJsonObject &object);
    // For a person: one paragraph, the time first.
    QString toText() const;
};

// The diagnostic log of the host directory, "Redeem.log": one JSON object a
// line, appended by every window of every clerk on the machine at once
// without tearing or losing a line, and rotated to "Redeem.log.1" once it
// would grow past its size. Each entry also goes to the system journal
// where there is one.
class DiagnosticLog {
  public:
    static constexpr const char *fileName = "Redeem.log";
    static constexpr qint64 defaultMaxBytes = 1024 * 1024;

    explicit DiagnosticLog(QString filePath, qint64 maxBytes = defaultMaxBytes);
    static DiagnosticLog inHostDirectory();

    const QString &filePath() const { return filePath_; }

    // Never raises: a log that cannot be written must not end the command
    // whose failure it records. Writes nothing while the category is off.
    void write(const DiagnosticEntry &entry) const noexcept;

    // The entries of the rotated file and then of the current one, oldest
    // first, from `since` on when given; lines that are not entries are
    // passed over.
    QList<DiagnosticEntry> read(const std::optional<QDateTime> &since = std::nullopt) const;

  private:
    QString filePath_;
    qint64 maxBytes_;
};

} // namespace redeem::hostfiles
