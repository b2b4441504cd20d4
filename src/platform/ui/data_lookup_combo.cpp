#include "platform/ui/data_lookup_combo.h"

#include "platform/data/field_value.h"

#include <QHeaderView>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QTableView>

namespace redeem::ui {

DataLookupCombo::DataLookupCombo(data::DataSource *source, const QString &fieldName, data::DataSource *lookup,
                                 const QString &keyField, QWidget *parent)
    : QComboBox(parent), link_(source, fieldName), lookupModel_(new RecordSetModel(lookup, this)),
      list_(new QTableView), keyField_(keyField)
{
    setEditable(true);
    setInsertPolicy(QComboBox::NoInsert);
    // Typing a code never drops the list down or completes the code.
    setCompleter(nullptr);
    setModel(lookupModel_);
    list_->horizontalHeader()->hide();
    list_->verticalHeader()->hide();
    list_->setShowGrid(false);
    list_->setSelectionBehavior(QAbstractItemView::SelectRows);
    list_->setSelectionMode(QAbstractItemView::SingleSelection);
    setView(list_);

    link_.setControlValue([this] { return QVariant(currentText()); });
    connect(&link_, &FieldLink::fieldChanged, this, &DataLookupCombo::showField);
    connect(this, &QComboBox::activated, this, &DataLookupCombo::pickRow);
    connect(lineEdit(), &QLineEdit::textEdited, this, [this] {
        if (!showing_)
            link_.startTyping();
    });
    connect(lineEdit(), &QLineEdit::editingFinished, this, [this] { link_.finishTyping(); });
    // A reset of the list clears the combo's text; the field is shown again.
    connect(lookupModel_, &QAbstractItemModel::modelReset, this, [this] {
        arrangeColumns();
        showField();
    });
    arrangeColumns();
    showField();
}

void DataLookupCombo::setListColumns(const QList<LookupColumn> &columns)
{
    columns_ = columns;
    arrangeColumns();
}

void DataLookupCombo::showPopup()
{
    if (beforeDropDown_ && !link_.run(beforeDropDown_))
        return;
    const int row = currentIndex();
    QComboBox::showPopup();
    if (row >= 0)
        list_->selectRow(row);
}

void DataLookupCombo::showField()
{
    if (link_.isTyping())
        return;
    const QString text = link_.text();
    showing_ = true;
    const QSignalBlocker quiet(this);
    // The matching row becomes current, so the list opens on it.
    setCurrentIndex(findText(text, Qt::MatchExactly | Qt::MatchCaseSensitive));
    setEditText(text);
    showing_ = false;
}

void DataLookupCombo::pickRow(int row)
{
    const data::RecordSet *lookup = lookupModel_->recordSet();
    if (!lookup)
        return;
    // A refused key is reported and the field shown again by the link.
    link_.assign(lookup->valueAt(row, lookup->fieldIndex(keyField_)));
}

void DataLookupCombo::arrangeColumns()
{
    setModelColumn(qMax(lookupModel_->columnOfField(keyField_), 0));
    int width = 0;
    for (int column = 0; column < lookupModel_->columnCount(); ++column)
        list_->setColumnHidden(column, !columns_.isEmpty());
    int shown = 0;
    for (const LookupColumn &wanted : std::as_const(columns_)) {
        const int column = lookupModel_->columnOfField(wanted.field);
        if (column < 0)
            continue;
        const int columnWidth = wanted.widthInCharacters * fontMetrics().averageCharWidth() + 6;
        list_->setColumnHidden(column, false);
        list_->setColumnWidth(column, columnWidth);
        // The list shows its columns in the order given, whatever the field order.
        list_->horizontalHeader()->moveSection(list_->horizontalHeader()->visualIndex(column), shown++);
        width += columnWidth;
    }
    list_->setMinimumWidth(width);
}

} // namespace redeem::ui
