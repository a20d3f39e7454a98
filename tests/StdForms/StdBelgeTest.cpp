#include "StdFormsFixture.h"

#include "StdForms/StdBelge.h"
#include "core/Counters.h"
#include "platform/scan/Scanner.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>

using namespace tov::core;
using namespace tov::stdforms;
using tov::test::ModalScript;
using tov::test::StdFormsTest;

namespace {

// A scanner on the desk: one page with a white border, or nothing when the cover is open, or
// a source that cannot be reached.
class DeskScanner : public tov::scan::ScannerBackend {
public:
    enum class Behaviour { Page, Nothing, Unreachable };
    Behaviour behaviour = Behaviour::Page;
    QStringList names{QStringLiteral("Masa Tarayıcı")};
    tov::scan::AcquireSettings lastSettings;

    QStringList sources() override { return names; }
    QImage acquire(const QString &source, const tov::scan::AcquireSettings &settings) override
    {
        lastSettings = settings;
        if (behaviour == Behaviour::Unreachable)
            throw tov::scan::ScanError(QStringLiteral("Tarayıcı açılamadı: ") + source);
        if (behaviour == Behaviour::Nothing)
            return {};
        QImage page(200, 100, QImage::Format_RGB32);
        page.fill(Qt::white);
        QPainter(&page).fillRect(QRect(20, 10, 50, 40), Qt::darkBlue);
        return page;
    }
    tov::scan::SourceChoices choices(const QString &) override { return {{QStringLiteral("Color"), QStringLiteral("Gray")}, {}}; }
};

struct ScopedScanner {
    explicit ScopedScanner(tov::scan::ScannerBackend &b) : previous(tov::scan::setScanner(&b)) {}
    ~ScopedScanner() { tov::scan::setScanner(previous); }
    tov::scan::ScannerBackend *previous;
};

} // namespace

class StdBelgeTest : public StdFormsTest {
protected:
    void SetUp() override
    {
        StdFormsTest::SetUp();
        if (IsSkipped())
            return;
        sdm();
        folder = QDir::cleanPath(home_.path()) + QStringLiteral("/BELGELER/FCARI/57/");
        source = QDir::cleanPath(home_.path()) + QStringLiteral("/gelen/");
        QDir().mkpath(source);
    }
    void file(const QString &path, const QByteArray &bytes = "x")
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    TFStdBelge *documents(const QString &mask = {})
    {
        TFStdBelge *d = TFStdBelge::Instance();
        d->HedefDizin = folder;
        d->HdfFilterFileExt = mask;
        d->show();
        return d;
    }
    QString folder, source;
};

// Adding copies the chosen file into the record's folder under its own name; in shared-folder
// mode only names beginning with the number are listed.
TEST_P(StdBelgeTest, AddingCopiesIntoTheFolderAndTheMaskShowsTheRecordsFiles)
{
    file(source + QStringLiteral("report.pdf"), "%PDF");
    TFStdBelge *d = documents();
    EXPECT_TRUE(QFileInfo(folder).isDir());
    script_.enter(source + QStringLiteral("report.pdf"));
    d->BBEkle->click();
    EXPECT_TRUE(QFile::exists(folder + QStringLiteral("report.pdf")));
    EXPECT_EQ(d->SLV->fileNames(), QStringList{QStringLiteral("report.pdf")});
    const auto asked = script_.log().last();
    EXPECT_EQ(asked.caption, QStringLiteral("Dosyayı Seçiniz"));
    EXPECT_TRUE(asked.filter.startsWith(QStringLiteral("Word Belge|*.doc*|"))) << asked.filter.toStdString();

    file(folder + QStringLiteral("57_fatura.jpg"));
    file(folder + QStringLiteral("570_baska.jpg"));
    file(folder + QStringLiteral("12_diger.jpg"));
    d->HdfFilterFileExt = QStringLiteral("57*");
    d->FormShow();
    EXPECT_EQ(d->SLV->fileNames(), (QStringList{QStringLiteral("570_baska.jpg"), QStringLiteral("57_fatura.jpg")}));

    // The view styles switch; the list stays.
    d->rgtipResim->click();
    EXPECT_EQ(d->SLV->viewStyle(), ShellListView::ViewStyle::Icons);
    d->rgtipListe->click();
    EXPECT_EQ(d->SLV->viewStyle(), ShellListView::ViewStyle::List);
    EXPECT_EQ(d->SLV->fileNames().size(), 2);
    d->close();
}

// Deleting asks once per selected file; No keeps that file.
TEST_P(StdBelgeTest, DeletingAsksForEachSelectedFile)
{
    QDir().mkpath(folder);
    for (const char *name : {"a.txt", "b.txt", "c.txt"})
        file(folder + QString::fromLatin1(name));
    TFStdBelge *d = documents();
    for (const char *name : {"a.txt", "b.txt", "c.txt"})
        d->SLV->selectFile(QString::fromLatin1(name));
    script_.answer(tov::ui::Answer::Yes).answer(tov::ui::Answer::No).answer(tov::ui::Answer::Yes);
    d->BBSil->click();
    EXPECT_EQ(script_.pending(), 0);
    int asked = 0;
    for (const auto &r : script_.log())
        if (r.text == u"Seçilen dosya silinecektir emin misiniz?" && r.caption == u"Dikkat")
            ++asked;
    EXPECT_EQ(asked, 3);
    EXPECT_EQ(d->SLV->fileNames(), QStringList{QStringLiteral("b.txt")});
    d->close();
}

// A scan is cut to its content, named after the counter and saved as JPEG into the documents'
// folder after asking; without a source or a name the window says what is missing.
TEST_P(StdBelgeTest, AScanIsNamedAfterTheCounterAndSavedIntoTheFolder)
{
    DeskScanner desk;
    ScopedScanner use(desk);
    documents();
    auto *scan = TFormML::Create<TFStdBelgeTara>();
    scan->show();
    EXPECT_EQ(scan->CB_TARAYICISec->currentText(), QStringLiteral("Masa Tarayıcı"));

    scan->btnkaydet->click();
    EXPECT_EQ(script_.exceptions().value(0), QStringLiteral("Önce Form Adını Giriniz !"));

    scan->btntara->click();
    EXPECT_EQ(desk.lastSettings.resolution, 100);
    EXPECT_EQ(scan->Image.size(), QSize(50, 40));
    EXPECT_EQ(scan->EFormAdi->text(), QStringLiteral("Form100001"));
    if (GetParam() == tov::db::Engine::SQLite)
        EXPECT_TRUE(tov::test::saveScreenshot(scan, QStringLiteral("StdBelgeTara.png")));

    script_.answer(tov::ui::Answer::No);
    scan->btnkaydet->click();
    EXPECT_FALSE(QFile::exists(folder + QStringLiteral("Form100001.jpg")));
    script_.answer(tov::ui::Answer::Yes);
    scan->btnkaydet->click();
    const QImage saved(folder + QStringLiteral("Form100001.jpg"));
    EXPECT_EQ(saved.size(), QSize(50, 40));

    // A name typed with a path stays in the folder.
    scan->EFormAdi->setText(QStringLiteral("../../kacak"));
    script_.answer(tov::ui::Answer::Yes);
    scan->btnkaydet->click();
    EXPECT_FALSE(QFile::exists(QDir::cleanPath(folder + QStringLiteral("../../kacak.jpg"))));

    // The cover open: nothing changes.
    desk.behaviour = DeskScanner::Behaviour::Nothing;
    scan->EFormAdi->setText(QStringLiteral("Kalsin"));
    scan->btntara->click();
    EXPECT_EQ(scan->EFormAdi->text(), QStringLiteral("Kalsin"));
    EXPECT_EQ(scan->Image.size(), QSize(50, 40));

    // The scanner gone: its message, the window stays.
    desk.behaviour = DeskScanner::Behaviour::Unreachable;
    scan->btntara->click();
    EXPECT_TRUE(script_.exceptions().last().startsWith(QStringLiteral("Tarayıcı açılamadı"))) << script_.exceptions().last().toStdString();

    desk.names.clear();
    scan->RefreshScanners();
    scan->btntara->click();
    EXPECT_EQ(script_.exceptions().last(), QStringLiteral("Önce Tarayıcı veya KamerayıSeçiniz"));
    EXPECT_TRUE(scan->isVisible());
    scan->close();
    TFStdBelge::Instance()->close();
}

// The settings chosen under "Ayar" go with the next scans.
TEST_P(StdBelgeTest, SettingsChosenGoWithTheNextScan)
{
    DeskScanner desk;
    ScopedScanner use(desk);
    documents();
    auto *scan = TFormML::Create<TFStdBelgeTara>();
    scan->show();
    modal_.then([](QWidget *w) {
        if (auto *mode = w->findChild<QComboBox *>(QStringLiteral("CBMode")))
            mode->setCurrentText(QStringLiteral("Gray"));
        ModalScript::close(QDialog::Accepted)(w);
    });
    scan->BtnAyar->click();
    EXPECT_EQ(scan->ScanMode, QStringLiteral("Gray"));
    scan->btntara->click();
    EXPECT_EQ(desk.lastSettings.mode, QStringLiteral("Gray"));
    scan->close();
    TFStdBelge::Instance()->close();
}

TOV_ENGINE_TEST_SUITE(StdBelgeTest);
