#pragma once

#include "controls/FormFormulasControls.h"
#include "data/DataModules.h"

#include <QWidget>
#include <functional>
#include <memory>
#include <vector>

namespace korvante::data {
class DataSetModel;
class FieldLink;
} // namespace korvante::data

namespace korvante::catalogue {

// The main window (object name "FormFormulas"): it builds its controls (`ui`) and binds the data-aware ones to
// the data modules. Behaviour lives in the classes of each subsystem, wired to `ui` by each subsystem.
class TFormFormulas : public QWidget, public data::MainWindowHooks
{
    Q_OBJECT

public:
    TFormFormulas(data::TDM& dm, data::TDM2& dm2, QWidget* parent = nullptr);
    ~TFormFormulas() override;

    data::TDM& DM;
    data::TDM2& DM2;
    controls::FormFormulasControls ui;

    // Lifecycle handlers, set by the program entry: the first activation of the window, and a close request
    // (true vetoes it).
    std::function<void()> onFirstActivation;
    std::function<bool()> onCloseRequest;

    // MainWindowHooks
    void setLabel219Caption(const QString& caption) override;
    bool gradeFormulasHasFocus() const override;

    // The data bindings of the window, by control.
    data::FieldLink* fieldLink(const QWidget* control) const;
    data::DataSetModel* gradeCompformModel() const { return gradeCompformModel_; }
    data::DataSetModel* gradeFormulasModel() const { return gradeFormulasModel_; }
    data::DataSetModel* gridPesqItemModel() const { return gridPesqItemModel_; }

protected:
    bool event(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void bindData();

    std::vector<std::unique_ptr<data::FieldLink>> links_;
    data::DataSetModel* gradeCompformModel_ = nullptr;
    data::DataSetModel* gradeFormulasModel_ = nullptr;
    data::DataSetModel* gridPesqItemModel_ = nullptr;
    bool activated_ = false;
};

} // namespace korvante::catalogue
