#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>

namespace redeem::settings {

// One settings file held as its original lines, so that a single key can be
// changed while every other byte of the file (comments, blank lines, other
// sections, spellings, line endings) stays exactly as it was.
class IniDocument {
  public:
    explicit IniDocument(const QByteArray &bytes = {});

    bool hasSection(const QString &section) const;

    // The trimmed value of the first `key` in the first `section` of that name
    // (names compared ignoring ASCII letter case); nothing when either is missing.
    std::optional<QString> value(const QString &section, const QString &key) const;

    // The file's bytes with `key` of `section` set to `value`. The key is added
    // at the end of its section and the section at the end of the file when
    // missing. `where` names the file in the error raised for a text that Big5
    // cannot hold or that would break the file's line structure.
    QByteArray withValue(const QString &section, const QString &key, const QString &value,
                         const QString &where) const;

  private:
    enum class LineKind { Blank, Comment, Section, Key, Other };

    struct Line {
        QByteArray content;
        QByteArray ending; // "\n", "\r\n", or empty on a last line without one
        LineKind kind = LineKind::Other;
        QString name;
        QString value;
        qsizetype valueOffset = 0; // bytes of `content` before the value
    };

    static Line parseLine(const QByteArray &content, const QByteArray &ending);
    qsizetype findSection(const QString &section) const;
    qsizetype sectionEnd(qsizetype header) const;
    qsizetype findKey(qsizetype header, const QString &key) const;
    QByteArray lineEnding() const;

    QList<Line> lines_;
};

} // namespace redeem::settings
