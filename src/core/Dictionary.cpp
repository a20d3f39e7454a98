#include "core/Dictionary.h"
#include "core/Globals.h"
#include "core/Messages.h"
#include "core/SDM.h"
#include "core/SqlRoutines.h"

#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <stdexcept>

namespace tov::core {

using tov::db::DbError;

namespace {

// Key -> translation, keys in their key form (AsciiUpper), so that two texts that differ only in
// the letter case of ASCII letters meet. The load order is kept for OriginalOfTranslation.
struct Cache {
    QHash<QString, QString> map;
    QStringList order;

    void clear()
    {
        map.clear();
        order.clear();
    }
    void put(const QString &key, const QString &value)
    {
        auto it = map.find(key);
        if (it == map.end()) {
            map.insert(key, value);
            order << key;
        } else {
            *it = value;
        }
    }
    void putIfMissing(const QString &key, const QString &value)
    {
        if (!map.contains(key))
            put(key, value);
    }
};

Cache &uiCache()
{
    static Cache c;
    return c;
}

Cache &messageCache()
{
    static Cache c;
    return c;
}

Cache &cacheOf(int kind) { return kind == MessageText ? messageCache() : uiCache(); }

bool isTurkish(const QString &code) { return code.trimmed().compare(u"TR", Qt::CaseInsensitive) == 0; }

// The language column of LANGDICT for the session language, checked.
QString languageColumn(const QString &code)
{
    if (!IsDictionaryLanguageCode(code))
        throw std::invalid_argument(
            QStringLiteral("Geçersiz dil kodu '%1': dil kodu iki ya da üç harf olmalı (TR ve ID olamaz).").arg(code).toStdString());
    return code.trimmed().toUpper();
}

QString bracket(const QString &column) { return u'[' + column + u']'; }

tov::db::Connection &setupConnection()
{
    if (!FSDM)
        throw std::logic_error("the shared data module does not exist yet");
    return FSDM->DBSetup;
}

QString kindDigit(int kind) { return kind == MessageText ? QStringLiteral("1") : QStringLiteral("0"); }

} // namespace

QString DictionaryAppName()
{
    switch (ModuleNo) {
    case 1:
        return QStringLiteral("VARODIDO4");
    case 8:
        return QStringLiteral("POS");
    case 16:
        return QStringLiteral("VOVA4");
    default:
        return {};
    }
}

bool IsDictionaryLanguageCode(const QString &code)
{
    static const QRegularExpression letters(QStringLiteral("^[A-Za-z]{2,3}$"));
    const QString c = code.trimmed();
    if (!letters.match(c).hasMatch())
        return false;
    const QString upper = c.toUpper();
    return upper != u"TR" && upper != u"ID";
}

void LoadDictionary()
{
    const QString code = LanguageCode.trimmed();
    if (code.isEmpty() || isTurkish(code))
        return;
    QString column;
    try {
        column = languageColumn(code);
    } catch (const std::invalid_argument &e) {
        throw std::runtime_error(e.what());
    }
    tov::db::Connection &c = setupConnection();
    Cache &ui = uiCache();
    QString key;
    try {
        c.ensureOpen();
        if (!c.dialect().columnExists(QStringLiteral("LANGDICT"), column)) {
            tov::db::ColumnInfo col;
            col.name = column;
            col.type = tov::db::FieldType::Text;
            col.size = 500;
            c.dialect().addColumn(QStringLiteral("LANGDICT"), col);
        }
        ui.clear();
        const QString app = DictionaryAppName();
        tov::db::Query q = c.query(QStringLiteral("SELECT TR, APPNAME, ") + bracket(column) +
                                   QStringLiteral(" FROM LANGDICT WHERE (APPNAME = ") + SqlQuote(app) +
                                   QStringLiteral(" OR APPNAME IS NULL) AND [TYPE] = 0 AND ISNULL(") + bracket(column) +
                                   QStringLiteral(",'') <> '' ORDER BY TR"));
        // The first row of a key wins, except that this application's own row wins over the
        // common one (APPNAME NULL) whatever order they come in.
        QSet<QString> own;
        while (q.next()) {
            key = AsciiUpper(q.value(0).toString());
            const bool isOwn = !q.isNull(1);
            const QString translation = q.value(2).toString();
            if (!ui.map.contains(key)) {
                ui.put(key, translation);
                if (isOwn)
                    own.insert(key);
            } else if (isOwn && !own.contains(key)) {
                ui.put(key, translation);
                own.insert(key);
            }
        }
    } catch (const DbError &e) {
        throw std::runtime_error((e.message() + u'\r' + key).toStdString());
    }
    messageCache().clear();
}

QString LookupTranslation(const QString &text, int kind)
{
    if (!ForeignLanguage)
        return text;
    const QString key = AsciiUpper(text);
    Cache &cache = cacheOf(kind);
    const auto it = cache.map.constFind(key);
    if (it != cache.map.constEnd())
        return *it;
    if (kind == MessageText)
        return TranslateMessageText(key);
    return {};
}

QString OriginalOfTranslation(const QString &text)
{
    if (!ForeignLanguage)
        return text;
    const Cache &ui = uiCache();
    for (const QString &key : ui.order)
        if (ui.map.value(key) == text)
            return key;
    return text;
}

QString TranslateMessageText(const QString &key)
{
    QString result = key;
    const QString code = LanguageCode.trimmed();
    if (code.isEmpty() || isTurkish(code) || !IsDictionaryLanguageCode(code) || !FSDM)
        return result;
    const QString column = code.toUpper();
    try {
        tov::db::Query q = setupConnection().query(QStringLiteral("SELECT TR, ") + bracket(column) + QStringLiteral(" FROM LANGDICT WHERE TR = ") +
                                                   SqlQuote(key) + QStringLiteral(" AND [TYPE] = 1 AND ISNULL(") + bracket(column) +
                                                   QStringLiteral(",'') <> '' ORDER BY TR"));
        Cache &messages = messageCache();
        while (q.next()) {
            const QString tr = AsciiUpper(q.value(0).toString());
            if (messages.map.contains(tr))
                continue;
            const QString translation = q.value(1).toString();
            messages.put(tr, translation);
            result = translation;
        }
    } catch (const DbError &) {
        // A message is still shown, untranslated, when the dictionary cannot be read.
    }
    return result;
}

void AddDictionaryText(const QString &text, int kind, const QString &translation)
{
    if (text.isEmpty() || isTurkish(LanguageCode))
        return;
    const QString key = AsciiUpper(text);
    if (key.trimmed().isEmpty())
        return;
    QString lang;
    try {
        lang = bracket(languageColumn(LanguageCode));
    } catch (const std::invalid_argument &e) {
        StopWithError(QString::fromUtf8(e.what()));
    }
    const QString t = kindDigit(kind);
    const QString k = SqlQuote(key);
    QString sql;
    if (kind == MessageText)
        sql = QStringLiteral(" IF NOT (EXISTS(SELECT TOP 1 TR FROM [LANGDICT] WHERE [TYPE]=") + t + QStringLiteral(" AND ([TR] = ") + k +
              QStringLiteral(" OR ") + lang + u'=' + k + QStringLiteral(")))") + QStringLiteral(" INSERT INTO [LANGDICT] ([TYPE],TR,") + lang +
              QStringLiteral(") VALUES (") + t + u',' + k + u',' + SqlQuote(translation) + u')';
    else
        sql = QStringLiteral(" IF NOT (EXISTS(SELECT TOP 1 TR FROM [LANGDICT] WHERE [APPNAME] = ") + SqlQuote(DictionaryAppName()) +
              QStringLiteral(" AND [TYPE]=") + t + QStringLiteral(" AND [TR] = ") + k +
              QStringLiteral(")) INSERT INTO [LANGDICT] (APPNAME,[TYPE],TR,") + lang + QStringLiteral(") VALUES (") +
              SqlQuote(DictionaryAppName()) + u',' + t + u',' + k + u',' + SqlQuote(translation) + u')';
    RunSql(sql, &setupConnection());
    cacheOf(kind).putIfMissing(key, translation);
}

void SaveDictionaryText(const QString &text, int kind, const QString &translation)
{
    if (text.isEmpty())
        return;
    const QString key = AsciiUpper(text);
    if (translation.trimmed().isEmpty() || key.trimmed().isEmpty())
        return;
    QString lang;
    try {
        lang = bracket(languageColumn(LanguageCode));
    } catch (const std::invalid_argument &e) {
        StopWithError(QString::fromUtf8(e.what()));
    }
    const QString t = kindDigit(kind);
    const QString k = SqlQuote(key);
    const QString v = SqlQuote(translation);
    // The row tested is the row written: this text's own row (of this application for UI
    // texts) is updated when it exists, otherwise it is added.
    QString where = QStringLiteral("[TYPE]=") + t + QStringLiteral(" AND [TR] = ") + k;
    QString insert;
    if (kind == MessageText) {
        insert = QStringLiteral(" INSERT INTO [LANGDICT] ([TYPE],TR,") + lang + QStringLiteral(") VALUES (") + t + u',' + k + u',' + v + u')';
    } else {
        const QString a = SqlQuote(DictionaryAppName());
        where = QStringLiteral("[APPNAME] = ") + a + QStringLiteral(" AND ") + where;
        insert = QStringLiteral(" INSERT INTO [LANGDICT] (APPNAME,[TYPE],TR,") + lang + QStringLiteral(") VALUES (") + a + u',' + t + u',' + k +
                 u',' + v + u')';
    }
    const QString sql = QStringLiteral(" IF EXISTS(SELECT TOP 1 TR FROM [LANGDICT] WHERE ") + where + QStringLiteral(")\r") +
                        QStringLiteral(" UPDATE [LANGDICT] SET ") + lang + QStringLiteral(" = ") + v + QStringLiteral(" WHERE ") + where +
                        QStringLiteral("\r ELSE") + insert;
    RunSql(sql, &setupConnection());
    cacheOf(kind).put(key, translation);
}

QString TranslateSentence(const QString &text, const QString &langCode)
{
    if (text.isEmpty() || langCode.isEmpty())
        return text;
    tov::db::Query q = setupConnection().query(
        QStringLiteral("SELECT TOP 1 T.LANGSENT, D.TRANSLATION FROM LANGSENT T\nINNER JOIN LANGSENTD D ON T.LANGSENTID = D.LANGSENTID\n"
                       "WHERE D.LANGCODE = ") +
        SqlQuote(langCode) + QStringLiteral(" AND T.LANGSENT = ") + SqlQuote(text));
    if (q.next())
        return q.value(1).toString();
    return text;
}

QString MessageBoxText(const QString &msg)
{
    if (!ForeignLanguage)
        return msg;
    const QString key = AsciiUpper(msg).toUpper();
    const QString translation = Translate(key, MessageText);
    return AsciiUpper(translation).toUpper() != key ? translation : msg;
}

int CachedTranslationCount(int kind) { return int(cacheOf(kind).map.size()); }

bool IsTranslationCached(const QString &text, int kind) { return cacheOf(kind).map.contains(AsciiUpper(text)); }

void ClearDictionaryCaches()
{
    uiCache().clear();
    messageCache().clear();
}

} // namespace tov::core
