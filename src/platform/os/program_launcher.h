#pragma once

#include <QString>
#include <QStringList>

namespace redeem::os {

// Starts the suite's sibling programs. The document window and the hand-offs
// are given one, so that tests can put a recorder in its place.
class ProgramLauncher {
  public:
    virtual ~ProgramLauncher() = default;

    // Starts the program `fileName` (named the suite's way, e.g. "Vouchpost.exe")
    // with `arguments` and does not wait for it. Returns whether it started;
    // a program that cannot be started is not an error of the caller's command.
    virtual bool start(const QString &fileName, const QStringList &arguments) = 0;
};

// The file of a sibling program named the suite's way: "X.exe" (any letter
// case of the suffix) is "x", all in lower case, as Linux programs are named;
// any other name is a Linux program name already and is used as it is.
QString siblingProgramFileName(const QString &suiteName);

} // namespace redeem::os
