#include "gui/app/qttranslations.h"

#include <QCoreApplication>
#include <QDir>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace provixm::gui {

bool QtTranslations::Load(QCoreApplication* app) {
    auto* translator = new QTranslator(app);
    const QLocale russian(QLocale::Russian, QLocale::Russia);
    // Qt's own folder on Linux; a "translations" folder beside the program where Qt is shipped
    // with it (Windows).
    for (const QString& folder :
         {QLibraryInfo::path(QLibraryInfo::TranslationsPath),
          QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("translations"))}) {
        if (translator->load(russian, QStringLiteral("qt"), QStringLiteral("_"), folder)) {
            QCoreApplication::installTranslator(translator);
            return true;
        }
    }
    delete translator;
    return false;
}

} // namespace provixm::gui
