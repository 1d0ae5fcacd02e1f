/*
 * Reads KORVANTE.INI from the program folder into the session. Each line is split by column: the
 * first 48 characters are the label and up to 60 characters after one skipped column are the
 * value. The label is looked up in a table of settings. The matching entry stores the
 * blank-trimmed value in its session field, which cuts it further to that field's capacity. Only
 * the colour entry parses its value, falling back to the default colour with a message. A missing
 * or unreadable file shows a message and throws ProgramExit with exit code 0 or 1.
 */
#include "shell/Configuration.h"

#include "platform/Dialogs.h"
#include "platform/Files.h"
#include "platform/Paths.h"
#include "platform/ProgramExit.h"
#include "session/Session.h"

#include <functional>

namespace korvante::shell {

namespace {

struct Setting
{
    // Compared as a whole with a line's first 48 characters, so only a label of exactly that
    // length can match.
    const char* label;
    std::function<void(Session&, const QString& value, int lineNumber, const QString& file)> store;
};

void storeColour(Session& s, const QString& value, int lineNumber, const QString& file)
{
    // The encoding is 32-bit: system colours are 0xFF0000nn, stored as whole numbers that may read as
    // negative (-16777201) or as above 2^31 (4278190095).
    bool ok = false;
    // Base 10 only; an empty value or one with anything but an optional sign and digits sets ok to
    // false.
    const qlonglong number = value.toLongLong(&ok, 10);
    // The range accepts both the signed and the unsigned reading of a 32-bit value.
    if (!ok || number < -2147483648LL || number > 4294967295LL) {
        platform::dialogs().message(QStringLiteral("O valor da cor de fundo na linha %1 do arquivo %2 não é um "
                                                   "número inteiro: \"%3\". Será usada a cor padrão.")
                                        .arg(lineNumber)
                                        .arg(file, value));
        // As the message says, even when an earlier line gave a colour.
        s.BackgroundColour = DefaultBackgroundColour;
        return;
    }
    // The conversion wraps negatives modulo 2^32: -16777201 becomes 4278190095, that is
    // 0xFF00000F.
    s.BackgroundColour = std::uint32_t(number);
}

// A label repeated in the file is stored each time it appears, so its last line wins; a line with
// an unknown label is skipped.
const Setting settings[] = {
    {"IP DO SERVIDOR CENTRAL.........................:",
     [](Session& s, const QString& v, int, const QString&) { s.CentralServerAddress = v; }},
    {"IP DA ESTACAO DO USUARIO.......................:",
     [](Session& s, const QString& v, int, const QString&) { s.WorkstationAddress = v; }},
    {"IP DO BACKUP DO BD LOCAL (BKPPED)..............:",
     [](Session& s, const QString& v, int, const QString&) { s.LocalBackupAddress = v; }},
    {"COR DE FUNDO DAS TELAS.........................:", storeColour},
    {"LOG DE ATIVIDADES..............................:",
     [](Session& s, const QString& v, int, const QString&) { s.ActivityLogSetting = v; }},
    {"USAR PRECO PADRAO DAS FORMULAS PREDEFINIDAS....:",
     [](Session& s, const QString& v, int, const QString&) { s.UseDefaultFormulaPrice = v; }},
    {"LOG ATIVADO....................................:",
     [](Session& s, const QString& v, int, const QString&) { s.LogEnabledSetting = v; }},
    {"TEMPO PARA LOGOFF AUTOMATICO...................:",
     [](Session& s, const QString& v, int, const QString&) { s.AutoLogoffTime = v; }},
};

} // namespace

QString TrimBlanks(const QString& text)
{
    qsizetype start = 0;
    qsizetype end = text.size();
    // Only U+0020 is removed, so tabs stay; a text of blanks alone becomes empty.
    while (start < end && text.at(start) == u' ')
        ++start;
    while (end > start && text.at(end - 1) == u' ')
        --end;
    return text.mid(start, end - start);
}

void ReadConfiguration()
{
    Session& s = session();
    s.ProgramFolder = platform::programFolder();
    // The program folder holds at most 60 characters, and the path is cut to 72.
    const QString file = bounded<72>(s.ProgramFolder.text() + QStringLiteral("KORVANTE.INI"));

    if (!platform::fileExists(file)) {
        platform::dialogs().message(ConfigurationMissingMessage);
        // Thrown so that the guarded handler wrapper passes it on and the program ends rather than
        // continuing.
        throw platform::ProgramExit{0};
    }
    const std::optional<QStringList> lines = platform::readTextLines(file);
    if (!lines) {
        platform::dialogs().message(QStringLiteral("Não foi possível ler o arquivo de configuração %1. "
                                                   "Verifique as permissões do arquivo.")
                                        .arg(file));
        throw platform::ProgramExit{1};
    }

    ApplyConfigurationLines(s, *lines, file);
}

void ApplyConfigurationLines(Session& s, const QStringList& lines, const QString& file)
{
    int lineNumber = 0;
    for (const QString& line : lines) {
        ++lineNumber;
        const QString label = line.left(48);
        // Column 49 is skipped; a line of 49 characters or fewer gives an empty value, and
        // anything beyond 60 value characters is dropped.
        const QString value = line.mid(49, 60);
        for (const Setting& setting : settings) {
            if (label == QLatin1String(setting.label)) {
                // The first matching entry stores the value, and the search stops there.
                setting.store(s, TrimBlanks(value), lineNumber, file);
                break;
            }
        }
    }
}

} // namespace korvante::shell
