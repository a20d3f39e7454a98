#pragma once
// Texts in the session language. Turkish is the program's own language; other languages are
// looked up in the dictionary tables once they are loaded.
#include <QString>
#include <functional>

namespace tov::core {

QString Translate(const QString &text);

// The dictionary installs its lookup here when it loads.
void SetTranslator(std::function<QString(const QString &)> translator);

} // namespace tov::core
