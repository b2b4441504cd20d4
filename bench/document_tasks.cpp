/*
 * Runs the rules of a cashing document without a window, so that benchmarks can drive them.
 * `DocumentDesk` joins the record sets, entry, numbering and saving, while `KeptMessages` answers
 * their questions at once and keeps the texts. The sets are opened first; then a document is
 * begun, its account chosen and the header posted.
 */
#include "document_tasks.h"

namespace redeem::bench {

int KeptMessages::warning(QWidget *, const QString &text)
{
    shown << text;
    return ui::ResultOk;
}

int KeptMessages::confirm(QWidget *, const QString &text)
{
    // Answering yes lets the command go on unattended; the kept text shows afterwards that it
    // asked.
    shown << text;
    return ui::ResultYes;
}

void KeptMessages::notice(QWidget *, const QString &text)
{
    shown << text;
}

void KeptMessages::error(QWidget *, const QString &text)
{
    shown << text;
}

// Members are built in the order the class declares them, so the connections and boxes exist
// before the parts that use them. The lambdas hold `this`, so the desk must stay where it was
// built.
DocumentDesk::DocumentDesk(const sql::ConnectionParams &params)
    : connection1_(params), connection2_(params), sets_(connection1_), entry_(sets_, connection1_, signIn_),
      lookups_(connection1_), numbering_(sets_, [this]() -> sql::Connection & { return connection2_; }),
      saving_(
          sets_, connection1_, [this]() -> sql::Connection & { return connection2_; }, numbering_, boxes_)
{
    signIn_.currentUserId = QStringLiteral("bench");
    signIn_.currentDepNo = QStringLiteral("D1");
}

void DocumentDesk::showHeader()
{
    data::RecordSet &header = master();
    const QString date = header.asString(QStringLiteral("BILL_DATE"));
    const cashing::HeaderLookup found = lookups_.find(header.asString(QStringLiteral("DEP_NO")),
                                                      header.asString(QStringLiteral("MASTERBILLID")));
    // Generated documents have a department and no voucher, so any other result is kept as a
    // message.
    if (date.isEmpty() || found.departmentName.isEmpty() || !found.voucher.number.isEmpty())
        boxes_.shown << QStringLiteral("unexpected header display");
}

void DocumentDesk::beginDocument(const QString &date)
{
    if (master().isEditing())
        master().cancel();
    lines().removeAll();
    master().insert();
    master().setValue(QStringLiteral("BILL_DATE"), date);
    // The window prepares the save in an idle turn once a document is begun.
    saving_.prepareAhead();
}

void DocumentDesk::chooseAccount(const QString &account)
{
    master().setValue(QStringLiteral("ACNT_ID"), account);
}

} // namespace redeem::bench
