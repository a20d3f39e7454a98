#include "StdFormsFixture.h"
#include "StdForms/ConfirmMsgForm.h"
#include "StdForms/FormML.h"
#include "StdForms/FormOpeners.h"
#include "core/Params.h"

#include <QAction>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QShortcut>
#include <QToolBar>
#include <QVBoxLayout>

using namespace tov::core;
using namespace tov::stdforms;
using tov::test::processDeferredDeletes;
using tov::test::StdFormsTest;
using tov::ui::Answer;

namespace formml_test {

// The standard list form governs its own closing; so does whatever derives from it.
class TFStdDev : public TFormML {
    Q_OBJECT
};
class TFOdaListesi : public TFStdDev {
    Q_OBJECT
};

// A window of the program with a caption item as the standard list form has.
class TFOdaKarti : public TFormML {
    Q_OBJECT
public:
    TFOdaKarti()
    {
        setWindowTitle(QStringLiteral("Oda Kartı"));
        auto *layout = new QVBoxLayout(this);
        name = new QLabel(QStringLiteral("Müşteri Adı"), this);
        name->setToolTip(QStringLiteral("Konaklayanın adı"));
        layout->addWidget(name);
        save = new QPushButton(QStringLiteral("&Kaydet"), this);
        layout->addWidget(save);
        auto *bar = new QToolBar(this);
        caption = bar->addAction(QStringLiteral("Oda Listesi"));
        caption->setObjectName(QStringLiteral("mnuFormCaption"));
        layout->addWidget(bar);
    }
    QLabel *name;
    QPushButton *save;
    QAction *caption;
};

// Stands in for the rights editor: remembers how it was opened.
class TFYetkiTDev : public TFormML, public StdListForm {
    Q_OBJECT
public:
    TFYetkiTDev() { setWindowTitle(QStringLiteral("Yetki Tanımlama")); }
    static inline QString lastBaseFilter;
    bool isStdDev() const override { return true; }
    QString listFilter() const override { return filter; }
    void setListFilter(const QString &f) override { filter = f; }
    void setBaseFilter(const QString &f) override { lastBaseFilter = f; }
    void clearListCommandText() override {}
    QString listCommandText() const override { return {}; }
    bool reopenList() override { return true; }
    void repairListTable() override {}
    void closeList() override {}
    bool listIsEmpty() const override { return false; }
    bool listReadOnly() const override { return false; }
    bool listAllowsModify() const override { return true; }
    void insertRecord() override {}
    void editRecord() override {}
    void setRunsModal(bool) override {}
    void enterSelectionMode(const QString &) override {}
    QString filter;
};

} // namespace formml_test

using namespace formml_test;

namespace {

void ctrlShiftClick(QWidget *w)
{
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(2, 2), w->mapToGlobal(QPointF(2, 2)), Qt::LeftButton, Qt::LeftButton,
                      Qt::ControlModifier | Qt::ShiftModifier);
    QApplication::sendEvent(w, &press);
}

void pressShortcut(QWidget *form, const QKeySequence &keys)
{
    for (QShortcut *s : form->findChildren<QShortcut *>())
        if (s->key() == keys)
            QMetaObject::invokeMethod(s, "activated");
}

TEST(FormML, ClosingFreesTheFormButNotAStandardListForm)
{
    QPointer<TFormML> plain = TFormML::Create<TFormML>();
    plain->show();
    plain->close();
    processDeferredDeletes();
    EXPECT_TRUE(plain.isNull());

    for (TFormML *list : {static_cast<TFormML *>(TFormML::Create<TFStdDev>()), static_cast<TFormML *>(TFormML::Create<TFOdaListesi>())}) {
        QPointer<TFormML> kept = list;
        kept->show();
        kept->close();
        processDeferredDeletes();
        ASSERT_FALSE(kept.isNull()) << list->metaObject()->className();
        EXPECT_FALSE(kept->isVisible());
        delete kept;
    }
}

TEST(FormML, TheOpenerHearsWhenItsFormIsShownAndDestroyed)
{
    auto *opener = TFormML::Create<TFormML>();
    QList<QWidget *> shown, destroyed;
    opener->StdFormOnShow = [&](QWidget *f) { shown << f; };
    opener->StdFormOnDestroy = [&](QWidget *f) { destroyed << f; };

    auto *child = TFormML::Create<TFormML>();
    child->FCSRSender = opener;
    child->show();
    EXPECT_EQ(shown, QList<QWidget *>{child});
    child->close();
    processDeferredDeletes();
    EXPECT_EQ(destroyed, QList<QWidget *>{child});

    // Opened from a control of the opener: the opener's form hears it.
    auto *button = new QPushButton(opener);
    auto *second = TFormML::Create<TFormML>();
    second->FCSRSender = button;
    second->show();
    EXPECT_EQ(shown.size(), 2);
    EXPECT_EQ(shown.last(), second);
    second->release();
    EXPECT_EQ(destroyed.size(), 2);
    delete opener;
}

class FormMLTest : public StdFormsTest {};

TEST_P(FormMLTest, ShowingTranslatesTheFormAndTheRightsKeepTheTurkishCaption)
{
    dictionaryRow(0, QStringLiteral("Müşteri Adı"), QStringLiteral("Guest Name"));
    dictionaryRow(0, QStringLiteral("Oda Listesi"), QStringLiteral("Room List"));
    auto *turkishForm = TFormML::Create<TFOdaKarti>();
    turkishForm->show();
    EXPECT_EQ(turkishForm->name->text(), QStringLiteral("Müşteri Adı"));
    EXPECT_EQ(turkishForm->windowTitle(), QStringLiteral("Oda Listesi"));
    turkishForm->release();

    english();
    auto *form = TFormML::Create<TFOdaKarti>();
    form->show();
    EXPECT_EQ(form->name->text(), QStringLiteral("Guest Name"));
    EXPECT_TRUE(form->name->toolTip().isEmpty());
    EXPECT_EQ(form->save->text(), QStringLiteral("&Kaydet"));
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Room List"));
    EXPECT_EQ(form->RightsCaption(), QStringLiteral("Oda Listesi"));
    form->release();
}

TEST_P(FormMLTest, RelabellingStoresANewTranslationOnlyWhenItIsAsked)
{
    dictionaryRow(0, QStringLiteral("Müşteri Adı"), QStringLiteral("Guest"));
    struct Case {
        const char *language, *parameter;
        std::optional<QString> typed; // nothing: no question expected
        const char *stored;           // the English row afterwards
        const char *caption;          // the label afterwards
    };
    const Case cases[] = {
        {"tr", "1", std::nullopt, "Guest", "Müşteri Adı"},
        {"EN", "0", std::nullopt, "Guest", "Guest"},
        {"EN", "1", QStringLiteral("MUSTERI ADI"), "Guest", "Guest"}, // the Turkish text (its key) again
        {"EN", "1", QString(), "Guest", "Guest"},
        {"EN", "1", QStringLiteral("Guest Name"), "Guest Name", "Guest Name"},
    };
    for (const Case &c : cases) {
        ClearDictionaryCaches();
        LanguageCode = QString::fromLatin1(c.language);
        ForeignLanguage = LanguageCode != u"tr";
        if (ForeignLanguage)
            LoadDictionary();
        tov::core::SetParam(QStringLiteral("Language"), QStringLiteral("Etikete DblClick Ile Translation Gir"), QString::fromLatin1(c.parameter));
        auto *form = TFormML::Create<TFOdaKarti>();
        form->show();
        if (c.typed)
            script_.enter(*c.typed);
        const qsizetype before = script_.log().size();
        ctrlShiftClick(form->name);
        if (c.typed) {
            ASSERT_EQ(script_.log().size(), before + 1) << c.language << c.parameter;
            const auto &asked = script_.log().last();
            EXPECT_EQ(asked.kind, tov::ui::PromptKind::Text);
            EXPECT_EQ(asked.text, QStringLiteral("MUSTERI ADI"));
            EXPECT_EQ(asked.defaultValue, QStringLiteral("Guest"));
        } else {
            EXPECT_EQ(script_.log().size(), before) << c.language << c.parameter;
        }
        EXPECT_EQ(form->name->text(), QString::fromUtf8(c.caption)) << c.language << c.parameter;
        EXPECT_EQ(sdm().DBSetup.scalar(QStringLiteral("SELECT EN FROM LANGDICT WHERE TR='MUSTERI ADI'")).toString(), QString::fromUtf8(c.stored));
        form->release();
    }

    // A click without both keys is an ordinary click.
    auto *form = TFormML::Create<TFOdaKarti>();
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(2, 2), QPointF(2, 2), Qt::LeftButton, Qt::LeftButton, Qt::ControlModifier);
    QApplication::sendEvent(form->name, &press);
    EXPECT_TRUE(script_.problems().isEmpty());
    form->release();
}

TEST_P(FormMLTest, AMessageBoxIsRelabelledUnderTheMessagesKey)
{
    english();
    script_.enter(QStringLiteral("Delete the record?"));
    TFConfirmMsgForm *box = TFConfirmMsgForm::Prepare(TFConfirmMsgForm::Variant::Confirm, QStringLiteral("Kayıt silinsin mi?"));
    box->show();
    box->EtiketOku(box->lblmsg);
    EXPECT_EQ(script_.log().last().text, QStringLiteral("Kayıt silinsin mi?"));
    EXPECT_EQ(box->lblmsg->text(), QStringLiteral("Delete the record?"));
    EXPECT_EQ(sdm().DBSetup.scalar(QStringLiteral("SELECT EN FROM LANGDICT WHERE TYPE=1 AND TR='KAYIT SILINSIN MI?'")).toString(),
              QStringLiteral("Delete the record?"));
    box->release();
    EXPECT_EQ(MessageBoxText(QStringLiteral("Kayıt silinsin mi?")), QStringLiteral("Delete the record?"));
}

TEST_P(FormMLTest, TheRightsShortcutAsksTheSystemPasswordAndOpensTheEditorOnTheTurkishCaption)
{
    RegisterFormClass(formClass<TFYetkiTDev>(QStringLiteral("TFYetkiTDev")));
    tov::core::SetParam(QStringLiteral("Sistem"), QStringLiteral("Sistem Şifresi"), QStringLiteral("1453"));
    dictionaryRow(0, QStringLiteral("Oda Listesi"), QStringLiteral("Room List"));
    english();
    auto *form = TFormML::Create<TFOdaKarti>();
    form->show();
    ASSERT_EQ(form->windowTitle(), QStringLiteral("Room List"));

    script_.enter(QStringLiteral("1454")).answer(Answer::Ok);
    pressShortcut(form, QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_Y));
    EXPECT_TRUE(modal_.seen.isEmpty());
    EXPECT_EQ(script_.log().last().text, QStringLiteral("Bu İşlemi Yapmak İçin Yetkiniz Yok !"));

    TFYetkiTDev::lastBaseFilter.clear();
    modal_.then(tov::test::ModalScript::close(mrOk));
    script_.enter(QStringLiteral("1453"));
    pressShortcut(form, QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_Y));
    EXPECT_EQ(modal_.seen, QStringList{QStringLiteral("FYETKITDEV")});
    EXPECT_EQ(RightsTargetForm, QStringLiteral("Oda Listesi"));
    EXPECT_EQ(TFYetkiTDev::lastBaseFilter, QStringLiteral("(FORM='Oda Listesi' OR FORM='Oda Listesi Menu')"));
    EXPECT_EQ(modal_.unexpected, 0);
    form->release();
}

TOV_ENGINE_TEST_SUITE(FormMLTest);

} // namespace

#include "FormMLTest.moc"
