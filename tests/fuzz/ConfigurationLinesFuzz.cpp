// The configuration reader from the bytes of KORVANTE.INI on: Windows-1252 decoding, the line split and the
// fixed-column settings.
#include "FuzzSupport.h"

#include "platform/Cp1252.h"
#include "platform/Dialogs.h"
#include "platform/Files.h"
#include "session/Session.h"
#include "shell/Configuration.h"

#include <QByteArray>
#include <memory>

using namespace korvante;
using fuzz::check;

namespace {

// The colour message goes nowhere: no window here.
class CountedMessages : public platform::Dialogs
{
public:
    int messages = 0;
    void message(const QString& text) override
    {
        check(!text.isEmpty(), "a message has a text", text);
        ++messages;
    }
    bool ask(const QString&, const QString&) override { return false; }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const auto dialogs = [] {
        auto counted = std::make_shared<CountedMessages>();
        platform::setDialogs(counted);
        return counted;
    }();
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const QString text = platform::fromCp1252(bytes);
    check(platform::toCp1252(text) == bytes, "every byte survives Windows-1252 both ways", text);

    const QStringList lines = platform::splitTextLines(bytes);
    qsizetype characters = 0;
    for (const QString& line : lines) {
        check(!line.contains(u'\r') && !line.contains(u'\n'), "a line holds no line end", line);
        characters += line.size();
    }
    check(characters + lines.size() <= text.size() + 1, "the lines are the text without its line ends", text);

    Session session;
    shell::ApplyConfigurationLines(session, lines, QStringLiteral("C:\\korvante\\KORVANTE.INI"));
    for (const QString& value :
         {session.CentralServerAddress.text(), session.WorkstationAddress.text(), session.LocalBackupAddress.text(),
          session.ActivityLogSetting.text(), session.UseDefaultFormulaPrice.text(), session.LogEnabledSetting.text(),
          session.AutoLogoffTime.text()}) {
        check(value.size() <= 60, "a setting holds at most its 60 columns", value);
        // Cut to its width after trimming, a value may end in a blank, never start with one.
        check(!value.startsWith(u' '), "a setting is stored without leading blanks", value);
    }
    return 0;
}
