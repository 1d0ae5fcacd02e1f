/*
 * Builds a working installation of the formula program from command-line options: parseArguments
 * turns the arguments into SetupOptions, and install checks them, resolves the folder into the
 * Windows-style path the program uses, and refuses before writing anything if it would overwrite
 * what this tool did not make. It then takes the installation lock and writes KORVANTE.INI. build
 * prepares the engine root, creates both databases with their schema and seed rows, and copies the
 * executable. When run as administrator, it opens the result to the shared group. Refusals and
 * failures are both SetupError, told apart by exit code; failures after the configuration is
 * written also carry a hint that the installation is incomplete.
 */
#include "tools/Setup.h"

#include "data/Connections.h"
#include "data/Credential.h"
#include "data/Schema.h"
#include "driver/Attachment.h"
#include "driver/FirebirdDriver.h"
#include "platform/Cp1252.h"
#include "platform/Files.h"
#include "platform/InstallationLock.h"
#include "platform/Paths.h"
#include "platform/Sharing.h"
#include "tools/DemoData.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

namespace korvante::tools {

using driver::Value;

namespace {

// Checked against programFolder, the Windows form with its trailing backslash, because the program
// cuts its own folder path at this length and would then miss KORVANTE.INI.
constexpr int MaxProgramFolder = 60;
// Counted on the upper-cased name, which is the form that is encoded and stored.
constexpr int MaxUserName = 15;
constexpr int MaxPassword = 6;
// Upper bound for --formulas, checked in parseArguments; it fits in an int, so toInt can report
// it.
constexpr int MaxGeneratedFormulas = 10'000'000;

// The range the program reads the colour in: 32-bit, whether written as signed or unsigned.
constexpr qlonglong MinColour = -2147483648LL;
// Allowing both signs lets "-1" and "4294967295" each pass, while "4294967296" is refused even
// though its ten digits fit qlonglong.
constexpr qlonglong MaxColour = 4294967295LL;

// driver::writeFirebirdRoot's configuration in <folder>/firebird.
const QString FirebirdConfiguration = QStringLiteral("firebird.conf");

// Appended only to failures raised after KORVANTE.INI is written, since by then part of an
// existing installation may already be replaced.
const QString IncompleteHint =
    QStringLiteral("A instalação ficou incompleta; corrija o problema e repita com --force.");

// These credentials are used by parametersFor for every attach and create, on a server as well as
// the embedded engine.
const QString DatabaseUser = QStringLiteral("SYSDBA");
const QString DatabasePassword = QStringLiteral("pinecrest");

// Refusals mean nothing was changed; callers tell them apart from failures by the exit code
// carried in SetupError.
[[noreturn]] void refuse(const QString& message)
{
    throw SetupError(message, RefusedExitCode);
}

// Failures mean an attempted write went wrong; install adds IncompleteHint to those raised during
// building.
[[noreturn]] void fail(const QString& message)
{
    throw SetupError(message, FailedExitCode);
}

// Takes the value from "--opt=value" when given inline, otherwise consumes the next argument by
// advancing the caller's index, so the loop in parseArguments skips it.
QString optionValue(const QStringList& arguments, qsizetype& i, const QString& option, const QString& inlineValue,
                    bool hasInline)
{
    // An inline value may be empty ("--user="), and it is returned as is for the later checks to
    // judge.
    if (hasInline)
        return inlineValue;
    // A trailing option with nothing after it is refused rather than read past the end.
    if (i + 1 >= arguments.size())
        refuse(QStringLiteral("A opção %1 exige um valor.").arg(option));
    return arguments[++i];
}

// The canonical native path of a folder that may not exist yet: its deepest existing ancestor resolved, the
// rest appended. The program sees its folder with links resolved.
QString canonicalFolder(const QString& folder)
{
    // Relative folders are taken from the current directory, and cleanPath removes "." and ".."
    // before the walk up.
    const QString absolute = QDir::cleanPath(QDir::current().absoluteFilePath(folder));
    QString existing = absolute;
    QStringList rest;
    // Walks up until an ancestor exists, which always ends at the filesystem root; for example,
    // "inst/a" under an existing /home/x yields existing "/home/x" and rest ["inst", "a"].
    while (!QFileInfo::exists(existing)) {
        const QFileInfo info(existing);
        rest.prepend(info.fileName());
        existing = info.path();
    }
    // Only the existing part can be canonicalized, so links are resolved there and the missing
    // names are appended unchanged.
    QString canonical = QFileInfo(existing).canonicalFilePath();
    for (const QString& part : rest)
        canonical = canonical.endsWith(u'/') ? canonical + part : canonical + u'/' + part;
    return canonical;
}

// The text before the first colon of a database string; an empty host, as from a leading colon, is
// read throughout this file as the embedded engine.
QString hostOf(const QString& databaseString)
{
    return databaseString.left(databaseString.indexOf(u':'));
}

// The part after the first colon, which is the path the server or embedded engine opens.
QString pathOf(const QString& databaseString)
{
    return databaseString.mid(databaseString.indexOf(u':') + 1);
}

void validateCredentials(const SetupOptions& options)
{
    // All checks run on the upper-cased ASCII form, the form insertWorkstationAndUser stores, so
    // length and Windows-1252 limits match what is written.
    const QString name = platform::upperAscii(options.user);
    if (name.trimmed().isEmpty())
        refuse(QStringLiteral("O nome do usuário não pode ficar vazio."));
    if (name.size() > MaxUserName)
        refuse(QStringLiteral("O nome do usuário \"%1\" tem %2 caracteres; o máximo é %3, porque USUARIO guarda 30 "
                              "letras, duas por caractere.")
                   .arg(options.user)
                   .arg(name.size())
                   .arg(MaxUserName));
    // Single quotes are refused outright, with no escaping attempted.
    if (name.contains(u'\''))
        refuse(QStringLiteral("O nome do usuário não pode conter aspas simples (')."));
    if (!platform::isCp1252(name))
        refuse(QStringLiteral("O nome do usuário contém o caractere \"%1\", que não existe no Windows-1252.")
                   .arg(platform::firstNonCp1252(name)));
    // The password length is counted before upper-casing; upper-casing ASCII leaves the count
    // unchanged.
    if (options.password.isEmpty())
        refuse(QStringLiteral("A senha não pode ficar vazia."));
    if (options.password.size() > MaxPassword)
        refuse(QStringLiteral("A senha tem %1 caracteres; o máximo é %2, porque SENHA guarda 12 letras, duas por "
                              "caractere.")
                   .arg(options.password.size())
                   .arg(MaxPassword));
    if (!platform::isCp1252(options.password))
        refuse(QStringLiteral("A senha contém o caractere \"%1\", que não existe no Windows-1252.")
                   .arg(platform::firstNonCp1252(options.password)));
    // For example "01" passes, while "" and "0001" are refused; the first two characters also name
    // the Interfac folder in build.
    static const QRegularExpression workstation(QStringLiteral("^[A-Za-z0-9]{1,3}$"));
    if (!workstation.match(options.workstation).hasMatch())
        refuse(QStringLiteral("O código da estação \"%1\" deve ter de 1 a 3 letras ou algarismos.")
                   .arg(options.workstation));
    // The pattern rejects signs other than a leading minus, spaces and more than ten digits before
    // the range is checked, so a toLongLong result of 0 from bad text cannot slip through.
    static const QRegularExpression colour(QStringLiteral("^-?[0-9]{1,10}$"));
    const qlonglong colourNumber = options.colour.toLongLong();
    if (!colour.match(options.colour).hasMatch() || colourNumber < MinColour || colourNumber > MaxColour)
        refuse(QStringLiteral("A cor de fundo deve ser um número inteiro de %1 a %2: \"%3\".")
                   .arg(MinColour)
                   .arg(MaxColour)
                   .arg(options.colour));
}

// Every attachment and creation in this file goes through here, so all of them use the same
// account.
driver::AttachParameters parametersFor(const QString& databaseString)
{
    driver::AttachParameters parameters;
    parameters.database = databaseString;
    parameters.user = DatabaseUser;
    parameters.password = DatabasePassword;
    return parameters;
}

// Used only with --force on a server, to empty a database that already exists before the schema is
// run again.
void dropUserTables(driver::Attachment& database)
{
    // A null RDB$SYSTEM_FLAG counts as a user relation through coalesce.
    const driver::QueryResult tables = database.query(
        QStringLiteral("select RDB$RELATION_NAME from RDB$RELATIONS where coalesce(RDB$SYSTEM_FLAG, 0) = 0"));
    // Relation names come back padded to the column width, hence the trim before they are put into
    // DROP TABLE.
    for (const auto& row : tables.rows)
        database.execute(QStringLiteral("DROP TABLE ") + row[0].asText().trimmed());
}

// Added only to server-side creation failures, where the usual causes are the server, the SYSDBA
// password or missing aliases.
QString serverHint(const QString& host)
{
    return QStringLiteral("Verifique se o servidor Firebird em %1 está ativo, se a senha de SYSDBA é a do programa "
                          "e se o seu databases.conf tem os apelidos C:\\korvante\\Dados\\KORVANTE.BD e "
                          "C:\\korvante\\Interfac\\KORVANTE.BD (veja tools/README.md).")
        .arg(host);
}

// Creates the database with its schema (on a server, --force empties an existing one instead) and returns it
// attached.
std::unique_ptr<driver::Attachment> createWithSchema(const QString& databaseString, data::Database which, bool force)
{
    // On a server, a successful attach is the test for whether the database already exists; the
    // embedded files were already deleted by build.
    const QString host = hostOf(databaseString);
    const auto parameters = parametersFor(databaseString);
    std::unique_ptr<driver::Attachment> database;
    if (!host.isEmpty()) {
        try {
            database = driver::attach(parameters);
        } catch (const driver::DatabaseError&) {
            // Not there yet: created below.
        }
        // Without --force, an existing server database is refused; the message names --force, so
        // install rethrows it without the incomplete hint.
        if (database && !force)
            refuse(
                QStringLiteral("O banco %1 já existe no servidor. Use --force para substituí-lo.").arg(databaseString));
        if (database)
            dropUserTables(*database);
    }
    // Reached for every embedded database and for server databases that could not be attached.
    if (!database) {
        try {
            database = driver::createDatabase(parameters);
        } catch (const driver::DatabaseError& error) {
            fail(QStringLiteral("Não foi possível criar o banco %1: %2%3")
                     .arg(databaseString, error.message(),
                          host.isEmpty() ? QString() : QStringLiteral("\n") + serverHint(host)));
        }
    }
    // One transaction: a commit per statement would wait for the disk each time.
    auto transaction = database->startTransaction();
    // The statements for Central and Temporary differ, chosen by which.
    for (const QString& statement : data::schemaStatements(which))
        database->execute(statement, transaction.get());
    // The schema must be committed before the caller starts its own transaction for the seed rows.
    transaction->commit();
    return database;
}

// Writes the single station and user that let the program log in, inside the caller's transaction
// so they commit together with the lookup lists.
void insertWorkstationAndUser(driver::Attachment& database, driver::Transaction& transaction,
                              const SetupOptions& options, const QString& temporaryDatabase)
{
    const QString name = platform::upperAscii(options.user);
    auto workstation = database.prepare(QStringLiteral("insert into ESTACOES (ESTACAO, DATBASNAM, TIPO, ESVAZIAR, "
                                                       "EMUSO, USUARIO, CNPJ) values (?, ?, ?, ?, ?, ?, ?)"));
    // DATBASNAM receives the temporary database path without its host part, since the caller
    // passes pathOf.
    workstation->execute({Value::text(options.workstation), Value::text(temporaryDatabase),
                          Value::text(QStringLiteral("MANIPULACAO")), Value::text(QStringLiteral("N")),
                          Value::text(QStringLiteral("N")), Value::text(name),
                          Value::text(QStringLiteral("12345678000195"))},
                         &transaction);

    auto user = database.prepare(
        QStringLiteral("insert into USUARIOS (USUARIO, CODIGO, SENHA, ACESSO, LOGADO, ESTACAO, CONSIST_INICIAL, "
                       "DEFVIDEOTOVELA) values (?, ?, ?, ?, ?, ?, ?, ?)"));
    // Both name and password are upper-cased before EncodeCredential, so the stored password is
    // the upper-case form of what was typed.
    user->execute({Value::text(data::EncodeCredential(name)), Value::text(QStringLiteral("001")),
                   Value::text(data::EncodeCredential(platform::upperAscii(options.password))),
                   Value::text(accessText(name)), Value::text(QStringLiteral("N")), Value::text(options.workstation),
                   Value::text(QStringLiteral("N")), Value::integer(0)},
                  &transaction);
}

void copyProgram(const QString& from, const QString& to)
{
    // Skips the copy when the tool already runs from the installation, as copying a file onto
    // itself would remove it first.
    if (QFileInfo(from).canonicalFilePath() == QFileInfo(to).canonicalFilePath())
        return;
    // A dangling link is not reported by exists, so isSymLink is checked too; otherwise
    // QFile::copy would refuse to overwrite it.
    if (QFileInfo::exists(to) || QFileInfo(to).isSymLink())
        QFile::remove(to);
    if (!QFile::copy(from, to))
        fail(QStringLiteral("Não foi possível copiar o programa de %1 para %2.").arg(from, to));
    // Execute bits for owner, group and others are added to whatever the copy kept.
    QFile::setPermissions(to, QFile::permissions(to) | QFileDevice::ExeOwner | QFileDevice::ExeGroup |
                                  QFileDevice::ExeOther);
}

// Lets install refuse foreign paths even with --force while replacing its own only with --force.
struct Replaced
{
    QStringList ours;    // what an earlier run of this tool made: replaced with --force
    QStringList foreign; // what it did not make: never replaced
};

// Everything the installation would write over, by native path.
Replaced whatWouldBeReplaced(const Installation& result, const QString& ini, const QString& firebirdRoot)
{
    // A path counts as ours only when it is a regular file, so a folder or link found at the ini,
    // executable or database path is foreign.
    Replaced found;
    auto classify = [&](const QString& path, bool ours) {
        const QFileInfo info(path);
        // A dangling link is listed as well, since it would still be written over.
        if (info.exists() || info.isSymLink())
            (ours ? found.ours : found.foreign) << path;
    };
    auto isFile = [](const QString& path) { return QFileInfo(path).isFile(); };
    classify(ini, isFile(ini));
    classify(result.executable, isFile(result.executable));
    for (const QString& database : {result.centralFile, result.temporaryFile}) {
        if (!database.isEmpty())
            classify(database, isFile(database));
    }

    const QFileInfo root(firebirdRoot);
    // A file or link at the engine root's place ends the check, because nothing can be created
    // inside it and nothing under it can be judged.
    if (root.exists() && (!root.isDir() || root.isSymLink())) {
        found.foreign << firebirdRoot;
        return found;
    }
    const QString configuration = firebirdRoot + u'/' + FirebirdConfiguration;
    bool ownConfiguration = false;
    if (isFile(configuration)) {
        QFile file(configuration);
        // The configuration counts as ours only when its first line is the header
        // driver::writeFirebirdRoot writes; an unreadable file counts as foreign.
        ownConfiguration = file.open(QIODevice::ReadOnly) && file.readLine().trimmed() == driver::firebirdRootHeader();
    }
    classify(configuration, ownConfiguration);
    // A link goes without touching what it points to; a real folder or file there is somebody's engine.
    for (const QString& entry : driver::firebirdRootLinks()) {
        const QString path = firebirdRoot + u'/' + entry;
        // Only links count as ours here; a real file or folder with one of these names is foreign.
        classify(path, QFileInfo(path).isSymLink());
    }
    return found;
}

// What follows the configuration; a failure here leaves a partial installation behind.
void build(const SetupOptions& options, Installation& result, const QString& program, const QString& firebirdRoot,
           const std::function<void(const QString&)>& say)
{
    // An empty host means the embedded engine and local database files, and a non-empty one means
    // a server.
    const QString host = hostOf(result.centralDatabase);
    // The engine configuration the program shares with its tools.
    try {
        // Must come before useFirebirdRoot and before any database call, since the driver reads
        // its configuration from this root.
        driver::writeFirebirdRoot(firebirdRoot);
    } catch (const std::exception& error) {
        fail(QStringLiteral("Não foi possível preparar %1: %2").arg(firebirdRoot, QString::fromUtf8(error.what())));
    }
    driver::useFirebirdRoot(firebirdRoot);

    if (host.isEmpty()) {
        // Embedded databases are deleted rather than dropped, and their folders created, so
        // createDatabase starts from nothing; a file held open makes the removal fail.
        for (const QString& file : {result.centralFile, result.temporaryFile}) {
            if (QFileInfo::exists(file) && !QFile::remove(file))
                fail(QStringLiteral("Não foi possível apagar o banco existente %1 (está em uso?).").arg(file));
            if (!QDir().mkpath(QFileInfo(file).path()))
                fail(QStringLiteral("Não foi possível criar a pasta %1.").arg(QFileInfo(file).path()));
        }
    }

    try {
        say(QStringLiteral("Criando o banco central %1").arg(result.centralDatabase));
        auto central = createWithSchema(result.centralDatabase, data::Database::Central, options.force);
        say(QStringLiteral("Criando o banco temporário %1").arg(result.temporaryDatabase));
        auto temporary = createWithSchema(result.temporaryDatabase, data::Database::Temporary, options.force);
        // The temporary database needs only its schema, so it is detached before the central one
        // is filled.
        temporary->detach();

        auto transaction = central->startTransaction();
        insertLookupLists(*central, *transaction);
        insertWorkstationAndUser(*central, *transaction, options, pathOf(result.temporaryDatabase));
        // Generated formulas need the component register too, so it is inserted for --formulas
        // even without --demo.
        if (options.demo || options.generatedFormulas > 0) {
            const FillCounts register_ = insertComponentRegister(*central, *transaction);
            result.components = register_.components;
            say(QStringLiteral("Componentes: %1, sinônimos: %2, incompatibilidades: %3")
                    .arg(register_.components)
                    .arg(register_.synonyms)
                    .arg(register_.incompatibilities));
        }
        if (options.demo) {
            const FillCounts demo = insertDemoFormulas(*central, *transaction);
            result.formulas += demo.formulas;
            result.items += demo.items;
            say(QStringLiteral("Fórmulas de demonstração: %1, com %2 itens").arg(demo.formulas).arg(demo.items));
        }
        // Committed before the generated formulas, which commit in their own batches and would
        // otherwise sit behind this open transaction.
        transaction->commit();
        if (options.generatedFormulas > 0) {
            // Progress reports written against the requested total, e.g. "Fórmulas geradas: 5000
            // de 20000".
            const FillCounts generated = insertGeneratedFormulas(*central, options.generatedFormulas, [&](int written) {
                say(QStringLiteral("Fórmulas geradas: %1 de %2").arg(written).arg(options.generatedFormulas));
            });
            result.formulas += generated.formulas;
            result.items += generated.items;
        }
        central->detach();
    } catch (const driver::DatabaseError& error) {
        fail(QStringLiteral("Erro no banco de dados: %1").arg(error.message()));
    }

    // The program finds its configuration beside its own executable, so it is a copy, never a link.
    copyProgram(program, result.executable);

    // With workstation "01" this is the program folder followed by "Interfac01\"; only the first
    // two characters of a three-character code are used.
    const QString workstationFolder =
        result.programFolder + QStringLiteral("Interfac") + options.workstation.left(2) + u'\\';
    result.workstationFolder = platform::nativePath(workstationFolder);
    if (!QDir().mkpath(result.workstationFolder))
        fail(QStringLiteral("Não foi possível criar a pasta %1.").arg(result.workstationFolder));
}

// Made by root, the installation would be root's alone: the pharmacy's accounts run the program, which opens
// the databases, the engine's lock files and the interface folders, and writes the activity file.
void shareWithOrdinaryAccounts(Installation& result, const std::function<void(const QString&)>& say)
{
    // Without the group, the installation is left as it is and the run still succeeds, with only a
    // report.
    if (!platform::sharedGroupExists()) {
        say(QStringLiteral("O grupo %1 não existe neste computador: só root usa esta instalação.")
                .arg(platform::sharedGroup()));
        return;
    }
    // The database folders are added only for the embedded engine, where centralFile was set by
    // install.
    QStringList folders{result.nativeFolder};
    const QString korvante = platform::nativePath(QStringLiteral("C:\\korvante"));
    if (!result.centralFile.isEmpty()) {
        folders << QFileInfo(result.centralFile).path() << QFileInfo(result.temporaryFile).path();
    }
    for (const QString& folder : folders) {
        // These folders are shared with the flag true, whereas the activity-file folder below gets
        // false; the returned text is empty on success.
        if (const QString error = platform::shareWithGroup(folder, true); !error.isEmpty())
            fail(QStringLiteral("Não foi possível dar acesso ao grupo %1: %2").arg(platform::sharedGroup(), error));
    }
    // The activity file's folder, not what else it holds.
    if (QFileInfo(korvante).isDir()) {
        if (const QString error = platform::shareWithGroup(korvante, false); !error.isEmpty())
            fail(QStringLiteral("Não foi possível dar acesso ao grupo %1: %2").arg(platform::sharedGroup(), error));
    }
    // The helper fills result.lockFolder with the engine lock folder it shared, which the report
    // then names.
    if (const QString error = platform::shareEngineLockFolder(&result.lockFolder); !error.isEmpty())
        fail(QStringLiteral("Não foi possível dar acesso ao grupo %1: %2").arg(platform::sharedGroup(), error));
    result.sharedGroup = platform::sharedGroup();
    say(QStringLiteral("Acesso dado ao grupo %1: %2, os bancos e %3")
            .arg(result.sharedGroup, result.nativeFolder, result.lockFolder));
}

} // namespace

// The message is kept both as QString, for the Portuguese text, and as a std::string in
// runtime_error for what().
SetupError::SetupError(const QString& message, int exitCode)
    : std::runtime_error(message.toStdString()), message_(message), exitCode_(exitCode)
{
}

QString usage()
{
    // The 60-character limit stated here matches MaxProgramFolder and the --formulas limit matches
    // MaxGeneratedFormulas, so the text must follow any change to them.
    return QStringLiteral(
        "Uso: korvante-setup [opções] PASTA\n"
        "\n"
        "Cria uma instalação do programa de fórmulas em PASTA: o programa copiado com o seu KORVANTE.INI,\n"
        "a pasta Interfac da estação e os bancos central e temporário com as tabelas, as listas de uso,\n"
        "formas farmacêuticas e unidades, uma estação e um usuário. Os bancos ficam onde o programa os\n"
        "procura: C:\\korvante\\Dados\\KORVANTE.BD e C:\\korvante\\Interfac\\KORVANTE.BD no motor embutido\n"
        "(pasta fora do drive C:) ou no servidor que a pasta indica (--server).\n"
        "\n"
        "Opções:\n"
        "  --demo              acrescenta dados de demonstração: componentes, sinônimos,\n"
        "                      incompatibilidades e mais de 200 fórmulas com itens\n"
        "  --formulas N        acrescenta N fórmulas geradas (até 10000000), de 5 itens\n"
        "                      cada (e os componentes, quando --demo não é dado)\n"
        "  --force             substitui uma instalação ou bancos existentes, se nenhum\n"
        "                      programa dela estiver em execução; nunca substitui o que\n"
        "                      esta ferramenta não criou\n"
        "  --server            cria os bancos no servidor da pasta (drive C: = 127.0.0.1,\n"
        "                      \\\\HOST\\... = HOST), que deve ter os apelidos no databases.conf\n"
        "  --program CAMINHO   executável do programa a copiar (padrão: o compilado junto)\n"
        "  --user NOME         usuário (padrão DEMO; até 15 caracteres)\n"
        "  --password SENHA    senha (padrão 1234; até 6 caracteres)\n"
        "  --workstation COD   código da estação (padrão 01)\n"
        "  --colour N          cor de fundo das telas (padrão 16315375)\n"
        "  --help              mostra esta ajuda\n"
        "\n"
        "A forma Windows do caminho da pasta deve ter no máximo 60 caracteres.\n");
}

// Unknown options and bad values throw as soon as they are met, even when --help appears earlier,
// and folder checks are skipped only for help.
ParsedArguments parseArguments(const QStringList& arguments)
{
    ParsedArguments parsed;
    SetupOptions& o = parsed.options;
    QStringList folders;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString& argument = arguments[i];
        // A lone "-" is taken as a folder, and so is anything not starting with "-".
        if (!argument.startsWith(QStringLiteral("-")) || argument == u"-") {
            folders << argument;
            continue;
        }
        QString option = argument;
        QString inlineValue;
        const qsizetype equals = argument.indexOf(u'=');
        // Requiring an index above 0 means a "=" at the start of the text does not split it.
        const bool hasInline = equals > 0;
        if (hasInline) {
            option = argument.left(equals);
            inlineValue = argument.mid(equals + 1);
        }
        auto value = [&] { return optionValue(arguments, i, option, inlineValue, hasInline); };
        // Plain switches refuse any inline value, so "--demo=yes" stops the run instead of being
        // half-read.
        auto flag = [&] {
            if (hasInline)
                refuse(QStringLiteral("A opção %1 não aceita valor.").arg(option));
        };
        if (option == u"--help" || option == u"-h") {
            flag();
            parsed.action = ParsedArguments::Action::Help;
        } else if (option == u"--demo") {
            flag();
            o.demo = true;
        } else if (option == u"--force") {
            flag();
            o.force = true;
        } else if (option == u"--server") {
            flag();
            o.server = true;
        } else if (option == u"--formulas") {
            const QString text = value();
            bool ok = false;
            const int n = text.toInt(&ok);
            // toInt accepts a leading plus sign, so "+5" is refused separately to keep the value
            // in plain digits.
            if (!ok || n < 0 || n > MaxGeneratedFormulas || text.startsWith(u'+'))
                refuse(QStringLiteral("O valor de --formulas deve ser um número inteiro de 0 a %1: \"%2\".")
                           .arg(MaxGeneratedFormulas)
                           .arg(text));
            o.generatedFormulas = n;
        } else if (option == u"--program") {
            o.program = value();
        } else if (option == u"--user") {
            o.user = value();
        } else if (option == u"--password") {
            o.password = value();
        } else if (option == u"--workstation") {
            o.workstation = value();
        } else if (option == u"--colour" || option == u"--color") {
            // Both spellings set the same option; the value is checked later by
            // validateCredentials, not here.
            o.colour = value();
        } else {
            refuse(QStringLiteral("Opção desconhecida: %1\nUse --help para ver as opções.").arg(argument));
        }
    }
    if (parsed.action == ParsedArguments::Action::Help)
        return parsed;
    if (folders.isEmpty())
        refuse(QStringLiteral("Informe a pasta da instalação.\nUse --help para ver as opções."));
    if (folders.size() > 1)
        refuse(QStringLiteral("Informe uma só pasta da instalação (recebidas: %1).").arg(folders.join(u", ")));
    // Exactly one folder is required; an empty argument such as "" counts as one and is refused
    // next.
    o.folder = folders.first();
    if (o.folder.isEmpty())
        refuse(QStringLiteral("Informe a pasta da instalação."));
    return parsed;
}

QStringList configurationLines(const SetupOptions& options, const QString& serverAddress)
{
    // The labels are written exactly as listed, dots included, followed by a single space and the
    // value.
    const std::pair<const char*, QString> settings[] = {
        {"IP DO SERVIDOR CENTRAL.........................:", serverAddress},
        {"IP DA ESTACAO DO USUARIO.......................:", QStringLiteral("127.0.0.1")},
        {"IP DO BACKUP DO BD LOCAL (BKPPED)..............:", serverAddress},
        {"COR DE FUNDO DAS TELAS.........................:", options.colour},
        {"LOG DE ATIVIDADES..............................:", QStringLiteral("Não")},
        {"USAR PRECO PADRAO DAS FORMULAS PREDEFINIDAS....:", QStringLiteral("Sim")},
        {"LOG ATIVADO....................................:", QStringLiteral("Não")},
        {"TEMPO PARA LOGOFF AUTOMATICO...................:", QStringLiteral("30")},
    };
    QStringList lines;
    // The labels are ASCII, so fromLatin1 keeps them unchanged; the values may contain "Não".
    for (const auto& [label, value] : settings)
        lines << QString::fromLatin1(label) + u' ' + value;
    return lines;
}

QString accessText(const QString& userName)
{
    // The name is upper-cased and converted to Windows-1252 bytes before byte 17 is derived from
    // its first byte.
    const QByteArray name = platform::toCp1252(platform::upperAscii(userName));
    QByteArray access(100, 'S');
    if (!name.isEmpty())
        access[17] = char((static_cast<unsigned char>(name[0]) + 19) % 256);
    return platform::fromCp1252(access);
}

QString defaultProgram(const QString& toolFolder)
{
    QStringList candidates;
    // Looks beside the tool first, then in a sibling "app" folder, each with and without ".exe".
    for (const QString& folder : {QString(toolFolder), QDir(toolFolder).filePath(QStringLiteral("../app"))}) {
        for (const QString& name : {QStringLiteral("korvante-formulas"), QStringLiteral("korvante-formulas.exe")})
            candidates << QDir::cleanPath(QDir(folder).filePath(name));
    }
    for (const QString& candidate : candidates) {
        if (QFileInfo(candidate).isFile())
            return candidate;
    }
    // When none exists, the first candidate is still returned, so install's refusal names a
    // concrete path.
    return candidates.first();
}

Installation install(const SetupOptions& options, const std::function<void(const QString&)>& report)
{
    // A null report function is allowed; say then discards every line.
    auto say = [&](const QString& line) {
        if (report)
            report(line);
    };
    // Runs before anything touches the filesystem, so bad credentials stop the run with nothing
    // written.
    validateCredentials(options);

    Installation result;
    result.nativeFolder = canonicalFolder(options.folder);
    // A missing folder passes here and is created later, after every refusal has had its chance.
    if (QFileInfo::exists(result.nativeFolder) && !QFileInfo(result.nativeFolder).isDir())
        refuse(QStringLiteral("%1 existe e não é uma pasta.").arg(result.nativeFolder));
    result.programFolder = platform::windowsPath(result.nativeFolder);
    // The trailing backslash is counted toward the 60-character limit and is assumed by every path
    // built from programFolder.
    if (!result.programFolder.endsWith(u'\\'))
        result.programFolder += u'\\';
    if (result.programFolder.size() > MaxProgramFolder)
        refuse(QStringLiteral("A pasta %1 tem, na forma que o programa usa (%2), %3 caracteres; o máximo é %4. O "
                              "programa corta o caminho da sua pasta em %4 caracteres e então não encontraria o "
                              "próprio KORVANTE.INI. Escolha uma pasta de caminho mais curto.")
                   .arg(result.nativeFolder, result.programFolder)
                   .arg(result.programFolder.size())
                   .arg(MaxProgramFolder));

    // The folder decides both the database location and whether a server is used, so the two
    // checks below enforce agreement with --server.
    result.centralDatabase = data::BuildDatabaseString(result.programFolder, QStringLiteral("Dados"));
    result.temporaryDatabase = data::BuildDatabaseString(result.programFolder, QStringLiteral("Interfac"));
    const QString host = hostOf(result.centralDatabase);
    if (!options.server && !host.isEmpty())
        refuse(QStringLiteral("Na pasta %1 (%2) o programa procura os bancos no servidor %3. Use --server, com o "
                              "servidor Firebird ativo, ou escolha uma pasta fora do drive C: para o motor "
                              "embutido.")
                   .arg(result.nativeFolder, result.programFolder, host));
    if (options.server && host.isEmpty())
        refuse(QStringLiteral("Na pasta %1 (%2) o programa usa o motor embutido, não um servidor. Para --server, "
                              "escolha uma pasta no drive C: (servidor 127.0.0.1) ou sob \\\\HOST\\ (servidor "
                              "HOST).")
                   .arg(result.nativeFolder, result.programFolder));

    // An empty --program is refused; otherwise the path is made absolute before being checked,
    // copied and named in messages.
    const QString program = options.program.isEmpty() ? QString() : QFileInfo(options.program).absoluteFilePath();
    if (program.isEmpty() || !QFileInfo(program).isFile())
        refuse(QStringLiteral("Programa não encontrado: %1. Compile o alvo korvante-formulas ou indique o "
                              "executável com --program.")
                   .arg(program.isEmpty() ? options.program : program));

    const QString ini = result.programFolder + QStringLiteral("KORVANTE.INI");
    // Only embedded installations have local database files to check, delete and share.
    if (host.isEmpty()) {
        result.centralFile = platform::nativePath(pathOf(result.centralDatabase));
        result.temporaryFile = platform::nativePath(pathOf(result.temporaryDatabase));
    }
    result.executable = QDir(result.nativeFolder).filePath(QFileInfo(program).fileName());
    const QString firebirdRoot = result.nativeFolder + QStringLiteral("/firebird");

    // Every path the run would overwrite is checked before the folder is created or the lock
    // taken, so a refusal leaves the disk untouched.
    const Replaced replaced = whatWouldBeReplaced(result, platform::nativePath(ini), firebirdRoot);
    if (!replaced.foreign.isEmpty())
        refuse(QStringLiteral("Em %1 já existe o que esta ferramenta não criou e teria de substituir: %2. Nem com "
                              "--force ela o substitui; mova-o para outro lugar ou escolha outra pasta.")
                   .arg(result.nativeFolder, replaced.foreign.join(QStringLiteral(", "))));
    if (!options.force && !replaced.ours.isEmpty())
        refuse(QStringLiteral("Já existe uma instalação aqui: %1. Use --force para substituí-la.")
                   .arg(replaced.ours.join(QStringLiteral(", "))));

    // The folder must exist before the lock file can be created inside it.
    if (!QDir().mkpath(result.nativeFolder))
        fail(QStringLiteral("Não foi possível criar a pasta %1.").arg(result.nativeFolder));
    // Held to the end: no program of the installation starts while it is being replaced.
    const QString lockPath = platform::installationLockPath(result.programFolder);
    const platform::InstallationLock lock = platform::InstallationLock::tryExclusive(lockPath);
    // Busy means a running program holds the lock; any other state without the lock is a failure
    // to create the lock file.
    if (lock.state() == platform::InstallationLock::State::Busy)
        refuse(QStringLiteral("Um programa desta instalação está em execução (%1 está bloqueado). Feche todos os "
                              "programas que usam a pasta %2 e repita.")
                   .arg(platform::nativePath(lockPath), result.nativeFolder));
    if (!lock.isHeld())
        fail(QStringLiteral("Não foi possível criar o arquivo de bloqueio %1.").arg(platform::nativePath(lockPath)));

    // The configuration comes first: it is the smallest write, so a full disk stops the run before anything of an
    // existing installation is replaced.
    try {
        platform::writeTextLines(ini, configurationLines(options, host.isEmpty() ? QStringLiteral("127.0.0.1") : host));
    } catch (const platform::FileError& error) {
        fail(QStringLiteral("Não foi possível gravar %1: %2").arg(platform::nativePath(ini), error.message()));
    }
    try {
        build(options, result, program, firebirdRoot, say);
        if (platform::runningAsAdministrator())
            shareWithOrdinaryAccounts(result, say);
    } catch (const SetupError& error) {
        // Refusals pass through unchanged, and so does any message that already names --force;
        // other failures from this stage gain IncompleteHint.
        if (error.exitCode() != FailedExitCode || error.message().contains(QStringLiteral("--force")))
            throw;
        fail(error.message() + u'\n' + IncompleteHint);
    }
    return result;
}

} // namespace korvante::tools
