#include "RES_TEXT_Reader.h"

#include <QCoreApplication>
#include <QTranslator>

namespace {

const char* const kContext = "RES";

bool isResourceId(const char* text)
{
    return text && (qstrncmp(text, "TXT_RID_", 8) == 0 || qstrncmp(text, "FMT_RID_", 8) == 0);
}

// Installed first, so any real translation installed later is asked before
// it: answers a resource identifier with the English text its caller gave
// (Qt hands that over as the disambiguation of tr(identifier, English)).
class EnglishFallbackTranslator : public QTranslator {
public:
    using QTranslator::QTranslator;
    bool isEmpty() const override { return false; }
    QString translate(const char* context, const char* sourceText, const char* disambiguation,
                      int n) const override
    {
        (void)context;
        (void)n;
        if (isResourceId(sourceText) && disambiguation && *disambiguation)
            return QString::fromUtf8(disambiguation);
        return QString();
    }
};

void installEnglishFallback()
{
    QCoreApplication* app = QCoreApplication::instance();
    if (app)
        QCoreApplication::installTranslator(new EnglishFallbackTranslator(app));
}

}  // namespace

Q_COREAPP_STARTUP_FUNCTION(installEnglishFallback)

QString RES_TEXT_Reader::tr(const char* identifier, const char* english)
{
    const QString found = QCoreApplication::translate(kContext, identifier, english);
    // Without an application (or any translator) Qt gives the identifier back.
    if (found.isEmpty() || found == QLatin1String(identifier))
        return QString::fromUtf8(english);
    return found;
}
