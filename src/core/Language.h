#pragma once
// Texts in the session language. Turkish is the program's own language; for a user of another
// language every caption, item list and message goes through the dictionary (core/Dictionary.h).
#include <QString>
#include <QStringList>

namespace tov::core {

// Kinds of dictionary texts.
enum TextKind : int {
    UiText = 0,      // captions, item lists
    MessageText = 1, // messages
};

// The translation of a text, or the text itself when the dictionary gives nothing (blank).
// A message (kind 1) without a translation comes back in its key form (AsciiUpper).
QString Translate(const QString &text, int kind = UiText);

// Fills the placeholders %1 .. %n of a text with args in one pass (a value holding "%2" is
// never filled again). The text is filled only when its placeholders are exactly %1 .. %n for
// the n args given; otherwise *fits is false and the text comes back unchanged.
QString FormatText(const QString &format, const QStringList &args, bool *fits = nullptr);

// Translate(format, kind) filled with args. A translation whose placeholders do not fit the
// args falls back to the untranslated format; when that does not fit either, the result is
// the translation as it stands. Never fails.
QString TranslateFormat(const QString &format, const QStringList &args, int kind = UiText);

} // namespace tov::core
