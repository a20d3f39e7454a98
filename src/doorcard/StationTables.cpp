/*
 * Shows two of the station's tables in the shared list form, each as a modal window. Each opener
 * holds a fixed column list and passes it to showTable, which builds the form, sets it up, creates
 * it and shows it.
 */
#include "doorcard/StationTables.h"
#include "StdForms/FormOpeners.h"
#include "StdForms/StdDev.h"
#include "platform/grid/GridView.h"

namespace tov::doorcard {

namespace {

struct Column {
    const char *field, *caption;
    int width;
    // Left null, the grid column keeps its own default display format.
    const char *format = nullptr;
};

// N is deduced from the array passed, so a column can be added to a list without keeping a count.
template <std::size_t N>
int showTable(const char *table, const char *objectName, const char *caption, const Column (&columns)[N], bool readOnly)
{
    auto *form = new tov::stdforms::TFStdDev();
    form->setObjectName(QString::fromLatin1(objectName));
    form->setWindowTitle(QString::fromUtf8(caption));
    form->tDBG->eTableName = QString::fromLatin1(table);
    if (readOnly)
        form->tDBG->eAllowedUpdateKinds = {};
    for (const Column &c : columns) {
        tov::grid::GridColumn gc;
        gc.fieldName = QString::fromLatin1(c.field);
        gc.caption = QString::fromUtf8(c.caption);
        gc.width = c.width;
        if (c.format)
            gc.displayFormat = QString::fromLatin1(c.format);
        form->DBG->addColumn(gc);
    }
    // The table name, update kinds and columns are all set before this call, so the form is
    // created with them in place.
    form->DoCreate();
    form->Modal = true;
    // The form is handed over here and must not be used or deleted afterwards.
    return tov::stdforms::ShowModalAndFree(form);
}

} // namespace

void ShowRoomLockTable()
{
    static const Column columns[] = {
        {"ODANO", "Oda No", 90},
        {"KAPIKILITODANO", "Kapı Kilit Oda No", 130},
        {"LOCKNO", "Kilit No", 110},
    };
    showTable("KAPIKILITODALAR", "FKapiKilitOdalar", "Kapı Kilit Oda Tanimlari", columns, false);
}

void ShowKeyLog()
{
    // COUTTARIH and COUTSAAT are both datetime columns, so the formats show only the date of one
    // and the time of the other, five past nine as 09:05.
    static const Column columns[] = {
        {"ANAHTARLOGID", "Kayıt No", 70},
        {"KNO", "Rezervasyon No", 100},
        {"ODANO", "Oda No", 70},
        {"VERNO", "Kart No", 90},
        {"ANAHTARNO", "Anahtar No", 90},
        {"COUTTARIH", "Ayrılış Tarihi", 100, "dd.MM.yyyy"},
        {"COUTSAAT", "Ayrılış Saati", 80, "HH:mm"},
        {"KAYDEDEN", "Kaydeden", 80},
        {"KAYITTARIH", "Kayıt Tarihi", 130, "dd.MM.yyyy HH:mm"},
        {"URETIMNO", "Üretim No", 80},
        {"EKHAK1", "Ek Hak 1", 60},
        {"EKHAK2", "Ek Hak 2", 60},
        {"EKHAK3", "Ek Hak 3", 60},
        {"EKHAK4", "Ek Hak 4", 60},
        {"EKHAK5", "Ek Hak 5", 60},
    };
    // The audit trail of the cards: it is read, never changed.
    showTable("ANAHTARLOG", "FAnahtarLog", "Anahtar Log Kayitlari Listesi", columns, true);
}

} // namespace tov::doorcard
