#pragma once

// The installation a benchmark works on, and the main that removes it before the program ends.
#include "support/InstalledProgram.h"

#include <QLineEdit>
#include <QPushButton>
#include <QStringList>
#include <benchmark/benchmark.h>
#include <memory>

namespace korvante::bench {

// Kept for the run and removed by runBenchmarks() before the program ends, while the database engine still runs:
// left to the static destructors, it outlived the engine and the process crashed on its way out.
inline std::unique_ptr<test::InstalledProgram>& installedProgram()
{
    static std::unique_ptr<test::InstalledProgram> program;
    return program;
}

// Made by the first call, with that call's options for the installation tool, on Qt's offscreen platform unless
// another was asked for.
inline test::InstalledProgram& installation(const QStringList& setupOptions)
{
    if (!installedProgram()) {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        installedProgram() = std::make_unique<test::InstalledProgram>(setupOptions);
    }
    return *installedProgram();
}

// Logs in as the demo installation's user, as a pharmacist does at the panel.
inline void logIn(test::InstalledProgram& p)
{
    p.ui().EditNome->setText(QStringLiteral("DEMO"));
    p.ui().EditSenhaU->setText(QStringLiteral("1234"));
    p.ui().BotOkSenha->click();
    p.processEvents();
}

inline int runBenchmarks(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    installedProgram().reset();
    return 0;
}

} // namespace korvante::bench
