#include "reporttool/ReportPrintLink.h"

#include "platform/text/IniFile.h"

#include <stdexcept>

namespace tov::reporttool {

namespace {

const QString kSection = QStringLiteral("PrintLink");

struct IntKey {
    const char *key;
    int ReportPrintLink::*member;
};
const IntKey kInts[] = {
    {"PaperWidth", &ReportPrintLink::paperWidth},         {"PaperHeight", &ReportPrintLink::paperHeight},
    {"MarginLeft", &ReportPrintLink::marginLeft},         {"MarginTop", &ReportPrintLink::marginTop},
    {"MarginRight", &ReportPrintLink::marginRight},       {"MarginBottom", &ReportPrintLink::marginBottom},
    {"HeaderDistance", &ReportPrintLink::headerDistance}, {"FooterDistance", &ReportPrintLink::footerDistance},
};
struct TextKey {
    const char *key;
    QString ReportPrintLink::*member;
};
const TextKey kTexts[] = {
    {"PageHeaderLeft", &ReportPrintLink::pageHeaderLeft},     {"PageHeaderCenter", &ReportPrintLink::pageHeaderCenter},
    {"PageHeaderRight", &ReportPrintLink::pageHeaderRight},   {"PageFooterLeft", &ReportPrintLink::pageFooterLeft},
    {"PageFooterCenter", &ReportPrintLink::pageFooterCenter}, {"PageFooterRight", &ReportPrintLink::pageFooterRight},
};

} // namespace

QByteArray ReportPrintLink::toDesign() const
{
    tov::text::IniFile ini;
    ini.writeString(kSection, QStringLiteral("Landscape"), landscape ? QStringLiteral("1") : QStringLiteral("0"));
    for (const IntKey &k : kInts)
        ini.writeString(kSection, QString::fromLatin1(k.key), QString::number(this->*k.member));
    for (const TextKey &k : kTexts)
        ini.writeString(kSection, QString::fromLatin1(k.key), this->*k.member);
    return ini.toText().toUtf8();
}

void ReportPrintLink::fromDesign(const QByteArray &design)
{
    const tov::text::IniFile ini = tov::text::IniFile::fromText(QString::fromUtf8(design));
    if (!ini.sections().contains(kSection, Qt::CaseInsensitive))
        throw std::runtime_error("not a page design");
    ReportPrintLink read = *this;
    read.landscape = ini.readString(kSection, QStringLiteral("Landscape"), landscape ? QStringLiteral("1") : QStringLiteral("0")) == u"1";
    for (const IntKey &k : kInts) {
        bool ok = false;
        const int v = ini.readString(kSection, QString::fromLatin1(k.key)).toInt(&ok);
        if (ok && v >= 0)
            read.*k.member = v;
    }
    for (const TextKey &k : kTexts)
        read.*k.member = ini.readString(kSection, QString::fromLatin1(k.key), this->*k.member);
    *this = read;
}

} // namespace tov::reporttool
