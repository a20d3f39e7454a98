#include "core/LanguageTables.h"
#include "core/Messages.h"
#include "core/SDM.h"
#include "core/SqlRoutines.h"

#include <QString>

namespace tov::core {

namespace {

struct Language {
    const char *code, *name;
};
constexpr Language languages[] = {{"TR", "TURKCE"}, {"EN", "ENGLISH"}, {"DE", "DEUTSCH"}, {"NL", "DUTCH"}, {"FR", "FRENCH"},
                                  {"RU", "RUSSIAN"}, {"IT", "ITALIAN"}, {"AR", "ARABIC"}, {"TH", "THAI"},  {"FA", "PERSIAN"}};

QString insertText(const Language &l)
{
    return QStringLiteral("INSERT INTO LANGCODE (LANGCODE,LANGNAME) VALUES ('") + QString::fromLatin1(l.code) + QStringLiteral("','") +
           QString::fromLatin1(l.name) + QStringLiteral("')");
}

} // namespace

void PrepareLanguageTables()
{
    TTovarinDB &setup = FSDM->DBSetup;
    setup.ensureOpen();
    bool exists = false;
    try {
        // Asked of the table itself: on SQLite the setup tables live in an attached file,
        // which the catalog of the main file does not list.
        setup.query(QStringLiteral("SELECT COUNT(*) FROM LANGCODE"));
        exists = true;
    } catch (...) {
        exists = false;
    }
    if (!exists)
        StopWithError(QStringLiteral("Tablo bulunamadı önce genel bakımı çalıştırınız."));
    if (setup.engine() == tov::db::Engine::SqlServer) {
        // Duplicate dictionary rows are dropped by the index rather than refused; the other
        // engines have no such index option, and a plain unique index there would make the
        // dictionary's inserts fail, so they keep the table as it is.
        RunSqlQuiet(QStringLiteral("CREATE UNIQUE INDEX LANGDICT_IDX ON [LANGDICT] ([APPNAME],[TYPE],[TR])\r    WITH (IGNORE_DUP_KEY = ON);"),
                    &setup);
        QString batch = QStringLiteral("IF NOT EXISTS(SELECT TOP 1 * FROM LANGCODE) BEGIN ");
        for (const Language &l : languages)
            batch += u'\r' + insertText(l);
        batch += QStringLiteral("\rEND");
        RunSqlQuiet(batch, &setup);
        return;
    }
    try {
        if (setup.query(QStringLiteral("SELECT TOP 1 * FROM LANGCODE")).next())
            return;
        for (const Language &l : languages)
            setup.exec(insertText(l));
    } catch (...) {
        // As the batch above: a failure here does not stop the caller.
    }
}

} // namespace tov::core
