// Lines of the start-up command file "UpSync.sys" as the kiosk reads them
// before it loads its parameters: type, command and status separated by
// "|", in the bank's code page. Only "SQL" and "CMD" lines run, a line
// already done never runs again, and the archive keeps each line it ran as
// one line: its first two fields as they stood and the outcome.

#include "kiosk/foundation/StartupCommands.h"
#include "tests/fuzz/FuzzSupport.h"

#include <QByteArrayList>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    for (const QByteArray &text : FuzzSupport::bytesOf(data, size).split('\n')) {
        const StartupCommandLine line = StartupCommandLine::parse(text);
        const QByteArrayList fields = (text.endsWith('\r') ? text.chopped(1) : text).split('|');
        const QByteArray type = fields.value(0).trimmed();
        if (line.kind == StartupCommandLine::Kind::Sql)
            FuzzSupport::require(type == "SQL", "a line runs as a statement without its type");
        if (line.kind == StartupCommandLine::Kind::Command)
            FuzzSupport::require(type == "CMD", "a line starts a program without its type");
        if (fields.size() > 2 && fields.at(2).trimmed() == "DONE")
            FuzzSupport::require(line.kind == StartupCommandLine::Kind::None, "a line that is done runs again");
        for (const bool ran : { true, false }) {
            const QByteArray archived = line.archived(ran);
            if (archived.isEmpty())
                continue;
            FuzzSupport::require(archived.endsWith("\r\n") && archived.count('\n') == 1, "an archived line is not one line");
            FuzzSupport::require(archived.startsWith(line.typeField + '|' + line.commandField + '|'),
                  "the archive changed the line's fields");
        }
    }
    return 0;
}
