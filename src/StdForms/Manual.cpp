/*
 * Builds the record page for the topics of MANUAL and handles the picture in RESIM. The
 * constructor sets table and order, places the page at the top of Panel3 and binds each control to
 * its field through DataControls. Pasting and deleting a picture follow the same path: check the
 * dataset, go into edit when browsing, then change the field. Neither posts the record.
 */
#include "StdForms/Manual.h"
#include "platform/ui/Guard.h"

#include <QApplication>
#include <QBuffer>
#include <QClipboard>
#include <QFormLayout>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace tov::stdforms {

TFManual::TFManual(QWidget *parent) : TFStdAdo(parent)
{
    setObjectName(QStringLiteral("FManual"));
    setWindowTitle(QStringLiteral("Manual"));
    tDBG->eTableName = QStringLiteral("MANUAL");
    tDBG->eOrder = QStringLiteral("KONUNO");
    const std::pair<const char *, const char *> labels[] = {
        {"KONUNO", "Index"}, {"KONU", "Konu"}, {"SAYFANO", "Sayfa"}, {"METIN", "Metin"}, {"RESIM", "Resim"}};
    for (const auto &[field, label] : labels)
        dsDBG->setDisplayLabel(QString::fromLatin1(field), QString::fromLatin1(label));

    // The record page of the topic.
    auto *page = new QWidget(Panel3);
    page->setObjectName(QStringLiteral("PManual"));
    auto *form = new QFormLayout(page);
    const auto edit = [&](const char *name, const QString &label) {
        auto *e = new QLineEdit(page);
        e->setObjectName(QString::fromLatin1(name));
        form->addRow(label, e);
        return e;
    };
    DBEKonuNo = edit("DBEKonuNo", QStringLiteral("Index"));
    DBEKonu = edit("DBEKonu", QStringLiteral("Konu"));
    DBESayfa = edit("DBESayfa", QStringLiteral("Sayfa"));
    PCManual = new QTabWidget(page);
    PCManual->setObjectName(QStringLiteral("PCManual"));
    DBMMetin = new QPlainTextEdit(PCManual);
    DBMMetin->setObjectName(QStringLiteral("DBMMetin"));
    DBImage1 = new QLabel(PCManual);
    DBImage1->setObjectName(QStringLiteral("DBImage1"));
    DBImage1->setAlignment(Qt::AlignCenter);
    // A QLabel takes no focus by default and would get no key events. With this policy a click or
    // Tab reaches the picture, and the event filter then sees the Delete key.
    DBImage1->setFocusPolicy(Qt::StrongFocus);
    DBImage1->installEventFilter(this);
    PCManual->addTab(DBMMetin, QStringLiteral("Metin"));
    PCManual->addTab(DBImage1, QStringLiteral("Resim"));
    form->addRow(PCManual);
    // The cast is unchecked and needs Panel3 to have a QVBoxLayout. Index 0 puts the page first,
    // and stretch 1 lets it grow with the panel.
    static_cast<QVBoxLayout *>(Panel3->layout())->insertWidget(0, page, 1);

    RecordControls = new DataControls(tDBG, this);
    RecordControls->bind(DBEKonuNo, QStringLiteral("KONUNO"));
    RecordControls->bind(DBEKonu, QStringLiteral("KONU"));
    RecordControls->bind(DBESayfa, QStringLiteral("SAYFANO"));
    RecordControls->bind(DBMMetin, QStringLiteral("METIN"));
    RecordControls->bind(DBImage1, QStringLiteral("RESIM"));
    BitBtn22->setText(QStringLiteral("Hafızadan Al"));
}

// Despite its name this override deletes no row; it stores the clipboard's picture in the current
// record.
void TFManual::SatirSilClick()
{
    if (!tDBG->isActive())
        return;
    const QImage picture = QApplication::clipboard()->image();
    // A clipboard holding text or nothing gives a null image. Leaving here, before edit(), keeps
    // the record in browse state.
    if (picture.isNull())
        return;
    // A record already in edit or insert stays in that state, so its other pending changes are
    // kept.
    if (tDBG->state() == tov::db::DataSetState::Browse)
        tDBG->edit();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    // Whatever format the clipboard had, RESIM receives PNG bytes, which lose no picture detail.
    picture.save(&buffer, "PNG");
    tDBG->fieldByName(QStringLiteral("RESIM")).setValue(bytes);
}

void TFManual::DBImage1KeyUp(int key)
{
    if (key != Qt::Key_Delete || !tDBG->isActive() || tDBG->isEmpty())
        return;
    if (tDBG->state() == tov::db::DataSetState::Browse)
        tDBG->edit();
    tDBG->fieldByName(QStringLiteral("RESIM")).clear();
}

bool TFManual::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == DBImage1 && event->type() == QEvent::KeyRelease) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        // Qt does not support exceptions leaving an event handler, so the database work runs
        // inside guarded.
        tov::ui::guarded([&] { DBImage1KeyUp(key); });
    }
    // The key release is not consumed; the base form still gets it.
    return TFStdAdo::eventFilter(watched, event);
}

// Must run before an opener asks for the form by the name "TFManual".
void InstallManualForm() { RegisterFormClass(formClass<TFManual>(QStringLiteral("TFManual"))); }

} // namespace tov::stdforms
