#include "StdForms/TextFiles.h"
#include "core/SessionFixture.h"
#include "platform/text/CodePage.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDialog>
#include <QDir>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>

using namespace tov::stdforms;

namespace {

class TextFilesTest : public tov::test::SessionTest {};

TEST_P(TextFilesTest, ComboItemsComeFromTheOptFolderOrGoIntoIt)
{
    // Only in the program folder: copied into OPT and read (an older CP1254 file).
    writeBytes(file(QStringLiteral("cbOdaTipi.txt")), tov::text::encode(QStringLiteral("Tek Kişilik\r\nÇift Kişilik\r\n"), tov::text::CodePage::Cp1254));
    QComboBox types;
    types.setObjectName(QStringLiteral("cbOdaTipi"));
    types.addItem(QStringLiteral("tasarım"));
    LoadComboItems(&types);
    ASSERT_EQ(types.count(), 2);
    EXPECT_EQ(types.itemText(1), QStringLiteral("Çift Kişilik"));
    EXPECT_TRUE(QFile::exists(file(QStringLiteral("OPT/cbOdaTipi.txt"))));

    // Nowhere: the designed items are written for next time.
    QComboBox kinds;
    kinds.addItems({QStringLiteral("Giriş"), QStringLiteral("Çıkış")});
    LoadComboItems(&kinds, QStringLiteral("Hareket"));
    EXPECT_EQ(kinds.count(), 2);
    EXPECT_EQ(QString::fromUtf8(readBytes(file(QStringLiteral("OPT/Hareket.txt")))), QStringLiteral("Giriş\nÇıkış\n"));
    kinds.clear();
    LoadComboItems(&kinds, QStringLiteral("Hareket.txt"));
    EXPECT_EQ(kinds.itemText(0), QStringLiteral("Giriş"));
}

TEST_P(TextFilesTest, TheEditorWindowKeepsTheCodePageOfTheFile)
{
    const QString path = file(QStringLiteral("RPR/FOLYO.RPR"));
    QDir().mkpath(file(QStringLiteral("RPR")));
    writeBytes(path, tov::text::encode(QStringLiteral("Müşteri: {ADI}\n"), tov::text::CodePage::Cp1254));
    QPointer<QDialog> editor = OpenInNotepad(path);
    ASSERT_TRUE(editor);
    EXPECT_FALSE(editor->isModal());
    auto *text = editor->findChild<QPlainTextEdit *>(QStringLiteral("mmoText"));
    ASSERT_TRUE(text);
    EXPECT_EQ(text->toPlainText(), QStringLiteral("Müşteri: {ADI}\n"));
    text->setPlainText(QStringLiteral("Müşteri Adı: {ADI}\n"));
    editor->findChild<QPushButton *>(QStringLiteral("btnKaydet"))->click();
    EXPECT_EQ(readBytes(path), tov::text::encode(QStringLiteral("Müşteri Adı: {ADI}\n"), tov::text::CodePage::Cp1254));
    editor->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(editor.isNull());
}

TOV_ENGINE_TEST_SUITE(TextFilesTest);

} // namespace
