#pragma once
// Machine translation of dictionary texts through an outside service that speaks the Google
// Translate API version 2 (GET <address>/language/translate/v2 with the key, source and target
// languages and the text; the reply's "translatedText"). The service's address and API key are
// settings of the installation (CONFIG "Language"/"Makine Ceviri Servis Adresi" and
// "Makine Ceviri API Sifresi"); neither has a built-in value.
#include <QString>

namespace tov::core {

// The settings' sections and keys.
QString TranslationServiceAddress();
QString TranslationServiceKey();
inline const char *const TranslationSection = "Language";
inline const char *const TranslationAddressKey = "Makine Ceviri Servis Adresi";
inline const char *const TranslationApiKeyKey = "Makine Ceviri API Sifresi";

// The text as the request carries it: ı as %C4%B1, İ as i, blanks as %20, ş/Ş as %C5%9F, ç/Ç as
// %C3%A7, ü/Ü as %C3%9C, ö/Ö as %C3%B6, ğ/Ğ as %C4%9F, & as %26, in that order; any other
// character that may not stand in a query as it is (#, +, =, ?, other letters beyond ASCII ...)
// is percent-encoded from UTF-8, so the text can never change the request.
QString EncodeTranslateQuery(const QString &text);
// The characters after "translatedText": " up to the next double quote, as they stand; empty for
// a reply without it.
QString ExtractTranslatedText(const QString &reply);
// Text from language source to target; empty when either language or the text is empty, when
// the service is not set up, or when anything fails. *unreachable (when given) tells whether the
// request itself failed (no answer, a refused key, an error status), as opposed to an answer
// without a translation.
QString TranslateText(const QString &source, const QString &target, const QString &text, bool *unreachable = nullptr);

} // namespace tov::core
