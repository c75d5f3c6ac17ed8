/*
 * Sets up fonts and translation at start: each of the program's two stored font names gets a list
 * of installed fonts to try in its place, and Qt's own Japanese translation is loaded.
 */
#include "common/Fonts.h"

#include "common/AppTexts.h"

#include <QApplication>
#include <QFont>
#include <QLibraryInfo>
#include <QTranslator>

namespace fonts {

void installSubstitutes()
{
    QFont::insertSubstitutions(texts::kMemoFontName, {QStringLiteral("IPAPGothic"), QStringLiteral("Noto Sans CJK JP"),
                                                      QStringLiteral("VL PGothic"), QStringLiteral("IPAGothic"),
                                                      QStringLiteral("TakaoPGothic")});
    QFont::insertSubstitutions(texts::kWindowFontName, {QStringLiteral("DejaVu Sans"), QStringLiteral("Liberation Sans"),
                                                        QStringLiteral("Noto Sans")});
}

void installJapaneseTranslation(QApplication &app)
{
    // Parented to the application, the translator lives as long as the application, whether it was
    // installed or not.
    auto *translator = new QTranslator(&app);
    if (translator->load(QStringLiteral("qtbase_ja"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QApplication::installTranslator(translator);
}

}   // namespace fonts
