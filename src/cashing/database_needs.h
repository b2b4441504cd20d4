#pragma once

#include <QList>
#include <QString>

namespace redeem::cashing {

// What a column must hold for the module: text (its width counts Big5
// bytes), a double-precision amount or a whole number.
enum class ColumnKind { Text, Float, Integer };

// One column the module reads or writes. `width` is the width in bytes the
// module's own schema gives a text column; `writtenWidth` the most bytes the
// module writes into it, 0 for a text it only reads.
struct ColumnNeed {
    QString name;
    ColumnKind kind = ColumnKind::Text;
    int width = 0;
    bool written = false;
    int writtenWidth = 0;
};

// One table the module reads or writes, with the columns it uses of it. The
// suite's own tables may hold more columns; the module never minds them.
struct TableNeed {
    QString name;
    QList<ColumnNeed> columns;
};

// An index the module adds to the suite's database for itself: the only
// objects the module owns there.
struct OwnedIndex {
    QString name;
    QString table;
    QString column;
    bool unique = false;
    // Why the module needs it, for the administrator.
    QString purpose;
};

// Every table and column the module touches, in the order the window meets
// them. The document's tables follow the fields of its record sets.
const QList<TableNeed> &neededTables();

// The index on the lines' cheque number, through which the held cheques are
// found, and the unique key that keeps one counter row per date.
const OwnedIndex &chequeIndex();
const OwnedIndex &counterKey();

// What kind and width a column is declared with, in the words of SQL:
// "VARCHAR(50)", "DOUBLE PRECISION", "INTEGER".
QString declaredType(const ColumnNeed &column);

} // namespace redeem::cashing
