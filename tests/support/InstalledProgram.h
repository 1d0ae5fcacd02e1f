#pragma once

#include "controls/FormFormulasControls.h"
#include "data/DataModules.h"
#include "support/TestSupport.h"

#include <QString>
#include <QStringList>
#include <memory>

namespace korvante::app {
class FormulaProgram;
}

namespace korvante::test {

// A fresh installation made by the installation tool on drive D: of a scratch drive (so the embedded engine
// serves both databases), or in another Windows folder of it (under \\HOST\ with --server), with the program
// run in this process: scripted dialogs, a fixed clock, the session reset, and the executable path pointing at
// the installed program.
class InstalledProgram
{
public:
    explicit InstalledProgram(const QStringList& setupOptions = {}, const QString& windowsFolder = defaultFolder());
    ~InstalledProgram();
    InstalledProgram(const InstalledProgram&) = delete;
    InstalledProgram& operator=(const InstalledProgram&) = delete;

    // Whether the installation tool succeeded.
    bool isValid() const { return valid_; }

    // Creates DM, DM2 and the main window with these arguments after argument 0, then shows and activates it.
    // False when creating the window ended the program (exitCode() tells the code).
    bool start(const QStringList& arguments = {});
    int exitCode() const { return exitCode_; }

    app::FormulaProgram& program() { return *program_; }
    QWidget& window();
    data::TDM& dm() { return *dm_; }
    data::TDM2& dm2() { return *dm2_; }

    controls::FormFormulasControls& ui();

    // Lets queued events run (activation, focus, closing).
    void processEvents();

    test::ScriptedDialogs& dialogs() { return scope_.dialogs(); }
    test::FixedClock& clock() { return scope_.clock(); }
    ScratchDrive& drive() { return drive_; }
    // The native folder of the installed program and its Windows form ("D:\K\").
    QString nativeFolder() const;
    QString windowsFolder() const { return windowsFolder_; }
    static QString defaultFolder() { return QStringLiteral("D:\\K\\"); }

    // Runs a statement on the central or the temporary database on a connection of its own.
    void executeCentral(const QString& sql);
    void executeTemporary(const QString& sql);

private:
    void execute(const QString& databaseFolder, const QString& sql);

    ScratchDrive drive_;
    QString windowsFolder_;
    ScriptedDialogsScope scope_;
    bool valid_ = false;
    int exitCode_ = 0;
    std::unique_ptr<data::TDM> dm_;
    std::unique_ptr<data::TDM2> dm2_;
    std::unique_ptr<app::FormulaProgram> program_;
};

// Shows the window of a program just made and lets events run until its first activation has run; false when it
// did not within the time.
bool showAndAwaitActivation(app::FormulaProgram& program, int timeoutMs);

} // namespace korvante::test
