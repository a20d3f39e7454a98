// INI text: whatever a file holds reads the same after it was written back, and a value
// written reads back as written (line breaks become blanks, nothing else changes).
#include "FuzzInput.h"
#include "platform/text/IniFile.h"

#include <stdexcept>

using tov::text::IniFile;

namespace {

// Control characters spelled out, so a lost carriage return shows.
QString shown(const QString &v)
{
    QString out = QStringLiteral("\"");
    for (QChar c : v)
        out += c.unicode() < 0x20 ? QStringLiteral("\\x%1").arg(c.unicode(), 2, 16, QChar(u'0')) : QString(c);
    return out + u'"';
}

void sameValues(const IniFile &a, const IniFile &b, const char *what)
{
    for (const QString &s : a.sections())
        for (const QString &k : a.keys(s))
            if (a.readString(s, k) != b.readString(s, k))
                tov::fuzz::broken(what, s + u'/' + k + QStringLiteral(": ") + shown(a.readString(s, k)) + QStringLiteral(" became ") +
                                            shown(b.readString(s, k)));
}

QString oneLine(const QString &value)
{
    QString v = value;
    v.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
    v.replace(u'\n', u' ');
    return v;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    tov::fuzz::Input in(data, size);
    const unsigned action = in.pick(2);
    const QString section = in.text();
    const QString key = in.text();
    const QString value = in.text();
    IniFile ini = IniFile::fromText(in.rest());
    sameValues(ini, IniFile::fromText(ini.toText()), "file read back");
    if (action == 1) {
        try {
            ini.writeString(section, key, value);
        } catch (const std::invalid_argument &) {
            return 0; // a name that could not be read back is refused
        }
        const IniFile back = IniFile::fromText(ini.toText());
        if (back.readString(section, key) != oneLine(value))
            tov::fuzz::broken("value read back", shown(value) + QStringLiteral(" became ") + shown(back.readString(section, key)));
        sameValues(ini, back, "file after a write");
    }
    return 0;
}
