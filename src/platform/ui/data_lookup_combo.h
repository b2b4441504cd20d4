#pragma once

#include "platform/ui/field_link.h"
#include "platform/ui/named_combo_box.h"
#include "platform/ui/record_set_model.h"

#include <QList>
#include <optional>

class QTableView;

namespace redeem::ui {

// One column of a lookup list: a field of the lookup set and its width in characters.
struct LookupColumn {
    QString field;
    int widthInCharacters = 10;
};

// A combo box for a field whose values come from a lookup record set. Its
// list shows chosen columns of that set without titles or grid lines;
// picking a row assigns the row's key to the field. A code typed in is
// assigned like a picked one when the list holds it; otherwise nothing is
// assigned and the field is shown again. Like DataLineEdit it starts
// editing by itself.
class DataLookupCombo : public NamedComboBox {
    Q_OBJECT

  public:
    DataLookupCombo(data::DataSource *source, const QString &fieldName, data::DataSource *lookup,
                    const QString &keyField, QWidget *parent = nullptr);

    FieldLink &link() { return link_; }
    // The list's columns, left to right; other fields of the lookup set stay
    // hidden. Without any, every visible field is listed.
    void setListColumns(const QList<LookupColumn> &columns);
    // Runs before the list drops down and before a typed code is looked up,
    // for instance to open the lookup set; a failure is reported and the
    // list stays closed or the code is not taken.
    void setBeforeDropDown(std::function<void()> handler) { beforeDropDown_ = std::move(handler); }

    void showPopup() override;

  protected:
    // Enter finishes the typing here and goes no further, so it never
    // reaches a dialog's default button.
    void keyPressEvent(QKeyEvent *event) override;

  private:
    void showField();
    void pickRow(int row);
    // The key of the lookup record whose code is the typed text; nothing
    // when the list holds no such code.
    std::optional<QVariant> typedCode();
    void arrangeColumns();

    FieldLink link_;
    RecordSetModel *lookupModel_;
    QTableView *list_;
    QString keyField_;
    QList<LookupColumn> columns_;
    std::function<void()> beforeDropDown_;
    // Set while the field is shown, so that only the user's changes count as typing.
    bool showing_ = false;
    // What the user had typed when the list was about to be re-read, since
    // the combo clears its text on a reset of the list.
    QString typedBeforeReset_;
};

} // namespace redeem::ui
