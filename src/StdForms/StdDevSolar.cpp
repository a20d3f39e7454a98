// The standard list form with the solar calendar switched on: the date edits of its record page
// give way to solar date pickers, which show the list row's dates as solar text and write the
// Gregorian date back when they are left.
#include "StdForms/SolarDatePicker.h"
#include "StdForms/SolarText.h"
#include "StdForms/StdDev.h"

#include <QDateTimeEdit>
#include <QLayout>

namespace tov::stdforms {

using tov::db::DataSetState;

namespace {

// The field a date edit shows: its dynamic property "dataField".
QString boundField(const QWidget *w) { return w->property("dataField").toString().trimmed(); }

} // namespace

void TFStdDev::CreateSolarPickers()
{
    for (QDateTimeEdit *edit : findChildren<QDateTimeEdit *>()) {
        const QString field = boundField(edit);
        if (field.isEmpty() || edit->isHidden() || !edit->parentWidget())
            continue;
        auto *picker = new TSolarDatePicker(edit->parentWidget());
        picker->setObjectName(edit->objectName() + QStringLiteral("Solar"));
        picker->DateKind = dkSolar;
        picker->setDivider(dDot);
        picker->setPlaceholderText(field);
        // A data-aware editor, as the edit it stands for.
        picker->setProperty("dataAware", true);
        picker->setProperty("dataField", field);
        picker->setGeometry(edit->geometry());
        QPointer<TSolarDatePicker> guard(picker);
        picker->OnExit = [this, guard] {
            if (guard)
                PersianDateExit(guard);
        };
        if (QLayout *layout = edit->parentWidget()->layout(); layout && layout->indexOf(edit) >= 0)
            delete layout->replaceWidget(edit, picker);
        setTabOrder(edit, picker);
        edit->hide();
        picker->show();
        SolarPickers << picker;
    }
}

void TFStdDev::FillSolarPickers()
{
    for (TSolarDatePicker *picker : SolarPickers) {
        if (!picker)
            continue;
        tov::db::Field *f = tGrid && tGrid->isActive() ? tGrid->findField(picker->placeholderText()) : nullptr;
        picker->DateKind = dkSolar;
        // A row without the date (a new one) shows none, so no other row's date is written into it.
        if (!f || f->isNull() || !f->asDateTime().isValid())
            picker->clear();
        else
            picker->setText(SolarDateToText(f->asDateTime()));
    }
}

void TFStdDev::PersianDateExit(TSolarDatePicker *Sender)
{
    if (!Sender || Sender->text().trimmed().isEmpty() || !tGrid || !tGrid->isActive())
        return;
    tov::db::Field *f = tGrid->findField(Sender->placeholderText());
    if (!f)
        return;
    if (!Sender->TextIsValidDate()) {
        // An impossible solar day would convert into a wrong year; nothing is written.
        Sender->ShowInvalidDate();
        Sender->setFocus();
        return;
    }
    const QString gregorian = Sender->DateKind == dkSolar ? Sender->ConvertDate() : Sender->text().trimmed();
    const QDate date(gregorian.mid(0, 4).toInt(), gregorian.mid(5, 2).toInt(), gregorian.mid(8, 2).toInt());
    if (!date.isValid())
        return;
    const QDateTime old = f->isNull() ? QDateTime() : f->asDateTime();
    if (old.isValid() && old.date() == date)
        return; // the same day: the stored time of day stays as it is
    if (tGrid->state() != DataSetState::Edit && tGrid->state() != DataSetState::Insert) {
        // The row is only being looked at: the picker shows the stored date again.
        FillSolarPickers();
        return;
    }
    f->setValue(QDateTime(date, old.isValid() ? old.time() : QTime(0, 0)));
}

} // namespace tov::stdforms
