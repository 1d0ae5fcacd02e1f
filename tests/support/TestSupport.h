#pragma once

#include "support/Doubles.h"

#include <QApplication>
#include <QByteArray>
#include <QString>
#include <QTemporaryDir>
#include <memory>
#include <optional>
#include <ostream>
#include <vector>

// Failed expectations show texts as text.
inline void PrintTo(const QString& text, std::ostream* out)
{
    *out << '"' << text.toStdString() << '"';
}

namespace korvante::test {

// The installation tool and the program: KORVANTE_SETUP_TOOL and KORVANTE_PROGRAM when set, otherwise the
// ones this build made.
QString setupToolPath();
QString programPath();

// The process's QApplication, made on first use and kept to the end (on the offscreen platform unless the
// environment chooses another).
QApplication& application();

// A short scratch folder under /tmp holding the folders of drives C: and D: and the UNC root, mapped through
// the environment for the lifetime of the object; the previous environment comes back on destruction.
class ScratchDrive
{
public:
    ScratchDrive();
    ~ScratchDrive();
    ScratchDrive(const ScratchDrive&) = delete;
    ScratchDrive& operator=(const ScratchDrive&) = delete;

    bool isValid() const { return dir_.isValid(); }
    // The native scratch folder.
    QString root() const;
    // The native path of a Windows-form path, as the program maps it.
    QString native(const QString& windowsPath) const;
    // The native folder of a drive letter: 'C' or 'D' ('c' and 'd' as well).
    QString drive(char letter) const;
    // The native folder standing for "\\".
    QString uncRoot() const;

private:
    struct SavedVariable
    {
        QByteArray name;
        std::optional<QByteArray> value;
    };

    QTemporaryDir dir_;
    std::vector<SavedVariable> saved_;
};

// Scripted dialogs, a fixed clock and a recording pause installed for the lifetime of the scope; the real
// ones come back after.
class ScriptedDialogsScope
{
public:
    ScriptedDialogsScope();
    ~ScriptedDialogsScope();
    ScriptedDialogsScope(const ScriptedDialogsScope&) = delete;
    ScriptedDialogsScope& operator=(const ScriptedDialogsScope&) = delete;

    test::ScriptedDialogs& dialogs() { return *dialogs_; }
    test::FixedClock& clock() { return *clock_; }
    test::RecordingPause& pause() { return *pause_; }

private:
    std::shared_ptr<test::ScriptedDialogs> dialogs_;
    std::shared_ptr<test::FixedClock> clock_;
    std::shared_ptr<test::RecordingPause> pause_;
};

} // namespace korvante::test
