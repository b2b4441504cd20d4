/*
 * Builds the window that cashes payable notes in batches, and handles its opening and closing. The
 * constructor connects to the database, checks its tables, then makes the record sets, the entry,
 * numbering and saving helpers and the controls, each step using what earlier ones made.
 * FormCreate later registers the window, reads who is signed in and sets the accounting link box;
 * FormClose stores that box's state. The helpers share one main connection, while numbering and
 * saving also get a second one, connected on first use.
 */
#include "cashing/tformredeem.h"

#include "cashing/database_check.h"
#include "handoff/voucher_transfer.h"
#include "hostfiles/accounting_link_choice.h"
#include "hostfiles/host_file_names.h"
#include "hostfiles/pictures.h"
#include "platform/error.h"
#include "platform/sql/connection.h"

#include "platform/ui/command_guard.h"
#include "platform/ui/data_lookup_combo.h"

#include <QCheckBox>
#include <QFrame>

namespace redeem::cashing {
namespace {

// A database the suite made without a table or column the window needs
// would fail later, half way through a command, with a bare field name:
// the window says at once what is missing and does not open, before
// anything is written.
void refuseIncompleteDatabase(sql::Connection &connection)
{
    const QList<DatabaseFinding> missing = missingTablesAndColumns(connection);
    if (missing.isEmpty())
        return;
    QStringList lines = {QStringLiteral("資料庫缺少本作業需要的資料表或欄位:")};
    // A finding without a column means the whole table is missing. With table PROVIDER and no
    // column the line reads "PROVIDER (整個資料表)"; with column DEP_NO it reads "PROVIDER.DEP_NO".
    for (const DatabaseFinding &finding : missing)
        lines << (finding.column.isEmpty() ? QStringLiteral("%1 (整個資料表)").arg(finding.table)
                                           : QStringLiteral("%1.%2").arg(finding.table, finding.column));
    lines << QStringLiteral("請系統管理員執行 %1 檢查資料庫.").arg(QString::fromLatin1(checkCommand));
    throw Error(lines.join(u'\n'));
}

} // namespace

const QString TFormRedeem::caption = QStringLiteral("應付票據批次兌現");

// The base class is initialised before env_, so it reads hostDirectory and boxes while the
// parameter still holds them; only then is the environment moved. Code below must use env_, not
// the parameter.
TFormRedeem::TFormRedeem(RedeemEnvironment environment)
    : TFormBaseData(QString::fromLatin1(windowName), caption, environment.hostDirectory, environment.boxes),
      env_(std::move(environment))
{
    connection1_ = std::make_unique<sql::Connection>(env_.connectionDefinition());
    // Must stay ahead of the record sets: a throw here ends construction, so no window exists and
    // nothing has been opened on an incomplete database.
    refuseIncompleteDatabase(*connection1_);
    recordSets_ = std::make_unique<DocumentRecordSets>(*connection1_);
    DataSource1->setRecordSet(&recordSets_->CDS_RedeemMaster());
    DataSource2 = new data::DataSource(&recordSets_->CDS_RedeemSub(), this);
    accountSource_ = new data::DataSource(&recordSets_->CDS_BankAccount(), this);
    departmentSource_ = new data::DataSource(&recordSets_->CDS_AccDep(), this);
    entry_ = std::make_unique<DocumentEntry>(*recordSets_, *connection1_, env_.signIn);
    lookups_ = std::make_unique<HeaderLookups>(*connection1_);
    // Passes a way to get the connection, not the connection itself, so building the helpers does
    // not connect a second time.
    const DocumentNumbering::ConnectionSource connection2 = [this]() -> sql::Connection & {
        return SQLConnection2();
    };
    // Made before saving_, which is handed *numbering_.
    numbering_ = std::make_unique<DocumentNumbering>(*recordSets_, connection2);
    saving_ = std::make_unique<DocumentSaving>(*recordSets_, *connection1_, connection2, *numbering_,
                                               env_.boxes, this);
    buildContent();
    buildSearchMenu();
    connectEntry();
    connectHandOffs();
    connectKeyboard();
    // Comes last, once the sources are bound and connectEntry has connected the handlers for their
    // changes.
    recordSets_->open();
}

// Members go after this body, in reverse order of declaration, but data sources that are children
// of the window live on until the base destructor. Without the detaching they would still point at
// destroyed record sets.
TFormRedeem::~TFormRedeem()
{
    // The views let go of the record sets before the sets and their
    // connections go.
    for (data::DataSource *source : {DataSource1, DataSource2, accountSource_, departmentSource_, DS_Search})
        source->setRecordSet(nullptr);
}

sql::Connection &TFormRedeem::SQLConnection2()
{
    // If connecting throws, connection2_ stays null and the next call tries again.
    if (!connection2_)
        connection2_ = std::make_unique<sql::Connection>(env_.connectionDefinition());
    return *connection2_;
}

void TFormRedeem::buildContent()
{
    const ui::CommandRunner runner = [this](const std::function<void()> &command) {
        return ui::runGuarded(boxes(), this, command);
    };
    content_ = buildRedeemContent(clientPanel(), DataSource1, DataSource2, accountSource_, departmentSource_,
                                  runner);
    CheckBox1 = content_.CheckBox1;
    content_.wwDBLookupCombo1->setListColumns({
        {"ACNT_ID", 20},
        {"BANK_ID", 10},
        {"BANK_NAME", 50},
        {"ACNT_NO", 20},
        {"ACCU_CLASS", 20},
        {"CON_PHONE", 20},
        {"CON_PEOPLE", 20},
        {"BILL_RPT", 100},
        {"INI_DATE", 10},
        {"TRNDATE", 10},
        {"MONEY_CLASS", 5},
        {"BEFORE_AMT", 10},
        {"SAFE_AMT", 10},
        {"NOW_AMT", 10},
        {"BANKSUB", 20},
        {"BROWSUB", 20},
        {"NOTE", 200},
    });
    content_.wwDBLookupCombo1->setBeforeDropDown([this] { wwDBLookupCombo1BeforeDropDown(); });
    content_.wwDBLookupCombo3->setListColumns({{"DEP_NO", 10}, {"DEP_NAME", 20}});
    content_.wwDBLookupCombo3->setBeforeDropDown([this] { wwDBLookupCombo3BeforeDropDown(); });
}

void TFormRedeem::wwDBLookupCombo1BeforeDropDown()
{
    // Called at every drop-down, whereas the department list below is opened only when it is not
    // open yet.
    recordSets_->CDS_BankAccount().open();
}

void TFormRedeem::wwDBLookupCombo3BeforeDropDown()
{
    if (!recordSets_->CDS_AccDep().isOpen())
        recordSets_->CDS_AccDep().open();
}

void TFormRedeem::FormCreate()
{
    TFormBaseData::FormCreate();
    registerWindow();
    env_.signIn.currentUserId = hostfiles::readSignedInUser(hostDirectory());
    loadPictures();
    const auto ACDS = hostfiles::openSignInRecord(hostDirectory());
    env_.signIn.currentDepNo = ACDS->asString(QStringLiteral("DEP_NO"));
    env_.signIn.accLinkFlag = ACDS->asString(QStringLiteral("ACC_LINK"));
    // Needs the accLinkFlag read just above.
    applyAccountingLink();
}

void TFormRedeem::registerWindow()
{
    // The window's name and caption are bound as values, never written into
    // the statement text.
    const QString name = QString::fromLatin1(windowName);
    const data::RecordTable found = SQLConnection1().query(
        QStringLiteral("select * from sys_formdata where form_name = :form_name"), {{"form_name", name}});
    const int nameField = found.indexOf(QStringLiteral("Form_name"));
    if (nameField < 0)
        throw Error(QStringLiteral("SQLQuery1: Field 'Form_name' not found"));
    // A first row with an empty name counts as not registered, just like no row at all.
    const bool registered = !found.rows.isEmpty() && !found.rows.first()[nameField].toString().isEmpty();
    if (registered)
        return;
    SQLConnection1().execute(QStringLiteral("insert into SYS_FORMDATA(Form_name,Form_caption,master_table) \n"
                                            " values(:form_name, :form_caption, :master_table)"),
                             {{"form_name", name}, {"form_caption", caption}, {"master_table", "PROVIDER"}});
}

void TFormRedeem::loadPictures()
{
    CheckedGlyph = hostfiles::loadPicture(hostDirectory(), hostfiles::checkedPictureFile);
    UncheckedGlyph = hostfiles::loadPicture(hostDirectory(), hostfiles::uncheckedPictureFile);
    CellBackground = hostfiles::loadPicture(hostDirectory(), hostfiles::cellBackgroundFile);
}

void TFormRedeem::applyAccountingLink()
{
    const bool allowed = hostfiles::accountingLinkAllowed(env_.signIn.accLinkFlag);
    CheckBox1->setEnabled(allowed);
    CheckBox1->setChecked(allowed);
    // The stored choice matters only when the sign-in record allows the link; otherwise the box
    // stays unticked and disabled, and TransferVoucher takes the link as off.
    if (allowed)
        CheckBox1->setChecked(hostfiles::AccountingLinkChoice(hostDirectory(), objectName()).read());
}

void TFormRedeem::FormClose()
{
    // Uses the same directory and object name as applyAccountingLink, so the next opening finds
    // this choice.
    hostfiles::AccountingLinkChoice(hostDirectory(), objectName()).write(CheckBox1->isChecked());
}

} // namespace redeem::cashing
