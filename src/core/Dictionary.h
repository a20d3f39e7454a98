#pragma once
// The language dictionary: table LANGDICT of the setup database holds one row per Turkish text
// (in its key form, AsciiUpper) with one column per language. UI texts (kind 0) are loaded into
// memory at login; messages (kind 1) are fetched on first use. Nothing of this is used while
// the session language is Turkish.
#include "core/Language.h"

#include <QString>
#include <QStringList>

namespace tov::core {

// Application name of this program's UI rows: by ModuleNo, 1 "VARODIDO4", 8 "POS",
// 16 "VOVA4", otherwise empty.
QString DictionaryAppName();

// A language code names a column of LANGDICT, so only two or three ASCII letters pass, and
// never one that names a column of the table itself ("TR" is the key, "ID" the row id).
bool IsDictionaryLanguageCode(const QString &code);

// Refills the UI cache for LanguageCode and empties the message cache; adds the language's
// column to LANGDICT when it is missing. Nothing for Turkish or an empty code. Throws
// std::runtime_error with the database message and the key being read, and for a language
// code that fails IsDictionaryLanguageCode.
void LoadDictionary();

// The key form of a text, as AsciiUpper gives it (trimmed, Turkish letters folded to ASCII, "&"
// removed, ASCII upper case), without copying a text that is in key form already.
QString DictionaryKey(const QString &text);

// The raw lookup behind Translate: without a foreign language the text itself; kind 0 the
// cached translation or an empty text; kind 1 the cached translation or TranslateMessageText.
QString LookupTranslation(const QString &text, int kind);
// The key whose UI translation is exactly text (the first in load order), else text.
QString OriginalOfTranslation(const QString &text);
// Adds a text that is not in the dictionary yet, with its translation (may be empty).
void AddDictionaryText(const QString &text, int kind, const QString &translation);
// Adds or updates the row of this text (this application's row for UI texts) with its
// translation, and the cache with it.
void SaveDictionaryText(const QString &text, int kind, const QString &translation);
// One message's translation from the database (cached when found); the key itself otherwise.
QString TranslateMessageText(const QString &key);
// Translation of a sentence from LANGSENT/LANGSENTD; the text itself when there is none.
QString TranslateSentence(const QString &text, const QString &langCode);

// The text a message box shows for msg: its translation when the dictionary has one (the
// translation differs from the key), msg itself otherwise. msg itself in a Turkish session.
QString MessageBoxText(const QString &msg);

// The caches (for the dictionary editor and tests).
int CachedTranslationCount(int kind);
bool IsTranslationCached(const QString &text, int kind);
void ClearDictionaryCaches();

// ---------------------------------------------------------------- texts of a form

// Item lists held as a list of strings are joined in the delimited-text form: an item holding
// a blank, a comma or a double quote is put in double quotes (inner quotes doubled). Splitting
// honours the quotes and drops blanks around unquoted pieces.
QString JoinDelimitedText(const QStringList &items);
QStringList SplitDelimitedText(const QString &text);

} // namespace tov::core
