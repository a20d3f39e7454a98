#pragma once
// A system library that the program loads at its first use rather than at its start: mail, FTP,
// printing and workbooks pull in dozens of libraries of their own (TLS, Kerberos, LDAP, Avahi,
// zip ...), which every start would map, relocate and keep resident for a station that may never
// send a mail. The library is looked up by its name and major version as the dynamic linker
// would find it; every entry point asked for is resolved by name.
#include <QLibrary>
#include <QString>

namespace tov::ui {

class RuntimeLibrary {
public:
    // Loads lib<name>.so.<majorVersion>.
    RuntimeLibrary(const QString &name, int majorVersion);
    RuntimeLibrary(const RuntimeLibrary &) = delete;
    RuntimeLibrary &operator=(const RuntimeLibrary &) = delete;

    // Sets fn to the entry point, or to null (and records the failure) when it is missing.
    template <class F>
    void resolve(F &fn, const char *symbol)
    {
        fn = reinterpret_cast<F>(address(symbol));
    }
    // Empty when the library and every entry point asked for were found; else what is missing,
    // for the user's message.
    QString error() const { return error_; }

private:
    QFunctionPointer address(const char *symbol);
    QLibrary library_;
    QString error_;
};

} // namespace tov::ui
