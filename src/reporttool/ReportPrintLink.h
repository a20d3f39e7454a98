#pragma once
// The page setup of a report grid's printout (the grid's print link): paper, orientation,
// margins and the header and footer distances in thousandths of a millimetre, and the left,
// centre and right texts of the page header and footer. A definition keeps it in its page
// design (PreviewDesign) as INI text.
#include <QString>

namespace tov::reporttool {

struct ReportPrintLink {
    int paperWidth = 210000; // A4
    int paperHeight = 297000;
    bool landscape = true;
    int marginLeft = 12700, marginTop = 12700, marginRight = 8000, marginBottom = 8000;
    int headerDistance = 6350, footerDistance = 6350;
    QString pageHeaderLeft, pageHeaderCenter, pageHeaderRight;
    QString pageFooterLeft, pageFooterCenter, pageFooterRight;

    bool operator==(const ReportPrintLink &) const = default;

    // UTF-8 INI text, section "PrintLink".
    QByteArray toDesign() const;
    // Reads a design written by toDesign; throws std::runtime_error when it is not one (the
    // link is left as it was).
    void fromDesign(const QByteArray &design);
};

} // namespace tov::reporttool
