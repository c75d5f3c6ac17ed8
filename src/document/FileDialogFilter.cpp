/*
 * Pairs the '|'-separated fields as label and patterns, drops a last field with no partner, and
 * maps each '*.*' to '*'.
 */
#include "document/FileDialogFilter.h"

namespace filedialogfilter {

QStringList entries(const QString &pairs)
{
    const QStringList parts = pairs.split(u'|');
    QStringList out;
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        QString label = parts[i];
        const QStringList patterns = parts[i + 1].split(u';', Qt::SkipEmptyParts);
        QStringList here;
        for (const QString &p : patterns)
            here.append(p.trimmed() == QStringLiteral("*.*") ? QStringLiteral("*") : p.trimmed());
        // A label that already shows its patterns shows the ones in force.
        const QString shown = u'(' + patterns.join(u' ') + u')';
        // 'すべてのファイル(*.*)' ends with '(*.*)', which is chopped off and rebuilt as '(*)'; a label
        // without patterns gets a space before them.
        if (label.endsWith(shown))
            label.chop(shown.size());
        else
            label += u' ';
        out.append(label + u'(' + here.join(u' ') + u')');
    }
    return out;
}

}   // namespace filedialogfilter
