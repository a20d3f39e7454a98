/*
 * Holds five small dialogs: a check list, a number pad, a one-line prompt, the help window and a
 * TL/YTL converter. The first three only collect input, which stays in their widgets after accept
 * or reject. The help window derives two file names from its LDosya label, loads both files on
 * each show and writes them back on saving. The converter remembers which box last had the focus
 * and converts from that one to the other. The help window and the converter are also registered
 * by class name, so they can be created without their type being known.
 */
#include "StdForms/SmallDialogs.h"
#include "StdForms/FormOpeners.h"
#include "core/Messages.h"
#include "platform/grid/GridValue.h"
#include "platform/text/ProgramFolder.h"
#include "platform/ui/Guard.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLocale>
#include <QMenu>
#include <QTabWidget>
#include <QTextEdit>
#include <cmath>

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace tov::stdforms {

// The list starts empty and has to be filled from outside. SB1 ends with accept and BtnPost with
// reject, so the dialog's result tells whether the checked items are to be taken.
TFLCSecim::TFLCSecim(QWidget *parent) : TFormML(parent)
{
    setObjectName(QStringLiteral("FLCSecim"));
    setWindowTitle(QStringLiteral("Liste"));
    auto *layout = new QVBoxLayout(this);
    auto *box = new QGroupBox(QStringLiteral("Listeden Seçip Aktar Tuşuna Basınız"), this);
    auto *inner = new QVBoxLayout(box);
    CLB = new QListWidget(box);
    CLB->setObjectName(QStringLiteral("CLB"));
    inner->addWidget(CLB);
    layout->addWidget(box);
    CBTumu = new QCheckBox(QStringLiteral("&Tümünü Seç"), this);
    CBTumu->setObjectName(QStringLiteral("CBTumu"));
    layout->addWidget(CBTumu);
    auto *buttons = new QHBoxLayout;
    auto *sb1 = new QPushButton(QStringLiteral("Seçili Olanları &Aktar"), this);
    sb1->setObjectName(QStringLiteral("SB1"));
    sb1->setDefault(true);
    auto *post = new QPushButton(QStringLiteral("&Kapat"), this);
    post->setObjectName(QStringLiteral("BtnPost"));
    buttons->addStretch();
    buttons->addWidget(sb1);
    buttons->addWidget(post);
    layout->addLayout(buttons);
    tov::ui::connectGuarded(sb1, &QPushButton::clicked, this, [this] { SB1Click(); });
    tov::ui::connectGuarded(post, &QPushButton::clicked, this, [this] { BtnPostClick(); });
    // Connected to toggled and not clicked, so setting the box from code also checks or clears the
    // items.
    tov::ui::connectGuarded(CBTumu, &QCheckBox::toggled, this, [this] { CBTumuClick(); });
    resize(380, 420);
}

void TFLCSecim::SB1Click() { accept(); }
void TFLCSecim::BtnPostClick() { reject(); }

// Works in one direction and only on the items present now: changing a single item leaves CBTumu
// as it is, and items added later keep their own state.
void TFLCSecim::CBTumuClick()
{
    const Qt::CheckState state = CBTumu->isChecked() ? Qt::Checked : Qt::Unchecked;
    for (int i = 0; i < CLB->count(); ++i)
        CLB->item(i)->setCheckState(state);
}

TFRakamGir::TFRakamGir(QWidget *parent) : TFormML(parent)
{
    setObjectName(QStringLiteral("FRakamGir"));
    setWindowTitle(QStringLiteral("Sayı Girişi"));
    // Takes away only the two title bar buttons; the mask keeps the other window flags as they
    // were.
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint & ~Qt::WindowCloseButtonHint);
    auto *layout = new QVBoxLayout(this);
    edtTutar = new QLabel(this);
    edtTutar->setObjectName(QStringLiteral("edtTutar"));
    edtTutar->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    edtTutar->setFrameShape(QFrame::Panel);
    edtTutar->setMinimumHeight(36);
    QFont big = edtTutar->font();
    big.setPointSize(big.pointSize() + 6);
    edtTutar->setFont(big);
    layout->addWidget(edtTutar);
    auto *pad = new QGridLayout;
    // The captions in reading order, three to a row. Each caption is also the text its key
    // appends; CE takes the twelfth cell.
    const char *keys[] = {"7", "8", "9", "4", "5", "6", "1", "2", "3", "0", ","};
    int n = 0;
    for (const char *k : keys) {
        const QString caption = QString::fromLatin1(k);
        auto *b = new QPushButton(caption, this);
        // n is raised here, before the position is worked out, so names count from 1 and cells
        // from 0. Key "5" is the fifth: cxButton5 in row 4 / 3 = 1, column 4 % 3 = 1. Key "0" is
        // the tenth and opens row 3.
        b->setObjectName(QStringLiteral("cxButton%1").arg(++n));
        pad->addWidget(b, (n - 1) / 3, (n - 1) % 3);
        // caption is captured by value because the loop's string is gone by the time of a click.
        tov::ui::connectGuarded(b, &QPushButton::clicked, this, [this, caption] { cxButton1Click(caption); });
    }
    auto *ce = new QPushButton(QStringLiteral("CE"), this);
    ce->setObjectName(QStringLiteral("cxButton12"));
    pad->addWidget(ce, 3, 2);
    tov::ui::connectGuarded(ce, &QPushButton::clicked, this, [this] { cxButton12Click(); });
    layout->addLayout(pad);
    auto *bottom = new QHBoxLayout;
    auto *quit = new QPushButton(QStringLiteral("Çık"), this);
    quit->setObjectName(QStringLiteral("BtnCik"));
    auto *go = new QPushButton(QStringLiteral("Devam"), this);
    go->setObjectName(QStringLiteral("BtnDevam"));
    go->setDefault(true);
    bottom->addWidget(quit);
    bottom->addWidget(go);
    layout->addLayout(bottom);
    connect(quit, &QPushButton::clicked, this, &QDialog::reject);
    connect(go, &QPushButton::clicked, this, &QDialog::accept);
}

void TFRakamGir::showEvent(QShowEvent *event)
{
    // Cleared on showing and not on closing, so the number can still be read after the dialog ends
    // and a reused dialog starts empty.
    edtTutar->clear();
    TFormML::showEvent(event);
}

// The number is built as text with a decimal comma: 1, 2, comma and 5 give "12,5". Turning it into
// a value is left to whoever reads edtTutar.
void TFRakamGir::cxButton1Click(const QString &caption) { edtTutar->setText(edtTutar->text() + caption); }
void TFRakamGir::cxButton12Click() { edtTutar->clear(); }

// The typed text stays in EBilgi and is not checked here. GBBaslik is made without a title, so the
// question has to be set from outside.
TFBilgiSor::TFBilgiSor(QWidget *parent) : TFormML(parent)
{
    setObjectName(QStringLiteral("FBilgiSor"));
    setWindowTitle(QStringLiteral("Bilgi Giriş"));
    auto *layout = new QVBoxLayout(this);
    GBBaslik = new QGroupBox(this);
    GBBaslik->setObjectName(QStringLiteral("GBBaslik"));
    auto *inner = new QVBoxLayout(GBBaslik);
    EBilgi = new QLineEdit(GBBaslik);
    EBilgi->setObjectName(QStringLiteral("EBilgi"));
    inner->addWidget(EBilgi);
    layout->addWidget(GBBaslik);
    auto *buttons = new QHBoxLayout;
    BtnPost = new QPushButton(QStringLiteral("&Tamam"), this);
    BtnPost->setObjectName(QStringLiteral("BtnPost"));
    BtnPost->setDefault(true);
    BtnVazgec = new QPushButton(QStringLiteral("&Vazgeç"), this);
    BtnVazgec->setObjectName(QStringLiteral("BtnVazgec"));
    buttons->addStretch();
    buttons->addWidget(BtnPost);
    buttons->addWidget(BtnVazgec);
    layout->addLayout(buttons);
    connect(BtnPost, &QPushButton::clicked, this, &QDialog::accept);
    connect(BtnVazgec, &QPushButton::clicked, this, &QDialog::reject);
    resize(360, 130);
}

// ---------------------------------------------------------------- TFHelp

namespace {

// A file that is missing or cannot be opened reads as empty text, so a form without a manual
// simply shows an empty page.
QString readText(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

// Replaces the whole file. The text goes out as UTF-8, which is what readText expects.
void writeText(const QString &path, const QString &text)
{
    QFile f(path);
    if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        f.write(text.toUtf8());
}

// Joined without a separator, so it relies on programFolder() ending in one.
QString helpFolder() { return tov::text::programFolder() + QStringLiteral("Help/"); }

} // namespace

TFHelp::TFHelp(QWidget *parent) : TFormML(parent)
{
    setObjectName(QStringLiteral("FHelp"));
    setWindowTitle(QStringLiteral("Help"));
    setModal(false);
    auto *layout = new QVBoxLayout(this);
    LDosya = new QLabel(this);
    LDosya->setObjectName(QStringLiteral("LDosya"));
    layout->addWidget(LDosya);
    PC = new QTabWidget(this);
    PC->setObjectName(QStringLiteral("PC"));
    HelpText = new QTextEdit(PC);
    HelpText->setObjectName(QStringLiteral("HelpText"));
    // The files hold plain text, so formatting is dropped on pasting instead of being lost on
    // saving.
    HelpText->setAcceptRichText(false);
    HelpText->setReadOnly(true);
    KullaniciText = new QTextEdit(PC);
    KullaniciText->setObjectName(QStringLiteral("KullaniciText"));
    KullaniciText->setAcceptRichText(false);
    PC->addTab(HelpText, QStringLiteral("Manual"));
    PC->addTab(KullaniciText, QStringLiteral("User Notes"));
    layout->addWidget(PC, 1);
    auto *buttons = new QHBoxLayout;
    BtnKapat = new QPushButton(QStringLiteral("&Close"), this);
    BtnKapat->setObjectName(QStringLiteral("BtnKapat"));
    buttons->addStretch();
    buttons->addWidget(BtnKapat);
    layout->addLayout(buttons);

    Kaydet = new QAction(QStringLiteral("Kaydet"), this);
    Kaydet->setObjectName(QStringLiteral("Kaydet"));
    Yazlabilir1 = new QAction(QStringLiteral("Yazılabilir Yap"), this);
    Yazlabilir1->setObjectName(QStringLiteral("Yazlabilir1"));
    // Both editors share the same two actions, in a menu that replaces the standard one. Each
    // lambda keeps its own edit to turn the click position into a screen position.
    for (QTextEdit *edit : {HelpText, KullaniciText}) {
        edit->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(edit, &QWidget::customContextMenuRequested, this, [this, edit](const QPoint &at) {
            QMenu menu(this);
            menu.addAction(Kaydet);
            menu.addAction(Yazlabilir1);
            menu.exec(edit->mapToGlobal(at));
        });
    }
    tov::ui::connectGuarded(BtnKapat, &QPushButton::clicked, this, [this] { BtnKapatClick(); });
    tov::ui::connectGuarded(Kaydet, &QAction::triggered, this, [this] { KaydetClick(); });
    tov::ui::connectGuarded(Yazlabilir1, &QAction::triggered, this, [this] { Yazlabilir1Click(); });
    resize(520, 420);
}

QString TFHelp::manualFile() const
{
    // The name comes from a form; only a bare file name reaches the disk.
    const QString name = QFileInfo(LDosya->text().trimmed().replace(u'\\', u'/')).fileName();
    // Turning backslashes into slashes lets fileName() cut at either kind: "a\FSimple" gives
    // "FSimple" in the help folder. An empty name gives an empty path, which the callers take as
    // nothing to read or write.
    return name.isEmpty() ? QString() : helpFolder() + name;
}

QString TFHelp::notesFile() const
{
    // The notes lie beside the manual with "Ek" added to the name: FSimple and FSimpleEk.
    const QString manual = manualFile();
    return manual.isEmpty() ? QString() : manual + QStringLiteral("Ek");
}

void TFHelp::FormShow()
{
    TFormML::FormShow();
    // Creates the folder on first use, so that a later save has somewhere to write; an existing
    // folder is left alone.
    QDir().mkpath(helpFolder());
    // Cleared first, so that a show without a file name does not keep the previous form's text.
    HelpText->clear();
    if (const QString manual = manualFile(); !manual.isEmpty())
        HelpText->setPlainText(readText(manual));
    // Takes back what Yazlabilir1Click allowed: the manual is writable only until the next show.
    HelpText->setReadOnly(true);
    KullaniciText->clear();
    if (const QString notes = notesFile(); !notes.isEmpty())
        KullaniciText->setPlainText(readText(notes));
    // Loaded text is no edit by the user. BtnKapatClick asks its question only for changes made
    // after this point.
    KullaniciText->document()->setModified(false);
    PC->setCurrentIndex(0);
}

void TFHelp::FormClose(CloseAction &action)
{
    TFormML::FormClose(action);
    // Set after the base call so that it stands. The window object survives closing, and FormShow
    // reloads both texts the next time.
    action = CloseAction::Hide;
}

// Saves the manual and the notes together after one question; declining writes neither. This is
// the only place where the manual is written.
void TFHelp::KaydetClick()
{
    if (!tov::core::AskConfirm(QStringLiteral("Değişiklikler Kaydedilecektir; Emin misiniz ?")))
        return;
    if (const QString manual = manualFile(); !manual.isEmpty())
        writeText(manual, HelpText->toPlainText());
    saveNotes();
}

void TFHelp::Yazlabilir1Click() { HelpText->setReadOnly(false); }

void TFHelp::saveNotes()
{
    if (const QString notes = notesFile(); !notes.isEmpty())
        writeText(notes, KullaniciText->toPlainText());
    // With the flag cleared, closing right after a save does not ask again.
    KullaniciText->document()->setModified(false);
}

// Declining keeps the window open with the edits in place; it does not discard them. Unchanged
// notes raise no question but are still written. Edits to the manual are not saved here.
void TFHelp::BtnKapatClick()
{
    if (KullaniciText->document()->isModified()
        && !tov::core::AskConfirm(QStringLiteral("Kullanıcı Notlarında Yaptığınız Değişiklikler Kaydedilecektir; Emin misiniz ?")))
        return;
    saveNotes();
    done(mrOk);
}

// ---------------------------------------------------------------- TFYTLCevir

namespace {

const QLocale &turkish()
{
    static const QLocale locale(QLocale::Turkish, QLocale::Turkey);
    return locale;
}

// "1.234.567", "1234567", "2,5", "2.5": a typed amount; nothing when it is no number.
std::optional<double> typedAmount(QString text)
{
    text.remove(u' ');
    // An empty box counts as zero, so converting it gives an amount and not an error.
    if (text.isEmpty())
        return 0.0;
    bool ok = false;
    // Turkish rules must come first: they read "1.234" as 1234, where the C locale would make it
    // 1.234. "2.5" is no valid grouping in Turkish, so it falls through to the C locale and gives
    // 2.5.
    double v = turkish().toDouble(text, &ok);
    if (!ok)
        v = QLocale::c().toDouble(text, &ok);
    return ok ? std::optional<double>(v) : std::nullopt;
}

QString shownAmount(double value) { return tov::grid::formatNumber(QStringLiteral("#,###.##"), value, turkish()); }

} // namespace

// Ten thousand TL make one kurus, and half a kurus or more rounds up. 1234567 leaves a rest of
// 4567 and gives 123; 1235000 leaves 5000 and gives 124. Working in whole numbers keeps large
// amounts exact.
qint64 TFYTLCevir::TLToYTLKurus(qint64 tl)
{
    const qint64 rest = tl % 10000;
    return (tl - rest) / 10000 + (rest >= 5000 ? 1 : 0);
}

TFYTLCevir::TFYTLCevir(QWidget *parent) : TFormML(parent)
{
    setObjectName(QStringLiteral("FYTLCevir"));
    setWindowTitle(QStringLiteral("TL-YTL Dönüsüm"));
    auto *layout = new QGridLayout(this);
    ETL = new QLineEdit(this);
    ETL->setObjectName(QStringLiteral("ETL"));
    EYTL = new QLineEdit(this);
    EYTL->setObjectName(QStringLiteral("EYTL"));
    for (QLineEdit *e : {ETL, EYTL}) {
        e->setAlignment(Qt::AlignRight);
        // The filter is how the dialog learns of focus changes and Enter in the two boxes without
        // a line edit class of its own.
        e->installEventFilter(this);
    }
    auto *tl = new QLabel(QStringLiteral("TL"), this);
    tl->setBuddy(ETL);
    auto *ytl = new QLabel(QStringLiteral("YTL"), this);
    ytl->setBuddy(EYTL);
    Btncevir = new QPushButton(QStringLiteral("Çevir"), this);
    Btncevir->setObjectName(QStringLiteral("Btncevir"));
    Btncevir->setFocusPolicy(Qt::NoFocus); // the box with the focus tells the direction
    BitBtn1 = new QPushButton(QStringLiteral("&Kapat"), this);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    layout->addWidget(tl, 0, 0);
    layout->addWidget(ETL, 0, 1);
    layout->addWidget(ytl, 1, 0);
    layout->addWidget(EYTL, 1, 1);
    layout->addWidget(Btncevir, 2, 0);
    layout->addWidget(BitBtn1, 2, 1);
    tov::ui::connectGuarded(Btncevir, &QPushButton::clicked, this, [this] { BtncevirClick(); });
    connect(BitBtn1, &QPushButton::clicked, this, &QDialog::accept);
}

bool TFYTLCevir::eventFilter(QObject *watched, QEvent *event)
{
    // Only the two boxes are watched, so moving to the close button leaves the last direction in
    // force.
    if (event->type() == QEvent::FocusIn)
        fromTL_ = watched == ETL;
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            fromTL_ = watched == ETL;
            // Guarded because an exception must not escape through Qt's event delivery. Returning
            // true afterwards keeps Enter from the dialog, where it could press a button.
            tov::ui::guarded([this] { BtncevirClick(); });
            return true;
        }
    }
    return TFormML::eventFilter(watched, event);
}

void TFYTLCevir::BtncevirClick()
{
    QLineEdit *from = fromTL_ ? ETL : EYTL;
    const std::optional<double> amount = typedAmount(from->text());
    // This call has to leave the function, since the lines below dereference amount.
    if (!amount)
        tov::core::StopWithError(QStringLiteral("Geçerli bir tutar giriniz."));
    if (fromTL_) {
        // Any fraction of a TL is cut off before the conversion. "1.234.567" becomes 123 kurus and
        // is shown as 1.23 YTL in Turkish notation.
        const qint64 kurus = TLToYTLKurus(qint64(std::trunc(*amount)));
        EYTL->setText(shownAmount(double(kurus) / 100.0));
    } else {
        // Rounding absorbs binary error: 1.15 * 100.0 comes out just below 115, and cutting it off
        // would lose a kurus.
        const qint64 kurus = std::llround(*amount * 100.0);
        ETL->setText(shownAmount(double(YTLKurusToTL(kurus))));
    }
    // Back to the source box with its text selected, so the next amount typed replaces the old one
    // and the direction stays the same.
    from->setFocus();
    from->selectAll();
}

namespace {
// The variable exists only so that its initialiser runs during static initialisation. ShowFormHelp
// finds the help window under the name "TFHelp" given here, so the two spellings must agree.
const bool registered = [] {
    RegisterFormClass(formClass<TFHelp>(QStringLiteral("TFHelp")));
    RegisterFormClass(formClass<TFYTLCevir>(QStringLiteral("TFYTLCevir")));
    return true;
}();
} // namespace

} // namespace tov::stdforms
