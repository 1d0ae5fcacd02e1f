/*
 * Command-line entry point of the setup tool. It parses the arguments after the program name and
 * prints the usage text for the help action; otherwise it fills in the default program path, runs
 * install with its progress lines echoed to stdout, and prints a summary of the result. A
 * SetupError prints its message to stderr and exits with its own code; any other std::exception is
 * reported as unexpected and exits with FailedExitCode.
 */
#include "platform/Cp1252.h"
#include "tools/Setup.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTextStream>
#include <cstdio>

int main(int argc, char* argv[])
{
    QCoreApplication application(argc, argv);
    QTextStream out(stdout);
    QTextStream err(stderr);
    using namespace korvante::tools;
    try {
        QStringList arguments = QCoreApplication::arguments();
        // parseArguments expects only the arguments after the program name, so the first entry is
        // dropped.
        arguments.removeFirst();
        ParsedArguments parsed = parseArguments(arguments);
        if (parsed.action == ParsedArguments::Action::Help) {
            out << usage();
            return 0;
        }
        SetupOptions& options = parsed.options;
        // An empty program falls back to defaultProgram on this tool's own folder: the executable
        // beside it, else ../app.
        if (options.program.isEmpty())
            options.program = defaultProgram(QCoreApplication::applicationDirPath());

        QElapsedTimer timer;
        timer.start();
        // Qt::endl flushes each progress line, so lines appear while the install is still running.
        const Installation installation = install(options, [&](const QString& line) { out << line << Qt::endl; });
        // The elapsed milliseconds print with one decimal, e.g. 2345 ms gives "2.3 s"; centralFile
        // and temporaryFile are empty on a server, so their parenthesised part is left out.
        out << QStringLiteral("Instalação pronta em %1 s.\n").arg(timer.elapsed() / 1000.0, 0, 'f', 1)
            << QStringLiteral("  Pasta do programa: %1 (para o programa: %2)\n")
                   .arg(installation.nativeFolder, installation.programFolder)
            << QStringLiteral("  Programa:          %1\n").arg(installation.executable)
            << QStringLiteral("  Banco central:     %1").arg(installation.centralDatabase)
            << (installation.centralFile.isEmpty() ? QString() : QStringLiteral(" (%1)").arg(installation.centralFile))
            << '\n'
            << QStringLiteral("  Banco temporário:  %1").arg(installation.temporaryDatabase)
            << (installation.temporaryFile.isEmpty() ? QString()
                                                     : QStringLiteral(" (%1)").arg(installation.temporaryFile))
            << '\n'
            << QStringLiteral("  Estação:           %1 (%2)\n").arg(options.workstation, installation.workstationFolder)
            << QStringLiteral("  Usuário:           %1, senha %2\n")
                   .arg(korvante::platform::upperAscii(options.user), options.password);
        if (!installation.sharedGroup.isEmpty())
            out << QStringLiteral("  Acesso:            contas do grupo %1 (outra conta: usermod -aG %1 CONTA, e "
                                  "entrar de novo)\n")
                       .arg(installation.sharedGroup);
        if (installation.formulas > 0)
            out << QStringLiteral("  Fórmulas:          %1, com %2 itens; %3 componentes\n")
                       .arg(installation.formulas)
                       .arg(installation.items)
                       .arg(installation.components);
        return 0;
    } catch (const SetupError& error) {
        err << error.message() << Qt::endl;
        // Refusals give RefusedExitCode (2) and installation failures give FailedExitCode (1).
        return error.exitCode();
    } catch (const std::exception& error) {
        err << QStringLiteral("Erro inesperado: %1").arg(QString::fromLocal8Bit(error.what())) << Qt::endl;
        return FailedExitCode;
    }
}
