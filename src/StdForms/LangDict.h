#pragma once
// TFLangDict ("Langauge Dictionary"): the translators' editor of the dictionary table LANGDICT
// of the setup database, a standard list form. Besides editing rows its menu collects the texts
// of forms as untranslated rows, fills empty translations from the maker's central copy of the
// dictionary (connection dbTOVARIN) or sends local ones to it, asks the machine-translation
// service for the user's language, exchanges the dictionary as persisted-recordset XML, and
// folds rows whose Turkish texts differ only in letters and case into one.
#include "StdForms/StdDev.h"

#include <QPointer>

class QMenu;
class QMenuBar;

namespace tov::stdforms {

class TFLangDict : public TFStdDev {
    Q_OBJECT
public:
    explicit TFLangDict(QWidget *parent = nullptr);

    QMenuBar *StdMenu = nullptr;
    QMenu *Dier1 = nullptr;
    QAction *FormdakiKelimeleriEkle1 = nullptr, *SunucudanBul1 = nullptr, *AnaFormdakiKelimeleriEkle1 = nullptr,
            *DataModldekiKelimeleriEkle1 = nullptr, *XMLOlarakSakla1 = nullptr, *XMLdenGncelle1 = nullptr, *FixDictonary1 = nullptr,
            *SeiliOlanlarGoogledanevir1 = nullptr, *Seillikelimelerisunucudagncelle1 = nullptr;
    // The central copy of the dictionary.
    tov::core::TDDSet *tServer = nullptr;

    void FormCreate() override;

    void FormdakiKelimeleriEkle1Click();
    void DataModldekiKelimeleriEkle1Click();
    void AnaFormdakiKelimeleriEkle1Click();
    void SunucudanBul1Click();
    void Seillikelimelerisunucudagncelle1Click();
    void SeiliOlanlarGoogledanevir1Click();
    void XMLOlarakSakla1Click();
    void XMLdenGncelle1Click();
    void FixDictonary1Click();

    // The dictionary columns of a language, in the order the central copy is filled.
    static const QStringList &ServerLanguages();

private:
    // Runs for each selected row of the list (the current one when none is), positioned on it.
    void forEachSelected(const std::function<void()> &step);
    // The handlers that add words: refused in a Turkish session; the list is read again after.
    void addWords(const std::function<void()> &collect);
    // tServer filtered on the current row's Turkish text and read; true when it found a row.
    bool findOnServer();
};

// Opens the dictionary editor for form (remembered for "Formdaki Kelimeleri Ekle"); installed
// behind ShowLanguageDictionary (Ctrl+Alt+L of every form, the list forms' menu).
void OpenLanguageDictionary(QWidget *form);
// The form the editor was last opened for, while it exists.
QWidget *RememberedDictionaryForm();

// Adds every text of a form or data module to the dictionary as an untranslated UI text, as
// designed: a fresh copy of a registered form class is built bare and walked, so the texts are
// the Turkish ones and none of the instance's start-up work is repeated. A form of a class the
// openers do not know is walked itself, its shown texts taken back to their Turkish originals.
// Throws "Lütfen Önce Bir Dil Seçiniz." in a Turkish session.
void CollectFormWords(QObject *component);

// Registers TFLangDict with the openers and OpenLanguageDictionary behind ShowLanguageDictionary;
// the program entry calls it once.
void InstallLanguageDictionary();

} // namespace tov::stdforms
