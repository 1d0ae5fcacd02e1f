#pragma once

#include <QString>
#include <QStringList>
#include <functional>
#include <stdexcept>

namespace korvante::tools {

struct SetupOptions
{
    QString folder;  // the program folder, native
    QString program; // the program executable to copy; empty: the one built beside this tool
    bool server = false;
    bool demo = false;
    int generatedFormulas = 0;
    bool force = false;
    QString user = QStringLiteral("DEMO");
    QString password = QStringLiteral("1234");
    QString workstation = QStringLiteral("01");
    QString colour = QStringLiteral("16315375");
};

struct ParsedArguments
{
    enum class Action { Install, Help } action = Action::Install;
    SetupOptions options;
};

// Exit codes: a refused request (bad arguments, an unsuitable folder, an installation already there) and a
// failure while installing.
constexpr int RefusedExitCode = 2;
constexpr int FailedExitCode = 1;

// A request the tool refuses or a step that failed, with the message for the user.
class SetupError : public std::runtime_error
{
public:
    SetupError(const QString& message, int exitCode);
    const QString& message() const { return message_; }
    int exitCode() const { return exitCode_; }

private:
    QString message_;
    int exitCode_;
};

// The arguments after the program name; throws SetupError (RefusedExitCode) for a bad one.
ParsedArguments parseArguments(const QStringList& arguments);
QString usage();

// What an installation holds and where.
struct Installation
{
    QString programFolder;   // Windows form, ending in "\", as the program computes it
    QString nativeFolder;    // the same folder, native
    QString executable;      // native path of the copied program
    QString centralDatabase; // the database strings the program builds
    QString temporaryDatabase;
    QString centralFile; // native files of an embedded installation, empty on a server
    QString temporaryFile;
    QString workstationFolder; // native
    QString sharedGroup;       // the group whose accounts may use an installation made by root; empty otherwise
    QString lockFolder;        // the engine's lock folder handed to that group
    int components = 0;
    int formulas = 0;
    int items = 0;
};

// The configuration lines of KORVANTE.INI: the eight labels, values from column 50.
QStringList configurationLines(const SetupOptions& options, const QString& serverAddress);

// The ACESSO text that admits the user: 100 characters, character 18 has the code of the name's first
// upper-cased character plus 19 (mod 256).
QString accessText(const QString& userName);

// Makes the installation; `report` receives progress lines. Throws SetupError.
Installation install(const SetupOptions& options, const std::function<void(const QString&)>& report = {});

// The folder part of the program executable default: beside this tool, else ../app beside it.
QString defaultProgram(const QString& toolFolder);

} // namespace korvante::tools
