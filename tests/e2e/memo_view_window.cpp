// A memo view alone in a window, for the end-to-end checks of the view
// itself: `memo_view_window [FILE]` shows the UTF-8 text of FILE, its line
// breaks made CR LF, with the caret at its start.
#include "editor/MemoView.h"
#include "editor/TextBreaks.h"

#include <QApplication>
#include <QFile>

#include <cstdio>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("memo_view_window"));
    MemoView view;
    view.setWindowTitle(QStringLiteral("Memo view"));
    if (argc > 1) {
        QFile file(QString::fromLocal8Bit(argv[1]));
        if (!file.open(QIODevice::ReadOnly)) {
            std::fprintf(stderr, "memo_view_window: cannot read %s\n", argv[1]);
            return 1;
        }
        view.document().setText(TextStore(textbreaks::normalize(QString::fromUtf8(file.readAll()))));
        view.setSelection(0, 0);
    }
    view.resize(480, 320);
    view.show();
    view.activateWindow();
    view.setFocus();
    return QApplication::exec();
}
