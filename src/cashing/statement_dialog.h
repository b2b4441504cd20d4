#pragma once

#include "statements/csv_profile.h"
#include "statements/statement_format.h"

#include <QDialog>

class QComboBox;
class QGroupBox;
class QLineEdit;
class QSpinBox;

namespace redeem::cashing {

// Asks the clerk for the bank statement to tick from: the file, its format,
// and for a CSV file the account's column profile.
class StatementDialog : public QDialog {
    Q_OBJECT

  public:
    StatementDialog(QWidget *parent, const statements::CsvProfile &profile);

    QString path() const;
    statements::StatementFormat format() const;
    statements::CsvProfile profile() const;

  private:
    void browse();
    void showProfileForFormat();

    QLineEdit *file_ = nullptr;
    QComboBox *format_ = nullptr;
    QGroupBox *csv_ = nullptr;
    QSpinBox *chequeColumn_ = nullptr;
    QSpinBox *amountColumn_ = nullptr;
    QSpinBox *dateColumn_ = nullptr;
    QSpinBox *depositColumn_ = nullptr;
    QComboBox *amounts_ = nullptr;
    QComboBox *decimalMark_ = nullptr;
    QComboBox *thousandsMark_ = nullptr;
    QLineEdit *dateFormat_ = nullptr;
    QComboBox *calendar_ = nullptr;
    QComboBox *encoding_ = nullptr;
    QComboBox *separator_ = nullptr;
    QSpinBox *headerLines_ = nullptr;
    QSpinBox *sheet_ = nullptr;
};

} // namespace redeem::cashing
