/*
 * Translates the program's Turkish texts through a database table and two in-memory caches, one
 * for UI texts and one for messages. LoadDictionary fills the UI cache in one pass, while a
 * message enters its cache when LookupTranslation misses and asks TranslateMessageText. Both
 * caches are keyed by the folded form of the Turkish text, so a text is folded before it is looked
 * up. AddDictionaryText and SaveDictionaryText send their SQL first and touch the cache
 * afterwards. The caches do not record which language they hold, so a change of LanguageCode calls
 * for LoadDictionary again. The delimited-text functions at the end use none of this state.
 */
#include "core/Dictionary.h"
#include "core/Globals.h"
#include "core/Messages.h"
#include "core/SDM.h"
#include "core/SqlRoutines.h"
#include "platform/text/TurkishCase.h"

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
    // The keys of map and the entries of order must stay the same set, each key listed once. QHash
    // has no dependable iteration order, so the list is what makes a search by value repeatable.
    QHash<QString, QString> map;
    QStringList order;

    void clear()
    {
        map.clear();
        order.clear();
    }
    void put(const QString &key, const QString &value)
    {
        // A replaced value leaves its key at the old place in order; appending it again would list
        // the key twice.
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

// An empty code does not count as Turkish, so callers that must also leave on an empty code test
// for it separately.
bool isTurkish(const QString &code) { return code.trimmed().compare(u"TR", Qt::CaseInsensitive) == 0; }

// The language column of LANGDICT for the session language, checked.
QString languageColumn(const QString &code)
{
    // The code becomes part of the SQL text as a column name, where it cannot be quoted like a
    // value. This check has to come before any statement is built from it.
    if (!IsDictionaryLanguageCode(code))
        throw std::invalid_argument(
            QStringLiteral("Geçersiz dil kodu '%1': dil kodu iki ya da üç harf olmalı (TR ve ID olamaz).").arg(code).toStdString());
    return code.trimmed().toUpper();
}

// Folds one character into its key form; 0 for a character the key drops.
inline char16_t keyChar(char16_t c)
{
    // ASCII is handled first because most characters end here; subtracting 32 turns 'a' (97) into
    // 'A' (65).
    if (c < 0x80) {
        if (c == u'&')
            return 0;
        return c >= u'a' && c <= u'z' ? char16_t(c - 32) : c;
    }
    // Both the dotted and the dotless Turkish i end up as plain I, so spellings that differ only
    // in the dot share one key. Letters outside this list, such as é, pass unchanged.
    switch (c) {
    case u'ç': return u'C';
    case u'Ç': return u'C';
    case u'ş': return u'S';
    case u'Ş': return u'S';
    case u'ı': return u'I';
    case u'İ': return u'I';
    case u'ğ': return u'G';
    case u'Ğ': return u'G';
    case u'ü': return u'U';
    case u'Ü': return u'U';
    case u'ö': return u'O';
    case u'Ö': return u'O';
    default: return c;
    }
}

// Does not escape a closing bracket in the name, so pass only codes that have been through
// IsDictionaryLanguageCode.
QString bracket(const QString &column) { return u'[' + column + u']'; }

// The dictionary column of the session's language, bracketed; a language without a column
// stops the operation with the reason.
QString sessionLanguageColumn()
{
    try {
        return bracket(languageColumn(LanguageCode));
    } catch (const std::invalid_argument &e) {
        // No value is returned after this call, so the function depends on StopWithError not
        // coming back.
        StopWithError(QString::fromUtf8(e.what()));
    }
}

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

// Trims first, then looks for the first character that folding would change. If there is none, the
// text or its trimmed part is returned without building a new string. Otherwise it is rebuilt: "
// &Dosya Aç" trims to 9 characters and becomes the 8 characters "DOSYA AC".
QString DictionaryKey(const QString &text)
{
    const QChar *d = text.constData();
    qsizetype begin = 0, end = text.size();
    while (begin < end && d[begin].isSpace())
        ++begin;
    while (end > begin && d[end - 1].isSpace())
        --end;
    qsizetype i = begin;
    while (i < end && keyChar(d[i].unicode()) == d[i].unicode())
        ++i;
    if (i == end)
        return begin == 0 && end == text.size() ? text : text.mid(begin, end - begin);
    // The trimmed length is an upper bound, since each character yields one or none; truncate then
    // cuts off the places left by dropped characters.
    QString out(end - begin, Qt::Uninitialized);
    char16_t *o = reinterpret_cast<char16_t *>(out.data());
    qsizetype n = 0;
    for (qsizetype j = begin; j < end; ++j)
        if (const char16_t k = keyChar(d[j].unicode()))
            o[n++] = k;
    out.truncate(n);
    return out;
}

// Blanks around the code are ignored and case does not matter: " en " passes, while "tr", "E1" and
// "ENGL" fail.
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
        // Turned into a runtime_error so that callers meet the same exception type for a bad code
        // as for a database failure.
        throw std::runtime_error(e.what());
    }
    tov::db::Connection &c = setupConnection();
    Cache &ui = uiCache();
    // Declared outside the try block so that the handler can name the last key read; it is empty
    // if the failure came before the first row.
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
        // Cleared only once the connection is open and the column exists, so a failure before this
        // point leaves the earlier translations in place. A failure while reading rows leaves the
        // cache partly filled.
        ui.clear();
        const QString app = DictionaryAppName();
        // The rows come in no particular order; which of two rows of one key wins is decided
        // here as an ORDER BY TR would: this application's own row wins over the common one
        // (APPNAME NULL), and between rows of the same kind the first in Turkish text order.
        // Sorting in memory only the rare keys that meet spares the engine sorting them all.
        tov::db::Query q = c.query(QStringLiteral("SELECT TR, APPNAME, ") + bracket(column) +
                                   QStringLiteral(" FROM LANGDICT WHERE (APPNAME = ") + SqlQuote(app) +
                                   QStringLiteral(" OR APPNAME IS NULL) AND [TYPE] = 0 AND ISNULL(") + bracket(column) +
                                   QStringLiteral(",'') <> ''"));
        QSet<QString> common;               // keys whose entry came from a common row
        QHash<QString, QString> textOfKey;  // the row's text where it differs from its key
        while (q.next()) {
            const QString tr = q.value(0).toString();
            key = DictionaryKey(tr);
            // The WHERE clause lets through only this application's rows and rows with a NULL
            // APPNAME, so a non-NULL value means an own row.
            const bool isOwn = !q.isNull(1);
            auto it = ui.map.find(key);
            if (it == ui.map.end()) {
                ui.put(key, q.value(2).toString());
                if (!isOwn)
                    common.insert(key);
                if (tr != key)
                    textOfKey.insert(key, tr);
                continue;
            }
            // An own row replaces a common one, and a common row never replaces an own one,
            // whichever is read first.
            const bool existingOwn = !common.contains(key);
            bool wins = false;
            if (isOwn && !existingOwn)
                wins = true;
            else if (isOwn == existingOwn) // the same kind of row: the earlier text wins
                wins = tov::text::turkishCompare(tr, textOfKey.value(key, key)) < 0;
            if (!wins)
                continue;
            *it = q.value(2).toString();
            // The two helper collections must describe the row that now holds the key, because a
            // third row with the same key is compared against them.
            if (isOwn)
                common.remove(key);
            // A text equal to its key is not stored, as the lookup above falls back to the key. A
            // leftover entry from the replaced row has to be removed for that to hold.
            if (tr != key)
                textOfKey.insert(key, tr);
            else
                textOfKey.remove(key);
        }
    } catch (const DbError &e) {
        throw std::runtime_error((e.message() + u'\r' + key).toStdString());
    }
    // Messages of the previous language must not survive; they are fetched again when next asked
    // for.
    messageCache().clear();
}

QString LookupTranslation(const QString &text, int kind)
{
    if (!ForeignLanguage)
        return text;
    const QString key = DictionaryKey(text);
    Cache &cache = cacheOf(kind);
    const auto it = cache.map.constFind(key);
    if (it != cache.map.constEnd())
        return *it;
    // Only translations that are found get cached, so an untranslated message queries the database
    // each time. A missing UI text gives an empty result instead, which tells the caller that
    // there is no entry.
    if (kind == MessageText)
        return TranslateMessageText(key);
    return {};
}

// Walks the load order and compares exactly, including letter case. What comes back on a match is
// the folded key, not the Turkish text as it was first written.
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

// Expects a text already in key form and returns it unchanged when there is no translation.
QString TranslateMessageText(const QString &key)
{
    QString result = key;
    const QString code = LanguageCode.trimmed();
    // FSDM is tested here because setupConnection throws a logic_error without it, which the
    // handler below does not catch.
    if (code.isEmpty() || isTurkish(code) || !IsDictionaryLanguageCode(code) || !FSDM)
        return result;
    const QString column = code.toUpper();
    try {
        tov::db::Query q = setupConnection().query(QStringLiteral("SELECT TR, ") + bracket(column) + QStringLiteral(" FROM LANGDICT WHERE TR = ") +
                                                   SqlQuote(key) + QStringLiteral(" AND [TYPE] = 1 AND ISNULL(") + bracket(column) +
                                                   QStringLiteral(",'') <> '' ORDER BY TR"));
        Cache &messages = messageCache();
        while (q.next()) {
            const QString tr = DictionaryKey(q.value(0).toString());
            // Of several rows that fold to one key, the first in TR order is kept and the later
            // ones are passed over.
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

// An existing row is left as it is. An empty LanguageCode gets past the Turkish test here but is
// stopped in sessionLanguageColumn.
void AddDictionaryText(const QString &text, int kind, const QString &translation)
{
    if (text.isEmpty() || isTurkish(LanguageCode))
        return;
    const QString key = AsciiUpper(text);
    if (key.trimmed().isEmpty())
        return;
    const QString lang = sessionLanguageColumn();
    const QString t = kindDigit(kind);
    const QString k = SqlQuote(key);
    QString sql;
    // A message is also skipped when its text already stands in the language column, so a
    // translated text does not come back as a new Turkish key. For UI texts only this
    // application's own row counts, so a common row does not prevent the insert.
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
    // The row may have existed with another translation, so a value already cached is not
    // overwritten.
    cacheOf(kind).putIfMissing(key, translation);
}

void SaveDictionaryText(const QString &text, int kind, const QString &translation)
{
    if (text.isEmpty())
        return;
    const QString key = AsciiUpper(text);
    // A blank translation changes nothing, so a stored one cannot be emptied through this method.
    if (translation.trimmed().isEmpty() || key.trimmed().isEmpty())
        return;
    const QString lang = sessionLanguageColumn();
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
    // Update and insert go out as one conditional batch, with the same condition used for the test
    // and for the UPDATE.
    const QString sql = QStringLiteral(" IF EXISTS(SELECT TOP 1 TR FROM [LANGDICT] WHERE ") + where + QStringLiteral(")\r") +
                        QStringLiteral(" UPDATE [LANGDICT] SET ") + lang + QStringLiteral(" = ") + v + QStringLiteral(" WHERE ") + where +
                        QStringLiteral("\r ELSE") + insert;
    RunSql(sql, &setupConnection());
    // Unlike in AddDictionaryText the cached value is replaced, so the new translation is used
    // without another LoadDictionary.
    cacheOf(kind).put(key, translation);
}

// The text is matched as given, not in key form, and bypasses both caches. Here langCode is a
// quoted value and not a column name, so it needs no check. A database error reaches the caller.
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
    // The comparison below is made in this same form. An untranslated "Kayıt silindi" comes back
    // as "KAYIT SILINDI", which equals the key, so msg is returned with its own letter case and
    // Turkish letters.
    const QString key = AsciiUpper(msg).toUpper();
    const QString translation = Translate(key, MessageText);
    return AsciiUpper(translation).toUpper() != key ? translation : msg;
}

int CachedTranslationCount(int kind) { return int(cacheOf(kind).map.size()); }

bool IsTranslationCached(const QString &text, int kind) { return cacheOf(kind).map.contains(DictionaryKey(text)); }

// Until LoadDictionary runs again, UI lookups in a foreign session find nothing, while messages
// are fetched anew.
void ClearDictionaryCaches()
{
    uiCache().clear();
    messageCache().clear();
}

namespace {

bool needsQuotes(const QString &item)
{
    // The comparison with a blank also covers tabs and line breaks. An empty item needs no quotes.
    for (QChar c : item)
        if (c.unicode() <= u' ' || c == u',' || c == u'"')
            return true;
    return false;
}

} // namespace

// The items a b and x"y become "a b","x""y".
QString JoinDelimitedText(const QStringList &items)
{
    QStringList out;
    out.reserve(items.size());
    for (const QString &item : items) {
        if (needsQuotes(item)) {
            QString q = item;
            q.replace(u'"', QStringLiteral("\"\""));
            out << u'"' + q + u'"';
        } else {
            out << item;
        }
    }
    return out.join(u',');
}

QStringList SplitDelimitedText(const QString &text)
{
    QStringList out;
    // An empty text means no items, not one empty item.
    if (text.isEmpty())
        return out;
    const qsizetype n = text.size();
    qsizetype i = 0;
    // Each pass reads one item and stops at a comma or the end. A trailing comma leads to one more
    // pass, so "a," gives "a" and an empty item.
    while (true) {
        while (i < n && text[i] == u' ')
            ++i;
        QString item;
        if (i < n && text[i] == u'"') {
            ++i;
            while (i < n) {
                if (text[i] == u'"') {
                    // A doubled quote stands for one quote inside the item; a single one closes
                    // it. Without a closing quote the item runs to the end of the text.
                    if (i + 1 < n && text[i + 1] == u'"') {
                        item += u'"';
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                item += text[i++];
            }
            // Anything between the closing quote and the next comma belongs to the item.
            while (i < n && text[i] != u',')
                item += text[i++];
        } else {
            while (i < n && text[i] != u',')
                item += text[i++];
            // Only unquoted items are trimmed; blanks inside quotes are part of the item.
            item = item.trimmed();
        }
        out << item;
        if (i >= n)
            break;
        ++i; // the comma
    }
    return out;
}

} // namespace tov::core
