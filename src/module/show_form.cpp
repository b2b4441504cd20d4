// The module's one exported entry.

#include <QApplication>
#include <QDialog>
#include <cstdint>

extern "C" __attribute__((visibility("default"))) int32_t ShowForm(void)
{
    int argc = 1;
    char name[] = "Redeem";
    char *argv[] = {name, nullptr};
    std::unique_ptr<QApplication> own;
    if (!QApplication::instance())
        own = std::make_unique<QApplication>(argc, argv);
    QDialog window;
    window.setWindowTitle(QString::fromUtf8("應付票據批次兌現"));
    window.resize(792, 487);
    return window.exec() == QDialog::Accepted ? -1 : 0;
}
