#include "cashing/document_record_sets.h"

#include "cashing/document_fields.h"
#include "cashing/document_version.h"
#include "cashing/header_history.h"
#include "cashing/sql_provider.h"
#include "platform/data/calculated_record.h"
#include "platform/sql/transaction.h"

#include <QScopeGuard>
#include <QTimer>
#include <optional>
#include <utility>

namespace redeem::cashing {
namespace {

// The lines come in the order the database returns them; the document
// number is bound, never written into the text.
const QString linesStatement = QStringLiteral("SELECT * FROM REDEEM_SUB WHERE MASTERBILLID = :MASTERBILLID");

// Numbers handed to the headers at a time, once read.
constexpr int numbersPerTurn = 8192;

std::unique_ptr<data::RecordSet> makeSet(const char *name, const QList<data::FieldDef> &fields,
                                         sql::Connection &connection, const QString &statement)
{
    auto set = std::make_unique<data::RecordSet>(QString::fromLatin1(name), fields);
    set->setProvider(sqlProvider(connection));
    set->setCommand(statement);
    return set;
}

} // namespace

DocumentRecordSets::DocumentRecordSets(sql::Connection &connection)
    : history_(std::make_unique<HeaderHistory>(connection)), numbersReader_(std::make_unique<QTimer>()),
      master_(std::make_unique<data::RecordSet>(QStringLiteral("CDS_RedeemMaster"), redeemMasterFields())),
      lines_(std::make_unique<data::RecordSet>(QStringLiteral("CDS_RedeemSub"), redeemSubFields())),
      accounts_(makeSet("CDS_BankAccount", bankAccountFields(), connection,
                        QStringLiteral("select * from BANK_ACCOUNT"))),
      departments_(std::make_unique<data::RecordSet>(QStringLiteral("CDS_AccDep"), accDepFields())),
      connection_(connection)
{
    // A document's lines come from the snapshot its saving is read in; other
    // readings of the lines (none today) each run on their own.
    const data::RecordSet::Provider ownReading = sqlProvider(connection);
    lines_->setProvider([this, ownReading](const data::ProviderCommand &command) {
        if (!linesSnapshot_)
            return ownReading(command);
        return linesSnapshot_->queryPacked(command.text, commandParams(command), command.fields);
    });
    lines_->setCommand(QStringLiteral("select * from REDEEM_SUB"));
    // The departments are read with the headers when the window opens, in
    // their snapshot: one transaction less on the way to the first document.
    departments_->setProvider([this, ownReading](const data::ProviderCommand &command) {
        if (sql::Transaction *opening = openingSnapshot_)
            return opening->queryPacked(command.text, commandParams(command), command.fields);
        return ownReading(command);
    });
    departments_->setCommand(QStringLiteral("select * from ACC_DEPART"));
    master_->setProvider(history_->firstPage());
    master_->setDeferredRows(history_->otherDocuments());
    master_->setCommand(QStringLiteral("select * from REDEEM_MASTER"));
    numbersReader_->setInterval(0);
    QObject::connect(numbersReader_.get(), &QTimer::timeout, [this] { readNumbersInBackground(); });
    // Opened or re-read, the headers start on their first page again.
    QObject::connect(master_.get(), &data::RecordSet::recordsReset, numbersReader_.get(), [this] {
        if (master_->hasMoreRows())
            numbersReader_->start();
    });
    auto &masterHandlers = master_->handlers();
    // Opened, the headers' snapshot is as fresh as one taken for the lines,
    // and the after-scroll that follows the open finds them loaded.
    masterHandlers.afterOpen = [this](data::RecordSet &) {
        loadLinesOfCurrentHeader(history_->snapshot());
        linesJustOpened_ = !master_->isEmpty();
    };
    masterHandlers.afterScroll = [this](data::RecordSet &) {
        if (!std::exchange(linesJustOpened_, false))
            loadLinesOfCurrentHeader();
    };
    lines_->handlers().onCalcFields = [](data::CalculatedRecord &line) {
        line.setValue(QStringLiteral("RECID"), line.recordNumber());
    };
}

DocumentRecordSets::~DocumentRecordSets()
{
    // The sets go before the history their rows come from.
    master_.reset();
}

void DocumentRecordSets::open()
{
    master_->open();
    openingSnapshot_ = history_->snapshot();
    const auto opened = qScopeGuard([this] { openingSnapshot_ = nullptr; });
    departments_->open();
    history_->endSnapshotIfAllRead();
}

void DocumentRecordSets::readAllNumbers()
{
    numbersReader_->stop();
    while (master_->hasMoreRows())
        master_->fetchMoreRows(numbersPerTurn);
}

void DocumentRecordSets::readNumbersInBackground()
{
    // A failure here is no clerk's command: the command that next needs
    // the numbers meets it again and reports it.
    try {
        if (history_->readSomeNumbers() || master_->fetchMoreRows(numbersPerTurn) > 0)
            return;
        history_->endSnapshotIfAllRead();
    } catch (const std::exception &) {
    }
    numbersReader_->stop();
}

void DocumentRecordSets::loadLinesOfCurrentHeader(sql::Transaction *opening)
{
    // The lines and the saving they belong to are read from one snapshot: a
    // save by another clerk between the two readings would otherwise leave
    // the old lines under the new saving, and a save from this window would
    // replace that clerk's lines without asking.
    std::optional<sql::Transaction> own;
    sql::Transaction &snapshot = opening ? *opening
                                         : own.emplace(connection_, sql::Transaction::LockWait::UpToTimeout,
                                                       sql::Transaction::Isolation::Snapshot);
    linesSnapshot_ = &snapshot;
    const auto done = qScopeGuard([this] { linesSnapshot_ = nullptr; });
    lines_->close();
    lines_->setCommand(linesStatement,
                       {{QStringLiteral("MASTERBILLID"), master_->asString(QStringLiteral("MASTERBILLID"))}});
    lines_->open();
    loadedVersion_ = shownVersion(snapshot, *master_);
    if (own)
        own->commit();
}

} // namespace redeem::cashing
