#include "statements/aqbanking_import.h"

#include "platform/error.h"
#include "statements/statement_errors.h"

#include <QDate>
#include <QTemporaryDir>

#include <aqbanking/banking.h>
#include <aqbanking/banking_imex.h>
#include <aqbanking/types/imexporter_context.h>
#include <gwenhywfar/db.h>
#include <gwenhywfar/gui.h>
#include <gwenhywfar/gwenhywfar.h>
#include <gwenhywfar/logger.h>

#include <cmath>
#include <functional>

namespace redeem::statements {
namespace {

// AqBanking set up for one import and taken down after it.
class AqBankingSession {
  public:
    AqBankingSession()
    {
        GWEN_Init();
        quietLoggers();
        // Its importers ask a user interface for progress and need one set.
        if (!GWEN_Gui_GetGui()) {
            gui_ = GWEN_Gui_new();
            GWEN_Gui_SetGui(gui_);
        }
        banking_ = AB_Banking_new("redeem", QFile::encodeName(settings_.path()).constData(), 0);
        if (!settings_.isValid() || AB_Banking_Init(banking_) < 0)
            throw Error(QStringLiteral("AqBanking could not be started to read bank statements."));
        initialised_ = true;
        quietLoggers();
    }
    ~AqBankingSession()
    {
        if (initialised_)
            AB_Banking_Fini(banking_);
        AB_Banking_free(banking_);
        if (gui_) {
            GWEN_Gui_SetGui(nullptr);
            GWEN_Gui_free(gui_);
        }
        GWEN_Fini();
    }
    AqBankingSession(const AqBankingSession &) = delete;
    AqBankingSession &operator=(const AqBankingSession &) = delete;

    AB_BANKING *banking() { return banking_; }

  private:
    // AqBanking reports through its own loggers on standard error, and its
    // start sets some of them up afresh; the clerk is told in the error box
    // instead.
    static void quietLoggers()
    {
        for (const char *domain : {"aqbanking", "gwenhywfar", "default", static_cast<const char *>(nullptr)})
            GWEN_Logger_SetLevel(domain, GWEN_LoggerLevel_Emergency);
    }

    QTemporaryDir settings_;
    GWEN_GUI *gui_ = nullptr;
    AB_BANKING *banking_ = nullptr;
    bool initialised_ = false;
};

class ImportContext {
  public:
    ImportContext() : context_(AB_ImExporterContext_new()) {}
    ~ImportContext() { AB_ImExporterContext_free(context_); }
    ImportContext(const ImportContext &) = delete;
    ImportContext &operator=(const ImportContext &) = delete;
    AB_IMEXPORTER_CONTEXT *get() { return context_; }

  private:
    AB_IMEXPORTER_CONTEXT *context_;
};

class Profile {
  public:
    Profile() : node_(GWEN_DB_Group_new("profile")) {}
    ~Profile() { GWEN_DB_Group_free(node_); }
    Profile(const Profile &) = delete;
    Profile &operator=(const Profile &) = delete;
    GWEN_DB_NODE *get() { return node_; }
    void set(const char *path, const QString &value, bool add = false)
    {
        GWEN_DB_SetCharValue(node_, add ? 0 : GWEN_DB_FLAGS_OVERWRITE_VARS, path, value.toUtf8().constData());
    }
    void set(const char *path, int value) { GWEN_DB_SetIntValue(node_, GWEN_DB_FLAGS_OVERWRITE_VARS, path, value); }

  private:
    GWEN_DB_NODE *node_;
};

QString utf8(const char *text)
{
    return text ? QString::fromUtf8(text).trimmed() : QString();
}

QString dateText(const GWEN_DATE *date)
{
    if (!date)
        return {};
    return QDate(GWEN_Date_GetYear(date), GWEN_Date_GetMonth(date), GWEN_Date_GetDay(date))
        .toString(QStringLiteral("yyyy/MM/dd"));
}

// The booking date; OFX gives only the posting date, which AqBanking files
// as the value date.
QString bookingDate(const AB_TRANSACTION *transaction)
{
    const QString booked = dateText(AB_Transaction_GetDate(transaction));
    return booked.isEmpty() ? dateText(AB_Transaction_GetValutaDate(transaction)) : booked;
}

double amountOf(const AB_TRANSACTION *transaction)
{
    const AB_VALUE *value = AB_Transaction_GetValue(transaction);
    return value ? AB_Value_GetValueAsDouble(value) : std::nan("");
}

// What AqBanking made of the file, entry by entry in the file's order.
using EntryReader = std::function<void(const AB_TRANSACTION *, Statement &)>;

Statement runImport(const QString &formatName, const QString &path,
                    const std::function<int(AB_BANKING *, AB_IMEXPORTER_CONTEXT *)> &import,
                    const EntryReader &readEntry)
{
    AqBankingSession session;
    ImportContext context;
    if (import(session.banking(), context.get()) < 0)
        throw StatementError(path, QStringLiteral("不是可讀的 %1 對帳單").arg(formatName));
    Statement statement;
    int entries = 0;
    for (AB_IMEXPORTER_ACCOUNTINFO *account = AB_ImExporterContext_GetFirstAccountInfo(context.get()); account;
         account = AB_ImExporterAccountInfo_List_Next(account)) {
        for (AB_TRANSACTION *transaction = AB_ImExporterAccountInfo_GetFirstTransaction(account, 0, 0); transaction;
             transaction = AB_Transaction_List_Next(transaction)) {
            ++entries;
            readEntry(transaction, statement);
        }
    }
    if (entries == 0)
        throw StatementError(path, QStringLiteral("沒有任何 %1 對帳單項目").arg(formatName));
    return statement;
}

int importBuffer(AB_BANKING *banking, const char *importer, AB_IMEXPORTER_CONTEXT *context, const char *profile,
                 const QByteArray &bytes)
{
    return AB_Banking_ImportFromBufferLoadProfile(banking, importer, context, profile, nullptr,
                                                  reinterpret_cast<const uint8_t *>(bytes.constData()),
                                                  uint32_t(bytes.size()));
}

// A debit with a cheque number pays a cheque; anything else is another entry.
void keepChequePayment(const QString &chequeNumber, const AB_TRANSACTION *transaction, int line,
                       Statement &statement)
{
    const double amount = amountOf(transaction);
    if (chequeNumber.isEmpty() || !(amount < 0)) {
        ++statement.otherEntries;
        return;
    }
    statement.chequePayments.append({chequeNumber, -amount, bookingDate(transaction), line});
}

} // namespace

Statement importMt940(const QByteArray &bytes, const QString &path)
{
    return runImport(
        QStringLiteral("MT940"), path,
        [&](AB_BANKING *banking, AB_IMEXPORTER_CONTEXT *context) {
            return importBuffer(banking, "swift", context, "SWIFT-MT940", bytes);
        },
        [](const AB_TRANSACTION *transaction, Statement &statement) {
            // A :61: line with the code NCHK pays a cheque, and its
            // reference for the account owner is the cheque number.
            const bool cheque = utf8(AB_Transaction_GetTransactionKey(transaction)) == QLatin1String("CHK");
            QString number = utf8(AB_Transaction_GetCustomerReference(transaction));
            if (!cheque || number == QLatin1String("NONREF"))
                number.clear();
            keepChequePayment(number, transaction, 0, statement);
        });
}

Statement importOfx(const QByteArray &bytes, const QString &path)
{
    return runImport(
        QStringLiteral("OFX"), path,
        [&](AB_BANKING *banking, AB_IMEXPORTER_CONTEXT *context) {
            return importBuffer(banking, "ofx", context, "default", bytes);
        },
        [](const AB_TRANSACTION *transaction, Statement &statement) {
            // AqBanking files an entry's CHECKNUM as its customer reference.
            keepChequePayment(utf8(AB_Transaction_GetCustomerReference(transaction)), transaction, 0, statement);
        });
}

Statement importCsv(const QByteArray &utf8Text, const CsvProfile &profile, const QString &path)
{
    Profile settings;
    settings.set("dateFormat", profile.dateFormat);
    settings.set("valueFormat", QStringLiteral("float"));
    // The reader names each line's group "line".
    settings.set("groupNames", QStringLiteral("line"));
    settings.set("params/delimiter", profile.separator == u'\t' ? QStringLiteral("TAB") : QString(profile.separator));
    settings.set("params/quote", 1);
    settings.set("params/title", 0);
    settings.set("params/ignoreLines", profile.headerLines);
    settings.set(QStringLiteral("params/columns/%1").arg(profile.chequeColumn).toUtf8().constData(),
                 QStringLiteral("customerReference"));
    settings.set(QStringLiteral("params/columns/%1").arg(profile.amountColumn).toUtf8().constData(),
                 QStringLiteral("value/value"));
    settings.set(QStringLiteral("params/columns/%1").arg(profile.dateColumn).toUtf8().constData(),
                 QStringLiteral("date"));
    int entry = 0;
    return runImport(
        QStringLiteral("CSV"), path,
        [&](AB_BANKING *banking, AB_IMEXPORTER_CONTEXT *context) {
            return AB_Banking_ImportFromBuffer(banking, "csv", context,
                                               reinterpret_cast<const uint8_t *>(utf8Text.constData()),
                                               uint32_t(utf8Text.size()), settings.get());
        },
        [&](const AB_TRANSACTION *transaction, Statement &statement) {
            ++entry;
            // The CSV importer takes its input for Latin-1 and hands back
            // every byte as a character of its own: undone here, so that
            // the UTF-8 it was given is read as UTF-8 again.
            const QString number =
                QString::fromUtf8(utf8(AB_Transaction_GetCustomerReference(transaction)).toLatin1()).trimmed();
            // A line without a cheque number, a deposit say, may leave the
            // withdrawal column empty.
            if (number.isEmpty()) {
                ++statement.otherEntries;
                return;
            }
            const double amount = amountOf(transaction);
            const QString date = bookingDate(transaction);
            if (std::isnan(amount) || date.isEmpty())
                throw StatementError(
                    path, QStringLiteral("票據 %1 (第 %2 筆項目) 的金額或日期無法依欄位設定讀出").arg(number).arg(entry));
            // The profile's amount column holds what was paid out, with or
            // without a sign.
            statement.chequePayments.append({number, std::fabs(amount), date, 0});
        });
}

} // namespace redeem::statements
