#include "cashing/tformredeem.h"

#include "hostfiles/accounting_link_choice.h"
#include "hostfiles/host_file_names.h"
#include "hostfiles/pictures.h"
#include "platform/error.h"
#include "platform/sql/connection.h"

#include <QCheckBox>
#include <QFrame>

namespace redeem::cashing {

const QString TFormRedeem::caption = QStringLiteral("應付票據批次兌現");

TFormRedeem::TFormRedeem(RedeemEnvironment environment)
    : TFormBaseData(QString::fromLatin1(windowName), caption, environment.hostDirectory, environment.boxes),
      env_(std::move(environment))
{
    buildContent();
    connection1_ = std::make_unique<sql::Connection>(env_.connectionDefinition());
    recordSets_ = std::make_unique<DocumentRecordSets>(*connection1_);
    DataSource1->setRecordSet(&recordSets_->CDS_RedeemMaster());
    recordSets_->open();
}

TFormRedeem::~TFormRedeem()
{
    // The views let go of the record sets before the sets and their
    // connections go.
    DataSource1->setRecordSet(nullptr);
}

sql::Connection &TFormRedeem::SQLConnection2()
{
    if (!connection2_)
        connection2_ = std::make_unique<sql::Connection>(env_.connectionDefinition());
    return *connection2_;
}

void TFormRedeem::buildContent()
{
    CheckBox1 = new QCheckBox(QStringLiteral("會計系統連結"), clientPanel());
    CheckBox1->setObjectName(QStringLiteral("CheckBox1"));
    CheckBox1->setGeometry(3, 413 - 92 + 68, 118, 17);
    CheckBox1->setChecked(true);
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
    if (allowed)
        CheckBox1->setChecked(hostfiles::AccountingLinkChoice(hostDirectory(), objectName()).read());
}

void TFormRedeem::FormClose()
{
    hostfiles::AccountingLinkChoice(hostDirectory(), objectName()).write(CheckBox1->isChecked());
}

} // namespace redeem::cashing
