// printdesk WINDOW-NAME [NUMBER]: stands in for the suite's report program
// "Printdesk.exe". It records what it was given, then opens a window titled
// "TFormPrintdesk" that lists the stored lines of cashing document NUMBER
// (the report the real program would print) until the user closes it. The
// database is the host directory's connection definition "Orbis".

#include "hostfiles/connection_definitions.h"
#include "platform/error.h"
#include "platform/sql/connection.h"
#include "platform/sql/embedded_engine.h"
#include "standin_record.h"

#include <QApplication>
#include <QHeaderView>
#include <QJsonArray>
#include <QLabel>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

using namespace redeem;

const QStringList columns = {QStringLiteral("CHK_ID"),  QStringLiteral("PROVIDER_NAME"),
                             QStringLiteral("EXPDATE"), QStringLiteral("MONEY_ID"),
                             QStringLiteral("AMOUNT"),  QStringLiteral("CURRAMT")};

// The document's stored lines; the connection is gone when this returns.
data::RecordTable documentLines(const QString &documentNumber)
{
    const hostfiles::ConnectionDefinitions definitions(standins::hostDirectory() +
                                                       hostfiles::ConnectionDefinitions::fileName);
    sql::Connection connection(definitions.lookup(QStringLiteral("Orbis")));
    return connection.query(QStringLiteral("select %1 from REDEEM_SUB where MASTERBILLID = :MASTERBILLID "
                                           "order by CHK_ID")
                                .arg(columns.join(u',')),
                            {{"MASTERBILLID", documentNumber}});
}

void fill(QTableWidget &table, const data::RecordTable &lines)
{
    table.setColumnCount(int(columns.size()));
    table.setHorizontalHeaderLabels(columns);
    table.setRowCount(int(lines.rows.size()));
    for (int row = 0; row < lines.rows.size(); ++row)
        for (int column = 0; column < columns.size(); ++column)
            table.setItem(row, column, new QTableWidgetItem(lines.rows[row].value(column).toString()));
    table.horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
}

} // namespace

int main(int argc, char **argv)
{
    QApplication application(argc, argv);
    const QStringList arguments = application.arguments().mid(1);
    standins::recordReceipt(QStringLiteral("printdesk"),
                            {{QStringLiteral("arguments"), QJsonArray::fromStringList(arguments)}});
    const QString windowName = arguments.value(0);
    const QString documentNumber = arguments.value(1);

    QWidget window;
    window.setWindowTitle(QStringLiteral("TFormPrintdesk"));
    auto *layout = new QVBoxLayout(&window);
    auto *heading = new QLabel(&window);
    auto *table = new QTableWidget(&window);
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    layout->addWidget(heading);
    layout->addWidget(table);
    try {
        const data::RecordTable lines = documentLines(documentNumber);
        fill(*table, lines);
        heading->setText(QStringLiteral("報表 %1  單號 %2  共 %3 筆 (stand-in report program)")
                             .arg(windowName, documentNumber)
                             .arg(lines.rows.size()));
    } catch (const Error &error) {
        heading->setText(
            QStringLiteral("報表 %1  單號 %2: %3").arg(windowName, documentNumber, error.message()));
    }
    // The engine is not needed while the window is open, and another
    // program of the host directory may want the database for itself.
    sql::shutdownFirebird();
    window.resize(640, 360);
    window.show();
    return application.exec();
}
