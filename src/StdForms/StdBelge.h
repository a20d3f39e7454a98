#pragma once
// The documents of a record: TFStdBelge "İlgili Dökümanlar" lists the files of one folder (all
// of them, or those whose names begin with the record's document number), adds files by copying
// them in, deletes the selected ones after asking for each, and opens the scanning window
// TFStdBelgeTara "Belge Tara", which saves a scanned page as a JPEG file into the same folder.
#include "StdForms/Simple.h"

#include <QImage>
#include <QWidget>

class QComboBox;
class QFileSystemWatcher;
class QLabel;
class QLineEdit;
class QListView;
class QPushButton;
class QRadioButton;
class QButtonGroup;
class QScrollArea;
class QStackedWidget;
class QStandardItemModel;
class QTabWidget;
class QTreeView;
class QItemSelectionModel;

namespace tov::stdforms {

// The list of a folder's files: large icons, a list, or details (name, size, date); several
// files can be selected; hidden files are listed too. It follows the folder by itself.
class ShellListView : public QWidget {
    Q_OBJECT
public:
    enum class ViewStyle { Icons, List, Details };
    explicit ShellListView(QWidget *parent = nullptr);

    void setRoot(const QString &folder);
    QString root() const { return root_; }
    // A file mask such as "57*"; empty: every file.
    void setMask(const QString &mask);
    QString mask() const { return mask_; }
    void setViewStyle(ViewStyle style);
    ViewStyle viewStyle() const { return style_; }
    // Reads the folder again, keeping the selection of files still there.
    void refresh();

    QStringList fileNames() const;        // listed, in order
    QStringList selectedFiles() const;    // full paths, in list order
    void selectFile(const QString &name, bool add = true);
    void clearSelection();

private:
    QString root_, mask_;
    ViewStyle style_ = ViewStyle::Details;
    QStandardItemModel *model_ = nullptr;
    QStackedWidget *stack_ = nullptr;
    QListView *icons_ = nullptr;
    QTreeView *details_ = nullptr;
    QItemSelectionModel *selection_ = nullptr;
    QFileSystemWatcher *watcher_ = nullptr;
};

class TFStdBelge : public TFSimple {
    Q_OBJECT
public:
    explicit TFStdBelge(QWidget *parent = nullptr);

    // The application's documents window, made when none exists.
    static TFStdBelge *Instance();

    ShellListView *SLV = nullptr;
    QWidget *rgtip = nullptr;
    QRadioButton *rgtipResim = nullptr, *rgtipListe = nullptr, *rgtipDetay = nullptr;
    QPushButton *BBEkle = nullptr, *BBSil = nullptr, *BBTara = nullptr;

    QString HedefDizin;       // the target folder, ending with "/"
    QString HdfFilterFileExt; // the list's file mask in shared-folder mode, else empty

    void FormShow() override;
    void BBSilClick();
    void BBTaraClick();
    void rgtipClick();

protected:
    void BtnPostClick() override;
    void BtnVazgecClick() override;

private:
    QButtonGroup *styles_ = nullptr;
};

class TFStdBelgeTara : public TFormML {
    Q_OBJECT
public:
    explicit TFStdBelgeTara(QWidget *parent = nullptr);

    QComboBox *CB_TARAYICISec = nullptr;
    QLabel *Label7 = nullptr;
    QPushButton *btntara = nullptr, *BtnAyar = nullptr, *btnkaydet = nullptr, *btnKapat = nullptr;
    QLineEdit *EFormAdi = nullptr;
    QTabWidget *PC = nullptr;
    QWidget *TabOnYuz = nullptr, *Tabokunan = nullptr;
    QScrollArea *HedefArea = nullptr;
    QLabel *Hedef = nullptr;
    QImage Image; // the scanned page

    // The source's settings chosen under "Ayar", used by the next scans.
    QString ScanMode, PaperSource;

    void FormShow() override;
    void FormClose(CloseAction &action) override;
    void RefreshScanners();
    void Label7Click() { RefreshScanners(); }
    void btntaraClick();
    void BtnAyarClick();
    void btnkaydetClick();
    void btnKapatClick() { close(); }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void fitImage();
};

} // namespace tov::stdforms
