#pragma once
// The report designer: the bands of the first page stacked on a scene with their text, picture
// and line objects (moved with the mouse), a property panel for the object or band chosen, the
// fields of the bound datasets (a double click adds a text showing the field), the report
// variables, page setup, and new/open/save in the folder the caller gives.
#include "ReportEngine.h"

#include <QDialog>
#include <functional>

class QGraphicsScene;
class QGraphicsView;
class QTableWidget;
class QTreeWidget;
class QLabel;

namespace tov::report {

class ReportDesigner : public QDialog {
    Q_OBJECT
public:
    // Edits the engine's layout in place; the engine's bound datasets give the field list.
    explicit ReportDesigner(ReportEngine &engine, QWidget *parent = nullptr);
    ~ReportDesigner() override;

    void setFolder(const QString &folder) { folder_ = folder; }
    void setFileName(const QString &path);
    const QString &fileName() const { return fileName_; }
    // Save goes to the handler instead of the file when one is set (a design kept in a table).
    using SaveHandler = std::function<bool(const Layout &layout)>;
    void setSaveHandler(SaveHandler handler) { saveHandler_ = std::move(handler); }

    // The commands of the tool bar, callable directly.
    void newLayout();
    bool openLayout(const QString &path);
    bool save();
    bool saveAs(const QString &path);
    Band &addBand(BandKind kind);
    ReportObject &addObject(ObjectKind kind, const QString &text = {});
    void addField(const QString &dataSet, const QString &field);
    bool removeSelected();
    void select(const QString &name);
    QString selectedName() const { return selected_; }
    // Sets one property of the selected object or band by its caption in the panel ("Metin",
    // "Sol", "Yükseklik", "Veri Kümesi", "Koşul" ...); false when there is no such property.
    bool setProperty(const QString &caption, const QString &value);
    QStringList propertyCaptions() const;
    void setVariable(const QString &name, const QString &value);
    bool isModified() const { return modified_; }

    QGraphicsScene *scene() const { return scene_; }

signals:
    void saved();

private:
    void rebuild();
    void fillProperties();
    void fillFields();
    void fillVariables();
    void markModified();
    void showError(const QString &text);
    Band *selectedBand();
    ReportObject *selectedObject();
    Band *targetBand();
    friend class DesignItem;
    void objectMoved(const QString &name, double left, double top);

    ReportEngine &engine_;
    QString folder_;
    QString fileName_;
    SaveHandler saveHandler_;
    QGraphicsScene *scene_ = nullptr;
    QGraphicsView *view_ = nullptr;
    QTableWidget *props_ = nullptr;
    QTreeWidget *fields_ = nullptr;
    QTableWidget *vars_ = nullptr;
    QLabel *status_ = nullptr;
    QString selected_;
    bool modified_ = false;
    bool filling_ = false;
};

} // namespace tov::report
