#include "platform/ui/data_lookup_combo.h"

#include "platform/data/field_value.h"
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QTableView>

namespace redeem::ui {

DataLookupCombo::DataLookupCombo(data::DataSource *source, const QString &fieldName, data::DataSource *lookup,
                                 const QString &keyField, QWidget *parent)
    : NamedComboBox(parent), link_(source, fieldName), lookupModel_(new RecordSetModel(lookup, this)),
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

    link_.setControlValue([this] { return typedCode(); });
    connect(&link_, &FieldLink::fieldChanged, this, &DataLookupCombo::showField);
    connect(this, &QComboBox::activated, this, &DataLookupCombo::pickRow);
    connect(lineEdit(), &QLineEdit::textEdited, this, [this] {
        if (!showing_)
            link_.startTyping();
    });
    connect(lineEdit(), &QLineEdit::editingFinished, this, [this] { link_.finishTyping(); });
    // A reset of the list clears the combo's text: the field is shown again,
    // or what the user is typing is put back.
    connect(lookupModel_, &QAbstractItemModel::modelAboutToBeReset, this,
            [this] { typedBeforeReset_ = currentText(); });
    connect(lookupModel_, &QAbstractItemModel::modelReset, this, [this] {
        arrangeColumns();
        if (link_.isTyping())
            setEditText(typedBeforeReset_);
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

void DataLookupCombo::keyPressEvent(QKeyEvent *event)
{
    if (event->key() != Qt::Key_Return && event->key() != Qt::Key_Enter) {
        QComboBox::keyPressEvent(event);
        return;
    }
    link_.finishTyping();
    event->accept();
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

std::optional<QVariant> DataLookupCombo::typedCode()
{
    const QString typed = currentText();
    // The list opens its set when it first drops down; a code typed before
    // that is checked against the same set.
    if (beforeDropDown_)
        beforeDropDown_();
    const data::RecordSet *lookup = lookupModel_->recordSet();
    const int key = lookup ? lookup->fieldIndex(keyField_) : -1;
    if (key < 0)
        return std::nullopt;
    for (int row = 0; row < lookup->recordCount(); ++row) {
        const QVariant code = lookup->valueAt(row, key);
        if (data::displayText(code) == typed)
            return code;
    }
    return std::nullopt;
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
