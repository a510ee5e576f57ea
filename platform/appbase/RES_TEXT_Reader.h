#ifndef RES_TEXT_READER_H
#define RES_TEXT_READER_H

#include <QString>

// User texts by resource identifier ("TXT_RID_...", "FMT_RID_..."). A loaded
// translation wins; without one the English text is shown, never the
// identifier. The toolkit's classes' own tr(identifier, English) gives the
// same, through a fallback translator installed with the application.
class RES_TEXT_Reader {
public:
    // `english` is UTF-8.
    static QString tr(const char* identifier, const char* english);
};

#endif
