/*
 * Asks CUPS for its destinations and offers them as names and as a drop-down list. Each query
 * fetches a fresh list and frees it after copying the names out. The box fills itself through
 * refill() when first shown or when selectPrinter() is called earlier.
 */
#include "platform/print/PrinterList.h"

#include "platform/print/CupsApi.h"

namespace tov::print {

namespace {

QString destName(const cups_dest_t &dest)
{
    QString name = QString::fromUtf8(dest.name);
    if (dest.instance)
        name += u'/' + QString::fromUtf8(dest.instance);
    return name;
}

} // namespace

QStringList availablePrinters()
{
    const detail::CupsApi *cups = detail::libcups();
    if (!cups)
        return {};
    cups_dest_t *dests = nullptr;
    const int count = cups->getDests2(CUPS_HTTP_DEFAULT, &dests);
    QStringList names;
    for (int i = 0; i < count; ++i)
        names << destName(dests[i]);
    cups->freeDests(count, dests);
    // A Windows spooler entry that is no printer; kept out should a share list ever carry it.
    names.removeAll(QStringLiteral("Rendering Subsystem"));
    return names;
}

QString defaultPrinter()
{
    const detail::CupsApi *cups = detail::libcups();
    if (!cups)
        return {};
    cups_dest_t *dests = nullptr;
    const int count = cups->getDests2(CUPS_HTTP_DEFAULT, &dests);
    QString name;
    // A null name asks for the default. The result points into dests, so its name is copied before
    // the list is freed.
    if (const cups_dest_t *dest = cups->getDest(nullptr, nullptr, count, dests))
        name = destName(*dest);
    cups->freeDests(count, dests);
    return name;
}

TPrnComboBox::TPrnComboBox(QWidget *parent) : QComboBox(parent)
{
    setEditable(false);
    setSizeAdjustPolicy(QComboBox::AdjustToContents);
}

void TPrnComboBox::refill()
{
    filled_ = true;
    clear();
    addItems(availablePrinters());
    const int at = findText(defaultPrinter());
    // The default may be missing or empty; then the first entry is taken, or -1 with an empty
    // list.
    setCurrentIndex(at >= 0 ? at : (count() > 0 ? 0 : -1));
}

bool TPrnComboBox::selectPrinter(const QString &name)
{
    if (!filled_)
        refill();
    if (name.isEmpty())
        return false;
    // This match covers the whole text but ignores case.
    int at = findText(name, Qt::MatchFixedString);
    if (at < 0) {
        for (int i = 0; i < count(); ++i)
            if (itemText(i).contains(name, Qt::CaseInsensitive))
                at = i;
    }
    if (at < 0)
        return false;
    setCurrentIndex(at);
    return true;
}

void TPrnComboBox::showEvent(QShowEvent *event)
{
    // Filling only once keeps the user's choice when the box is hidden and shown again.
    if (!filled_)
        refill();
    QComboBox::showEvent(event);
}

} // namespace tov::print
