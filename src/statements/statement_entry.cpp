/*
 * Swaps an entry's date, currency and account for an equal string already seen, so that Qt's
 * implicit sharing keeps one buffer for the entries naming it.
 */
#include "statements/statement_entry.h"

namespace redeem::statements {

void EntryKeeper::share(QString &text)
{
    if (text.isEmpty())
        return;
    const auto held = texts_.constFind(text);
    if (held != texts_.constEnd())
        text = *held;
    else
        texts_.insert(text);
}

void EntryKeeper::keep(QList<StatementEntry> &entries, StatementEntry entry)
{
    share(entry.bookingDate);
    share(entry.currency);
    share(entry.account);
    entries.append(std::move(entry));
}

} // namespace redeem::statements
