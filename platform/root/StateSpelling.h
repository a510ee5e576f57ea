#ifndef VEXU_PLATFORM_STATE_SPELLING_H
#define VEXU_PLATFORM_STATE_SPELLING_H
// The INI format of the state files as QSettings writes and reads it: the
// checked readers of a key and a value in any of its spellings, and the
// writer's spelling of each. The state files' own reader takes the lines of
// the writer's spelling itself, faster; every other line comes here.
#include <QString>
#include <QStringView>
#include <QVariant>

#include <string>

namespace VexuPlatform {
namespace StateSpelling {

// A key or group as written: "%XX" and "%UXXXX" are characters, "\" is "/".
QString unescapedKey(const char* p, const char* end);

// One value: texts separated by unquoted commas (then a list), each with
// its escapes, quotes and outer blanks as QSettings reads them; a typed text
// ("@Invalid()" is null) as QSettings reads it.
QVariant unescapedValue(const char* p, const char* end);

// QSettings' spelling of a key or group: letters, digits, "_", "-" and "."
// as they are, "/" as "\", everything else percent-encoded.
void appendKey(std::string& out, QStringView key);

// One text in double quotes, escaped so that it reads back as it is.
void appendText(std::string& out, const QString& text);

// A list as its texts with ", " between them, anything else as its text.
void appendValue(std::string& out, const QVariant& value);

}  // namespace StateSpelling
}  // namespace VexuPlatform

#endif
