#include "cashing/document_record_sets.h"

#include "cashing/document_fields.h"
#include "cashing/document_version.h"
#include "cashing/sql_provider.h"
#include "platform/data/calculated_record.h"
#include "platform/sql/transaction.h"

#include <QScopeGuard>

namespace redeem::cashing {
namespace {

// The headers are read in the order they lie in the database and listed by
// number here. Ordered by Firebird, they would come through the primary key
// in number order, which is not the order clerks saved them in: each row
// would then fetch its data page anew once the table outgrows the page
// cache, and in the engine set-up that lets programs share the database
// every attachment has a small cache of its own and locks each page it
// fetches. Sites whose table has no key would have Firebird sort every
// column of every row instead.
const QString headerStatement = QStringLiteral("select * from REDEEM_MASTER");
const QString headerOrder = QStringLiteral("MASTERBILLID");
// The lines come in the order the database returns them; the document
// number is bound, never written into the text.
const QString linesStatement = QStringLiteral("SELECT * FROM REDEEM_SUB WHERE MASTERBILLID = :MASTERBILLID");

std::unique_ptr<data::RecordSet> makeSet(const char *name, const QList<data::FieldDef> &fields,
                                         sql::Connection &connection, const QString &statement,
                                         const QString &order = QString())
{
    auto set = std::make_unique<data::RecordSet>(QString::fromLatin1(name), fields);
    set->setProvider(order.isEmpty() ? sqlProvider(connection) : sqlProviderOrderedBy(connection, order));
    set->setCommand(statement);
    return set;
}

} // namespace

DocumentRecordSets::DocumentRecordSets(sql::Connection &connection)
    : master_(makeSet("CDS_RedeemMaster", redeemMasterFields(), connection, headerStatement, headerOrder)),
      lines_(std::make_unique<data::RecordSet>(QStringLiteral("CDS_RedeemSub"), redeemSubFields())),
      accounts_(makeSet("CDS_BankAccount", bankAccountFields(), connection,
                        QStringLiteral("select * from BANK_ACCOUNT"))),
      departments_(
          makeSet("CDS_AccDep", accDepFields(), connection, QStringLiteral("select * from ACC_DEPART"))),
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
    auto &masterHandlers = master_->handlers();
    masterHandlers.afterOpen = [this](data::RecordSet &) { loadLinesOfCurrentHeader(); };
    masterHandlers.afterScroll = [this](data::RecordSet &) { loadLinesOfCurrentHeader(); };
    lines_->handlers().onCalcFields = [](data::CalculatedRecord &line) {
        line.setValue(QStringLiteral("RECID"), line.recordNumber());
    };
}

DocumentRecordSets::~DocumentRecordSets() = default;

void DocumentRecordSets::open()
{
    master_->open();
    departments_->open();
}

void DocumentRecordSets::loadLinesOfCurrentHeader()
{
    // The lines and the saving they belong to are read from one snapshot: a
    // save by another clerk between the two readings would otherwise leave
    // the old lines under the new saving, and a save from this window would
    // replace that clerk's lines without asking.
    sql::Transaction snapshot(connection_, sql::Transaction::LockWait::UpToTimeout,
                              sql::Transaction::Isolation::Snapshot);
    linesSnapshot_ = &snapshot;
    const auto done = qScopeGuard([this] { linesSnapshot_ = nullptr; });
    lines_->close();
    lines_->setCommand(linesStatement,
                       {{QStringLiteral("MASTERBILLID"), master_->asString(QStringLiteral("MASTERBILLID"))}});
    lines_->open();
    loadedVersion_ = shownVersion(snapshot, *master_);
    snapshot.commit();
}

} // namespace redeem::cashing
