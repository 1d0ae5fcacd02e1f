/*
 * Loads Firebird client libraries into a registry that lives for the whole process, is guarded by
 * a mutex and is keyed by file name, and prepares the engine's configuration root before the first
 * load. load maps a connection's library name to a platform file through clientLibraryFile and
 * reuses an entry already loaded. Otherwise it exports FIREBIRD for local files, opens the library
 * with the SIGINT and SIGTERM dispositions kept, and fetches the master, dispatcher and util
 * interfaces. useFirebirdRoot can choose the root, but only before any library loads. Outside
 * Windows, writeFirebirdRoot builds a SuperClassic root of links to the system installation.
 */
#include "driver/ClientLibrary.h"

#include "driver/DatabaseError.h"
#include "driver/FirebirdDriver.h"
#include "platform/Cp1252.h"
#include "platform/Paths.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QTextStream>
#include <filesystem>
#include <firebird/Interface.h>
#include <map>
#include <memory>
#include <mutex>

#ifdef Q_OS_WIN
#include <windows.h>
#else
#include <csignal>
#include <dlfcn.h>
#endif

#ifndef KORVANTE_FIREBIRD_SYSTEM_ROOT
#define KORVANTE_FIREBIRD_SYSTEM_ROOT ""
#endif

namespace korvante::driver {

namespace {

// Guards every variable in this namespace: load and useFirebirdRoot both hold it while reading or
// changing them.
std::mutex librariesMutex;
// The unique_ptr keeps each ClientLibrary at a fixed address, so the references load returns stay
// valid as the map grows; entries are never erased.
std::map<QString, std::unique_ptr<ClientLibrary>> libraries; // by native file
// Set as soon as any library opens, even one later rejected for lacking fb_get_master_interface.
// From then on, the root can no longer be changed.
bool anyLibraryLoaded = false;
bool rootForLocalFiles = false; // the engine took this installation's own configuration
QString chosenRoot;             // by useFirebirdRoot

// Only the Windows client name is recognised, case-insensitively, so "GDS32.DLL" from a settings
// file also maps to this platform's client.
bool isClientName(const QString& fileName)
{
    return fileName.compare(QLatin1String("gds32.dll"), Qt::CaseInsensitive) == 0;
}

#ifdef Q_OS_WIN
const QString platformClientFile = QStringLiteral("gds32.dll");
#else
const QString platformClientFile = QStringLiteral("libfbclient.so.2");
#endif

#ifndef Q_OS_WIN
// A root the engine can run SuperClassic from: its configuration says so and the system's files are linked.
bool completeRoot(const QString& folder)
{
    // A missing or unreadable firebird.conf makes the root incomplete, which leads
    // useInstallationRoot to rebuild it.
    QFile conf(folder + QStringLiteral("/firebird.conf"));
    if (!conf.open(QIODevice::ReadOnly | QIODevice::Text))
        return false;
    bool superClassic = false;
    QTextStream in(&conf);
    while (!in.atEnd()) {
        const QString line = in.readLine().trimmed();
        // Every ServerMode line is checked and the last one wins: "ServerMode = Super" after
        // "ServerMode = SuperClassic" leaves superClassic false.
        if (line.section(u'=', 0, 0).trimmed().compare(QLatin1String("ServerMode"), Qt::CaseInsensitive) == 0)
            superClassic =
                line.section(u'=', 1).trimmed().compare(QLatin1String("SuperClassic"), Qt::CaseInsensitive) == 0;
    }
    return superClassic && QFileInfo(folder + QStringLiteral("/plugins")).isDir() &&
           QFileInfo::exists(folder + QStringLiteral("/firebird.msg"));
}
#endif

// The embedded engine opens a database exclusively unless it runs SuperClassic, so it always takes the
// installation's own root beside the executable (or the one a tool chose), repaired when incomplete; a FIREBIRD
// inherited from the environment would make a second program of the installation fail to connect.
void useInstallationRoot()
{
    // A root chosen through useFirebirdRoot takes precedence over the "firebird" folder beside the
    // executable.
    const QString folder =
        chosenRoot.isEmpty() ? platform::executableFolder() + QStringLiteral("/firebird") : chosenRoot;
#ifdef Q_OS_WIN
    // On Windows a root without firebird.conf is left alone and FIREBIRD is not set, so the engine
    // uses its own default lookup.
    if (!QFileInfo::exists(folder + QStringLiteral("/firebird.conf")))
        return;
#else
    if (!completeRoot(folder)) {
        try {
            // The rebuild error is rethrown wrapped with the folder, so the user sees both which
            // root failed and why.
            writeFirebirdRoot(folder);
        } catch (const DatabaseError& error) {
            throw DatabaseError(QStringLiteral("A configuração do Firebird desta instalação (%1) está incompleta e não "
                                               "pôde ser refeita: %2")
                                    .arg(folder, error.message()));
        }
    }
#endif
    // Set before the first library opens (load calls this only then), so the engine reads this
    // root when it starts.
    qputenv("FIREBIRD", QFile::encodeName(QDir::toNativeSeparators(folder)));
}

void* openLibrary(const QString& file, QString& error)
{
#ifdef Q_OS_WIN
    // QString's UTF-16 data is passed straight to the wide-character loader, so paths with
    // non-ASCII characters load unchanged.
    HMODULE module = LoadLibraryW(reinterpret_cast<const wchar_t*>(file.utf16()));
    if (!module)
        error = QStringLiteral("código %1").arg(GetLastError());
    return reinterpret_cast<void*>(module);
#else
    // Keeps this process's SIGINT/SIGTERM dispositions across dlopen, since the library's
    // initialisation may install its own handlers.
    const KeepTerminationSignals keep;
    // RTLD_NOW resolves every symbol at once, so an incomplete library fails here with dlerror's
    // text rather than at a later call; RTLD_LOCAL keeps its symbols out of the global namespace.
    void* handle = dlopen(QFile::encodeName(file).constData(), RTLD_NOW | RTLD_LOCAL);
    if (!handle)
        error = QString::fromLocal8Bit(dlerror());
    return handle;
#endif
}

void* findFunction(void* library, const char* name)
{
#ifdef Q_OS_WIN
    return reinterpret_cast<void*>(GetProcAddress(reinterpret_cast<HMODULE>(library), name));
#else
    return dlsym(library, name);
#endif
}

#ifndef Q_OS_WIN
// Returns the first candidate that holds both firebird.msg and a plugins folder, or an empty
// string when none does. The environment variable comes first, then the build-time default, then
// well-known distribution paths.
QString systemFirebirdRoot()
{
    QStringList candidates;
    if (qEnvironmentVariableIsSet("KORVANTE_FIREBIRD_SYSTEM_ROOT"))
        candidates << qEnvironmentVariable("KORVANTE_FIREBIRD_SYSTEM_ROOT");
    candidates << QStringLiteral(KORVANTE_FIREBIRD_SYSTEM_ROOT)
               << QStringLiteral("/usr/lib/x86_64-linux-gnu/firebird/3.0")
               << QStringLiteral("/usr/lib/aarch64-linux-gnu/firebird/3.0")
               << QStringLiteral("/usr/lib/i386-linux-gnu/firebird/3.0") << QStringLiteral("/usr/lib/firebird/3.0")
               << QStringLiteral("/usr/lib64/firebird") << QStringLiteral("/opt/firebird");
    for (const QString& candidate : candidates) {
        // Empty candidates, such as an unset build-time default, are skipped, so they never match
        // a relative path.
        if (!candidate.isEmpty() && QFileInfo::exists(candidate + QStringLiteral("/firebird.msg")) &&
            QFileInfo(candidate + QStringLiteral("/plugins")).isDir())
            return candidate;
    }
    return {};
}
#endif

} // namespace

QString clientLibraryFile(const QString& libraryName)
{
    // Empty or whitespace-only names and any spelling of gds32.dll all become the platform client,
    // e.g. "" → "libfbclient.so.2" on Linux.
    const QString name = libraryName.trimmed();
    if (name.isEmpty() || isClientName(name))
        return platformClientFile;
#ifdef Q_OS_WIN
    return name;
#else
    // Both separators count, so a Windows path stored in settings still splits on Linux: in
    // "C:\\FB\\gds32.dll" the last '\\' divides the folder from "gds32.dll".
    const qsizetype slash = std::max(name.lastIndexOf(u'\\'), name.lastIndexOf(u'/'));
    const QString fileName = name.mid(slash + 1);
    if (slash < 0)
        return isClientName(fileName) ? platformClientFile : fileName;
    // The folder part is converted by platform::nativePath and given a trailing '/' before the
    // file name is added.
    const QString folder = platform::nativePath(name.left(slash + 1));
    const QString nativeFolder = folder.endsWith(u'/') ? folder : folder + u'/';
    return nativeFolder + (isClientName(fileName) ? platformClientFile : fileName);
#endif
}

#ifdef Q_OS_WIN
KeepTerminationSignals::KeepTerminationSignals() = default;
KeepTerminationSignals::~KeepTerminationSignals() = default;
#else
// Saves the current SIGINT and SIGTERM actions into a zeroed heap pair; the destructor reinstalls
// them and frees the pair.
KeepTerminationSignals::KeepTerminationSignals() : saved_(new struct sigaction[2]{})
{
    auto* saved = static_cast<struct sigaction*>(saved_);
    sigaction(SIGINT, nullptr, &saved[0]);
    sigaction(SIGTERM, nullptr, &saved[1]);
}

KeepTerminationSignals::~KeepTerminationSignals()
{
    auto* saved = static_cast<struct sigaction*>(saved_);
    sigaction(SIGINT, &saved[0], nullptr);
    sigaction(SIGTERM, &saved[1], nullptr);
    delete[] saved;
}
#endif

// Both the cache lookup and the first-load setup run under the mutex, so two threads asking for
// the same file get one entry.
ClientLibrary& ClientLibrary::load(const QString& libraryName, bool forLocalFiles)
{
    const QString file = clientLibraryFile(libraryName);
    std::lock_guard lock(librariesMutex);
    // Checked before the cache lookup, so even an already loaded file is refused for local use
    // once the engine started without the installation root.
    if (forLocalFiles && anyLibraryLoaded && !rootForLocalFiles) {
        throw DatabaseError(QStringLiteral("O Firebird já foi iniciado neste programa para um servidor, sem a "
                                           "configuração desta instalação; o banco de dados local não pode ser aberto "
                                           "sem ela."));
    }
    if (auto found = libraries.find(file); found != libraries.end())
        return *found->second;

    // Only the first load in the process can set the root: the engine reads FIREBIRD once, so
    // later loads keep whatever the first one got.
    if (!anyLibraryLoaded && forLocalFiles) {
        useInstallationRoot();
        rootForLocalFiles = true;
    }

    QString error;
    void* handle = openLibrary(file, error);
    if (!handle) {
        throw DatabaseError(QStringLiteral("Não foi possível carregar a biblioteca cliente do banco de dados \"%1\" "
                                           "(%2): %3")
                                .arg(libraryName, file, error));
    }
    // Marked before the entry point is checked, since the library is already mapped and may have
    // initialised its engine.
    anyLibraryLoaded = true;

    using MasterFunction = Firebird::IMaster* (*)();
    auto entry = reinterpret_cast<MasterFunction>(findFunction(handle, "fb_get_master_interface"));
    if (!entry) {
        throw DatabaseError(QStringLiteral("A biblioteca \"%1\" (%2) não é um cliente Firebird 3: falta a função "
                                           "fb_get_master_interface.")
                                .arg(libraryName, file));
    }

    auto library = std::make_unique<ClientLibrary>();
    // The dispatcher and util interfaces both come from the library's master interface and stay
    // valid while the process runs, because the library is never unloaded.
    library->master_ = entry();
    library->provider_ = library->master_->getDispatcher();
    library->util_ = library->master_->getUtilInterface();
    // Looked up optionally; when it is absent, sqlCode reports 0 instead of failing.
    library->sqlCode_ = findFunction(handle, "isc_sqlcode");
    ClientLibrary& result = *library;
    libraries.emplace(file, std::move(library));
    return result;
}

QString ClientLibrary::formatStatus(const Firebird::IStatus* status) const
{
    // Text longer than the buffer is cut by formatStatus; the returned length is clamped below, so
    // no more than the buffer's bytes are read.
    char buffer[8192];
    const unsigned length = util_->formatStatus(buffer, sizeof buffer, const_cast<Firebird::IStatus*>(status));
    QString text = platform::fromCp1252(QByteArray(buffer, int(std::min<unsigned>(length, sizeof buffer))));
    // Trailing line breaks and NULs left by the engine's formatting are removed, so the message
    // fits on one line of an error dialog.
    while (text.endsWith(u'\n') || text.endsWith(u'\r') || text.endsWith(u'\0'))
        text.chop(1);
    return text;
}

int ClientLibrary::sqlCode(const Firebird::IStatus* status) const
{
    if (!sqlCode_)
        return 0;
    using SqlCodeFunction = ISC_LONG (*)(const ISC_STATUS*);
    // The status's error vector is passed to isc_sqlcode, which derives the legacy SQL code from
    // it.
    return int(reinterpret_cast<SqlCodeFunction>(sqlCode_)(status->getErrors()));
}

void useFirebirdRoot(const QString& nativeFolder)
{
    std::lock_guard lock(librariesMutex);
    // Ignored once any library has loaded, because the engine has already read its root; an empty
    // folder leaves the default in place.
    if (anyLibraryLoaded || nativeFolder.isEmpty())
        return;
    chosenRoot = nativeFolder;
    // FIREBIRD is exported at once and recorded in chosenRoot, which useInstallationRoot later
    // prefers over the folder beside the executable.
    qputenv("FIREBIRD", QFile::encodeName(QDir::toNativeSeparators(nativeFolder)));
}

const QStringList& firebirdRootLinks()
{
    // Each entry is linked from the system root only when it exists there; writeFirebirdRoot
    // refuses to replace an entry in the private root that is not a symbolic link.
    static const QStringList links = {QStringLiteral("plugins"),
                                      QStringLiteral("intl"),
                                      QStringLiteral("lib"),
                                      QStringLiteral("UDF"),
                                      QStringLiteral("firebird.msg"),
                                      QStringLiteral("plugins.conf"),
                                      QStringLiteral("databases.conf"),
                                      QStringLiteral("fbtrace.conf")};
    return links;
}

const QByteArray& firebirdRootHeader()
{
    // The first line of every firebird.conf this code writes; writeFirebirdRoot overwrites an
    // existing file only if its first line matches this exactly.
    static const QByteArray header = "# Several processes of this installation open the same database files.";
    return header;
}

void writeFirebirdRoot(const QString& nativeFolder)
{
#ifdef Q_OS_WIN
    Q_UNUSED(nativeFolder);
#else
    // Fails before creating anything when no system installation is found, so an empty root folder
    // is never left behind.
    const QString system = systemFirebirdRoot();
    if (system.isEmpty())
        throw DatabaseError(QStringLiteral("A instalação do Firebird não foi encontrada neste computador."));
    if (!QDir().mkpath(nativeFolder))
        throw DatabaseError(QStringLiteral("Não foi possível criar a pasta \"%1\".").arg(nativeFolder));

    // The system's settings carry over; only the server mode changes.
    QStringList settings;
    QFile systemConf(system + QStringLiteral("/firebird.conf"));
    if (systemConf.open(QIODevice::ReadOnly | QIODevice::Text)) {
        QTextStream in(&systemConf);
        while (!in.atEnd()) {
            const QString line = in.readLine().trimmed();
            // Blank lines, comments and every ServerMode line are dropped, so the single
            // SuperClassic line appended below is the only one.
            if (line.isEmpty() || line.startsWith(u'#') ||
                line.section(u'=', 0, 0).trimmed().compare(QLatin1String("ServerMode"), Qt::CaseInsensitive) == 0)
                continue;
            settings << line;
        }
    }
    settings << QStringLiteral("ServerMode = SuperClassic");

    // Programs of the installation starting together may repair the root at the same time, and an engine may be
    // reading it: every entry is replaced in one step, the configuration last.
    for (const QString& entry : firebirdRootLinks()) {
        const QString target = system + u'/' + entry;
        if (!QFileInfo::exists(target))
            continue;
        const QString link = nativeFolder + u'/' + entry;
        // The process id in the temporary name keeps programs repairing the root at the same time
        // from colliding on it.
        const QString fresh = link + QStringLiteral(".%1.new").arg(QCoreApplication::applicationPid());
        QFile::remove(fresh);
        // Only links this function made are replaced: a real folder or file there is someone else's.
        const QFileInfo existing(link);
        if (existing.exists() && !existing.isSymLink())
            throw DatabaseError(QStringLiteral("\"%1\" não foi criado por este programa e não será substituído.")
                                    .arg(QDir::toNativeSeparators(link)));
        std::error_code error;
        // std::filesystem::rename replaces the old link in one step. The comma expression runs the
        // rename and then tests its error_code, so a failed link or a failed rename both clean up
        // and throw.
        if (!QFile::link(target, fresh) || (std::filesystem::rename(QFile::encodeName(fresh).toStdString(),
                                                                    QFile::encodeName(link).toStdString(), error),
                                            error)) {
            QFile::remove(fresh);
            throw DatabaseError(QStringLiteral("Não foi possível criar o vínculo \"%1\".").arg(link));
        }
    }

    const QString confPath = nativeFolder + QStringLiteral("/firebird.conf");
    QFile current(confPath);
    // A firebird.conf whose first line is not the header, or that cannot be read, is left alone
    // with an error rather than overwritten.
    if (current.exists() &&
        (!current.open(QIODevice::ReadOnly) || current.readLine().trimmed() != firebirdRootHeader()))
        throw DatabaseError(QStringLiteral("\"%1\" não foi criado por este programa e não será substituído.")
                                .arg(QDir::toNativeSeparators(confPath)));
    current.close();
    // QSaveFile writes to a temporary file and only replaces firebird.conf on commit, so an engine
    // reading it never sees a half-written file.
    QSaveFile conf(confPath);
    if (!conf.open(QIODevice::WriteOnly | QIODevice::Text))
        throw DatabaseError(QStringLiteral("Não foi possível gravar o arquivo \"%1\".").arg(confPath));
    conf.write(firebirdRootHeader() + '\n');
    conf.write(settings.join(u'\n').toUtf8() + '\n');
    if (!conf.commit())
        throw DatabaseError(QStringLiteral("Não foi possível gravar o arquivo \"%1\".").arg(confPath));
#endif
}

} // namespace korvante::driver
