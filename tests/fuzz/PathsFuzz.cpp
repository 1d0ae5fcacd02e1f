// The mapping of the program's Windows paths to native ones and back, over a scratch drive C: and UNC root
// holding the installation's folders.
#include "FuzzSupport.h"

#include "platform/Paths.h"

#include <QDir>
#include <QStringList>
#include <QTemporaryDir>

using namespace korvante;
using fuzz::check;

namespace {

struct ScratchRoots
{
    QTemporaryDir folder;

    ScratchRoots()
    {
        // Qt warns of every name holding a NUL; those are expected here.
        qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
        // Drives other than C: fall under $HOME/.korvante, so HOME too points into the scratch folder.
        qputenv("HOME", folder.path().toUtf8());
        qputenv("KORVANTE_DRIVE_C", (folder.path() + QStringLiteral("/c")).toUtf8());
        qputenv("KORVANTE_UNC_ROOT", (folder.path() + QStringLiteral("/net")).toUtf8());
        for (const char* made : {"/c/korvante/Dados", "/c/korvante/Interfac/01", "/net/SERVIDOR/korvante"})
            QDir().mkpath(folder.path() + QLatin1String(made));
    }
};

// The path's components when it is a drive or UNC path the reverse mapping should give back: no "." or "..",
// which the native side resolves.
std::optional<QStringList> plainComponents(const QString& rest)
{
    const QStringList components = rest.split(u'\\', Qt::SkipEmptyParts);
    for (const QString& component : components) {
        if (component == u'.' || component == QStringLiteral(".."))
            return std::nullopt;
    }
    return components;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const ScratchRoots roots;
    QString path = fuzz::utf8(data, size);
    const QString native = platform::nativePath(path);
    check(path.isEmpty() == native.isEmpty(), "only an empty path maps to an empty one", path);
    check(!native.contains(u'\\'), "a native path has no backslash", path);

    path.replace(u'/', u'\\');
    QString expected;
    std::optional<QStringList> components;
    if (path.startsWith(QStringLiteral("\\\\"))) {
        components = plainComponents(path.mid(2));
        expected = QStringLiteral("\\\\");
    } else if (path.size() >= 2 && path.at(1) == u':' && path.at(0).unicode() < 128 && path.at(0).isLetter()) {
        components = plainComponents(path.mid(2));
        expected = path.left(2).toUpper() + u'\\';
    }
    // A component holding a NUL cannot name a file: the native side stops at it.
    if (!components || path.contains(QChar(0)))
        return 0;
    expected += components->join(u'\\');
    const QString back = platform::windowsPath(native);
    check(back.compare(expected, Qt::CaseInsensitive) == 0, "a mapped path maps back to itself",
          path + QStringLiteral(" -> ") + back);
    return 0;
}
