#pragma once
// TFReportingToolFilter ("Raporu Yenile"): the modal form around a report's filter frame. With
// the output forms it is where a report is run ("&Raporla", previews on copies of the report) or
// designed ("&Tasarla"); without them it edits the filter of an open preview (Tamam/Vazgeç).
#include "StdForms/FormML.h"

#include <QButtonGroup>

class QGroupBox;
class QPushButton;
class QRadioButton;
class QWidget;

namespace tov::reporttool {

class TfrmFilter;

class TFReportingToolFilter : public tov::stdforms::TFormML {
    Q_OBJECT
public:
    explicit TFReportingToolFilter(QWidget *parent = nullptr);

    // Shows the form over AFilter's report; OK writes the settings back into AFilter. True for OK.
    // designRequested (when given) tells that "&Tasarla" closed the form after the design.
    static bool ShowFilterForm(TfrmFilter &AFilter, bool AShowReportFormat, bool *designRequested = nullptr);

    TfrmFilter *frmFilter1 = nullptr;
    QGroupBox *rgOutput = nullptr; // "Çıktı Şekli"
    QButtonGroup outputs;          // ids are the output type ordinals
    QWidget *pnlReport = nullptr;  // the output forms and their buttons
    QWidget *pnlOkCancel = nullptr;
    QPushButton *btnTasarla = nullptr, *btnRaporla = nullptr, *btnKapat = nullptr, *btnTamam = nullptr, *btnVazgec = nullptr;
    bool designRequested = false;

    void btnRaporlaClick();
    void btnTasarlaClick();
    int selectedType() const { return outputs.checkedId(); }
    void selectType(int type);
};

} // namespace tov::reporttool
