#pragma once

#include "platform/ui/field_link.h"
#include "platform/ui/record_set_model.h"

#include <QComboBox>
#include <QList>

class QTableView;

namespace redeem::ui {

// One column of a lookup list: a field of the lookup set and its width in characters.
struct LookupColumn {
    QString field;
    int widthInCharacters = 10;
};

// A combo box for a field whose values come from a lookup record set. Its
// list shows chosen columns of that set without titles or grid lines;
// picking a row assigns the row's key to the field, and a code typed in is
// assigned as typed. Like DataLineEdit it starts editing by itself.
class DataLookupCombo : public QComboBox {
    Q_OBJECT

  public:
    DataLookupCombo(data::DataSource *source, const QString &fieldName, data::DataSource *lookup,
                    const QString &keyField, QWidget *parent = nullptr);

    FieldLink &link() { return link_; }
    // The list's columns, left to right; other fields of the lookup set stay
    // hidden. Without any, every visible field is listed.
    void setListColumns(const QList<LookupColumn> &columns);
    // Runs before the list drops down, for instance to open the lookup set;
    // a failure is reported and the list stays closed.
    void setBeforeDropDown(std::function<void()> handler) { beforeDropDown_ = std::move(handler); }

    void showPopup() override;

  private:
    void showField();
    void pickRow(int row);
    void arrangeColumns();

    FieldLink link_;
    RecordSetModel *lookupModel_;
    QTableView *list_;
    QString keyField_;
    QList<LookupColumn> columns_;
    std::function<void()> beforeDropDown_;
    // Set while the field is shown, so that only the user's changes count as typing.
    bool showing_ = false;
};

} // namespace redeem::ui
