#pragma once

#include "platform/data/field.h"

#include <QList>

namespace redeem::cashing {

// The fields of the document's record sets, in their order, with the
// labels the window shows for them.
QList<data::FieldDef> redeemMasterFields();
QList<data::FieldDef> redeemSubFields();
QList<data::FieldDef> bankAccountFields();
QList<data::FieldDef> accDepFields();

} // namespace redeem::cashing
